// The lightning tower, the top of the artillery line ("Cannon/Cannon4").
// Each attack strikes the first ground attacker in range with a bolt
// ("Cannon/Light") and chains on, bolt by bolt, to attackers within a unit
// of the last link; with the area strike it also hurts every ground
// attacker within 2 units of the tower. The firing animation drives the
// attack: it calls FindNearEnemy (build the chain), then InStance_Light1
// (strike). Unlike the other towers it has no range displays and no info
// panel, and it keeps attacking after the battle has ended.
//
// Its menu ("Interface/CannonInterface4") sells the chain ("Chain": chains
// of 3, then 4) and the area strike ("Area": levels 1 to 3).
//
// Template contents relied on: a child "Zone" carrying the range zone, an
// Animator with the trigger "Fire", `pos` (where the tower's bolt starts),
// the `effects` flashes (inactive children carrying Light_Area), a
// collider for taps, and its SpriteRenderer on the tower or on a child
// "Body".
#pragma once
#include <vector>

#include "platform/engine.h"
#include "towers/ability.h"
#include "towers/tower_enemies.h"

namespace towers {

class Lighting : public TowerEnemies, public AbilityHouse {
  ENG_COMPONENT(Lighting)
  // Template values: pos, Dame (every bolt), cowdown (s, start of one
  // attack to the earliest next), morelight, numberTime (chain length,
  // head included), effects, isAreaLight, Area_dame1..3.
  static void Reflect(eng::Reflector<Lighting>& r);

  std::vector<eng::Ref<eng::GameObject>> enemies2;
  std::vector<eng::Ref<eng::GameObject>> enemyNearest;
  eng::Ref<eng::GameObject> pos;
  int Dame = 1;
  float cowdown = 1;
  bool isShooting = false;
  bool morelight = false;
  int numberTime = 1;
  std::vector<eng::Ref<eng::GameObject>> effects;
  bool isAreaLight = false;
  int Area_dame1 = 0, Area_dame2 = 0, Area_dame3 = 0;

  // 1: chains of 3, 2: chains of 4, anything else keeps numberTime. Set,
  // with levelArea, by the abilities bought.
  int levelLight() const { return levelLight_; }
  int levelArea() const { return levelArea_; }
  int Area_Dame() const { return Area_Dame_; }

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;
  bool TakesFlying() const override { return false; }

  bool Sells(std::string_view ability) const override;
  bool ArtilleryLine() const override { return true; }

  void SetShootingFalse();
  // Animation events of the firing clip, in this order.
  void FindNearEnemy();
  void InStance_Light1();

  eng::GameObject* currentTarget() const { return target.get(); }
  eng::GameObject* menu() const { return Interface.get(); }

  static constexpr float kLinkReach = 1;
  static constexpr float kAreaRadius = 2;

 protected:
  void OnAbility(std::string_view ability, int level) override;

 private:
  void CleanLists();
  void FindInEnemies2();
  void Bolt(eng::Vec3 from, eng::GameObject* to);
  void AreaStrike();
  void SetSortingOrder();

  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::GameObject> target;
  eng::Ref<eng::GameObject> nearTarget;
  int levelLight_ = 0;
  int number = 100;
  eng::Ref<eng::GameObject> Interface;
  int levelArea_ = 0;
  int Area_Dame_ = 0;
};

}  // namespace towers
