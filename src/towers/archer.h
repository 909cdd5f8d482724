// The archer tower: two archers that shoot in pairs at the first attacker
// in range, ground or flying, with arrows launched just fast enough to
// reach it. Five levels, each its own template ("Archer/Archer<n>"); a tap
// opens the tower menu ("Interface/ArcherInterface<n>") and fills page 0 of
// the info panel ("Canvas_Info").
//
// The top level's menu sells the gun ("Gun": homing bullets,
// "Archer/Bullet_gun") or poison arrows ("Poison": "Archer/GreenArrow", one
// level a poison damage of `poisonDames`); buying one withdraws the other.
//
// Template contents relied on: children "Solider" and "Solider2" (each with
// an Animator having the triggers "Atk_up" and "Atk_down", and an inactive
// child "Musket" shown in gun mode where the level sells it), a child "Zone"
// carrying the range zone, the four launch points, a SpriteRenderer on the
// tower itself and a collider for taps.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"
#include "towers/ability.h"
#include "towers/tower_enemies.h"
#include "towers/upgrade_menu.h"

namespace towers {

class Archer : public TowerEnemies, public UpgradeHouse, public AbilityHouse {
  ENG_COMPONENT(Archer)
  // Template values: Archer_Index (0..4), coldown (s, start of one volley to
  // the next), Dame (per arrow), pos1_down, pos2_down, pos1_up, pos2_up
  // (launch points of the first and second archer for targets below and
  // above the tower), isGun (fire bullets instead of arrows), poisonDames
  // (total poison of each level of poison arrows; none: not for sale).
  static void Reflect(eng::Reflector<Archer>& r);

  eng::Ref<eng::GameObject> CurrentZone;
  eng::Ref<eng::GameObject> NextZone;
  int Archer_Index = 0;
  int next_index = 1;
  eng::Ref<eng::GameObject> target;
  float coldown = 1;
  int Dame = 1;
  eng::Ref<eng::GameObject> pos1_down, pos2_down, pos1_up, pos2_up;
  bool isShooting = false;
  bool isGun = false;
  std::vector<int> poisonDames;

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;
  bool TakesFlying() const override { return true; }

  Kind houseKind() const override { return Kind::Archer; }
  void ShowCurrentZone(bool turn) override;
  void ShowNextZone(bool turn) override;
  std::string DescribeLevel(const eng::GameObject& level) const override;

  bool Sells(std::string_view ability) const override;

  void SetShootingFalse();
  eng::Routine Shoot_Arrow();
  eng::Routine Shoot_bullet();
  void EnableUI_Infomation();
  // The smallest launch speed 1, 1.5, 2, ... that reaches the first listed
  // attacker from the tower.
  float LaunchSpeed() const;

  static std::string SpeedLabel(float coldown);
  static std::string RangeLabel(int archerIndex);

 protected:
  void OnAbility(std::string_view ability, int level) override;

 private:
  void ApplyPerks();
  eng::GameObject* MakeZone(int level, bool tintBlue);
  void Face();
  void ReleaseArrow(const eng::Ref<eng::GameObject>& from);
  void ReleaseBullet(const eng::Ref<eng::GameObject>& from);
  // The projectile aims at the current target, or the first listed if it is
  // gone; false (the shot is dropped) when nothing is listed.
  bool Aim(eng::GameObject* shot);
  void ShowMuskets();
  void InfoCloseTest();
  void HideInfo();
  void OpenMenu();
  void SetSortingOrder();

  float searchvalue = 0.5f;
  eng::Ref<eng::Animator> Solider_Anim1, Solider_Anim2;
  eng::Ref<eng::GameObject> Interface;
  eng::Ref<eng::Canvas> _canvas;
  eng::Ref<eng::Text> Speedtext, dametext, rangetext;
  eng::Ref<eng::SpriteRenderer> _sprite;
};

}  // namespace towers
