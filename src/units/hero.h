// The hero: the one unit the player sends around. A close-range fighter
// searches and fights by the soldiers' rules; an archer (isRange) also sees
// fliers, shoots from a distance and fights a ground enemy that comes right
// up to it. Both heal themselves now and then instead of a blow or shot,
// and the fighter sometimes dodges a blow. A tap on the hero (or its
// portrait button) shows its info page and, on release, puts out the move
// marker (CLick_to_move) that moves its post. At 0 health it dies and the
// level loader places a new one after timerespawn seconds.
//
// Template contents relied on: an Animator ("Change": 0 idle, 1 walk,
// 2 close blow or shot, 3 close blow, 4 dodge or second shot, 5 self-heal,
// 6 death; the blows fire GiveDame, the shots InstanceArrow and
// InstacnceGreenArrow), a collider for taps, the sprite on the hero or its
// first child, a child "HealBar" holding "slider".
#pragma once
#include "platform/engine.h"
#include "units/fighter.h"

namespace units {

class Hero : public Fighter {
  ENG_COMPONENT(Hero)
  // Template values: dame, armor, moveSpeed (units/s), maxHeal,
  // timerespawn (s), coldown (s), radius (search), _click (marker
  // template), isRange, Pos_arrow (where arrows start; archers only).
  static void Reflect(eng::Reflector<Hero>& r);

  float coldown = 1;
  eng::TemplateRef _click;
  bool isRange = false;
  eng::Ref<eng::GameObject> Pos_arrow;

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;

  // What a tap on the hero does: its info page, and a marker on release.
  void Select();
  void TakeDame(int _dame);
  void UpdateTarget();
  void UpdateTarget2();
  void setISAttackingfalse();
  void SetIsShootingFalse();
  void InstanceArrow();
  void InstacnceGreenArrow();
  bool shooting() const { return isShooting; }
  eng::GameObject* marker() const { return click.get(); }

 private:
  void RefreshSight();
  void Fight();
  void WalkToPost();
  void Shoot();
  void AttackEnemy();
  // The self-heal roll: 50 health, never above maxHeal; nothing at full.
  void HealSelf();
  void Die();
  void ShowPage(bool shown);

  bool waclick = false;
  bool isShooting = false;
  eng::Ref<eng::GameObject> click;
  eng::Ref<eng::Canvas> _canvas;
};

// The move marker: follows the player's taps until one is released over a
// place the hero may go (an area tagged "LimitSpell"), then moves the
// hero's post there and fades out. Elsewhere it flashes its sign X.
class CLick_to_move : public eng::Behaviour {
  ENG_COMPONENT(CLick_to_move)
  // Template values: X (the sign, a hidden child). The marker carries a
  // trigger collider; its picture and animator are on it or its first child.
  static void Reflect(eng::Reflector<CLick_to_move>& r);

  bool move = true;
  bool active = false;
  eng::Ref<Hero> _hero;
  eng::Ref<eng::SpriteRenderer> _sprite;
  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::GameObject> X;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;
  void Validate(eng::LoadContext& ctx) const override;
  void Disactive();

 private:
  void MoveTo(eng::Vec2 point);
  void Accept();

  // The areas the marker lies over: the road is made of overlapping ones.
  std::vector<eng::Ref<eng::GameObject>> areas_;
  // A press that an interface button took: its release is not a place
  // (nor is the release that ends a drag of the view).
  bool pressOnButton_ = false;
};

}  // namespace units
