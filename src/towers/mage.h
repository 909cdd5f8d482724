// The mage tower: a witch casts one magic shot per attack at the first
// attacker in range, ground or flying. Levels 0 to 2 cast "Mage/Ball",
// level 3 a ray ("Mage/Laze1" or "Mage/Laze2", at random) and level 4 its
// own ball "Mage/Mage_bullet". Unlike the archer it looks for targets on a
// 0.2-s timer, not every frame. A tap opens "Interface/MageInterface<n>"
// and fills page 3 of the info panel ("Canvas_Info").
//
// The top level's menu sells a stronger ray ("Ray": it casts rays, each
// level adding its `rayDames`) and, on a tower with a golem summoner, the
// golem's levels ("Golem": levelgolem 2, then 3).
//
// Template contents relied on: a child "Witch" with an Animator having the
// triggers "Up" and "Down"; a child "Mage" carrying the range zone; an
// Animator on the tower with the trigger "Fire"; the casting points; a
// SpriteRenderer on the tower itself and a collider for taps.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"
#include "towers/ability.h"
#include "towers/tower_enemies.h"
#include "towers/upgrade_menu.h"

namespace towers {

class Mage : public TowerEnemies, public UpgradeHouse, public AbilityHouse {
  ENG_COMPONENT(Mage)
  // Template values: Mage_index (0..4), coldown (s, start of one attack to
  // the next), dame (per shot), posdown, posup (casting points; balls leave
  // from posup), pos_laze (where a ray starts; level 3, and levels that
  // sell the ray), rayDames (extra damage of each level of the ray).
  static void Reflect(eng::Reflector<Mage>& r);

  int Mage_index = 0;
  int next_index = 1;
  eng::Ref<eng::GameObject> target;
  float coldown = 1.5f;
  eng::Ref<eng::GameObject> posdown, posup;
  int dame = 1;
  bool isShooting = false;
  eng::Ref<eng::GameObject> pos_laze;
  eng::Ref<eng::GameObject> CurrentZone, NextZone;
  std::vector<int> rayDames;

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;
  bool TakesFlying() const override { return true; }

  Kind houseKind() const override { return Kind::Mage; }
  void ShowCurrentZone(bool turn) override;
  void ShowNextZone(bool turn) override;
  std::string DescribeLevel(const eng::GameObject& level) const override;

  void SlowUpdate();
  void SetShootingFalse();
  eng::Routine Shoot();
  void MakeBullet(eng::Vec3 at);
  void MakeLaze();
  void EnableUI_Infomation();

  static std::string RangeLabel(int mageIndex);
  static constexpr int kRayLevel = 3;

  bool Sells(std::string_view ability) const override;
  // Does this attack cast a ray (and with how much more damage)?
  bool CastsRay() const;
  int RayBonus() const;

 protected:
  void OnAbility(std::string_view ability, int level) override;

 private:
  void ApplyPerks();
  void InfoCloseTest();
  void HideInfo();
  void SetSortingOrder();

  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::Animator> Witch_Anim;
  eng::Ref<eng::GameObject> Interface;
  bool shootUp = false;
  eng::Ref<eng::Canvas> _canvas;
  eng::Ref<eng::Text> Speedtext, dametext, rangetext;
  eng::Ref<eng::SpriteRenderer> _sprite;
};

}  // namespace towers
