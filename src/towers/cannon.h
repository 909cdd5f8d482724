// The artillery tower: one shell per attack at the first ground attacker in
// range. The attack is animation-driven: the tower fires the trigger "Fire"
// and its firing clip calls back ShowImageBullet (the shell leaves the
// barrel) and ReloadBullet (the next shell shows). Five levels, each its own
// template ("Cannon/Cannon<n>") with its own shell ("Cannon/Bullet<n>"); a
// tap opens the tower menu ("Interface/CannonInterface<n>") and fills page 2
// of the info panel ("Canvas_Info").
//
// Template contents relied on: a child "Zone" carrying the range zone, an
// Animator on the tower itself with the trigger "Fire", the release point,
// the shell drawn in the barrel, a collider for taps, and the tower's
// SpriteRenderer on the tower itself or, when the clip squashes the drawing
// (which must not scale the range zone), on a child "Body".
#pragma once
#include <string>

#include "platform/engine.h"
#include "towers/tower_enemies.h"
#include "towers/upgrade_menu.h"

namespace towers {

class Cannon : public TowerEnemies, public UpgradeHouse {
  ENG_COMPONENT(Cannon)
  // Template values: Index (0..4), coldown (s, start of one attack to the
  // earliest next), Dame (per shell), pos_bullet (release point),
  // bulletImage (the shell in the barrel between shots).
  static void Reflect(eng::Reflector<Cannon>& r);

  eng::Ref<eng::GameObject> CurrentZone;
  eng::Ref<eng::GameObject> NextZone;
  int Index = 0;
  int next_index = 1;
  float coldown = 2;
  int Dame = 1;
  eng::Ref<eng::GameObject> pos_bullet;
  eng::Ref<eng::GameObject> Interface;
  eng::Ref<eng::GameObject> bulletImage;

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;
  bool TakesFlying() const override { return false; }

  Kind houseKind() const override { return Kind::Cannon; }
  void ShowCurrentZone(bool turn) override;
  void ShowNextZone(bool turn) override;
  // Also describes the lightning tower at the top of the line.
  std::string DescribeLevel(const eng::GameObject& level) const override;

  void SetShootingFalse();
  // Animation events of the firing clip.
  void ShowImageBullet();
  void ReloadBullet();
  void EnableUI_Infomation();
  // The smallest launch speed 3, 3.5, 4, ... that reaches the first listed
  // attacker from the tower.
  float LaunchSpeed() const;

  bool shooting() const { return isShooting; }
  eng::GameObject* currentTarget() const { return target.get(); }

  static std::string RangeLabel(int index);
  static constexpr const char* kSpeedLabel = "Very Slow";

 private:
  void ApplyPerks(eng::GameObject* zone);
  void InfoCloseTest();
  void HideInfo();
  void SetSortingOrder();

  eng::Ref<eng::GameObject> target;
  float searchvalue = 0.5f;
  eng::Ref<eng::Animator> _anim;
  bool isShooting = false;
  eng::Ref<eng::Canvas> _canvas;
  eng::Ref<eng::Text> Speedtext, dametext, rangetext;
  eng::Ref<eng::SpriteRenderer> _sprite;
};

}  // namespace towers
