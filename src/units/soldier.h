// A barracks soldier: keeps its spot by the rally point, looks for ground
// attackers five times a second, spreads over them with its two comrades,
// claims one, walks up and strikes it; the claimed attacker stops and
// fights back. Idle on its spot it heals; at 0 health it dies and asks its
// barracks for a replacement.
//
// Template contents relied on: an Animator ("Change": 0 idle, 1 walk,
// 2 strike, 3 death; the strike clip fires GiveDame), a sprite on the
// soldier or its first child, a child "HealBar" holding "slider". The
// barracks makes the soldier its child before its first frame.
#pragma once
#include <vector>

#include "battle/enemy_controller.h"
#include "platform/engine.h"

namespace units {

class Barrack;

class KnightController : public eng::Behaviour {
  ENG_COMPONENT(KnightController)
  // Template values: dame, armor, moveSpeed (units/s), maxHeal,
  // timerespawn (s), radius (search, units).
  static void Reflect(eng::Reflector<KnightController>& r);

  int dame = 3;
  int armor = 0;
  float moveSpeed = 1;
  float maxHeal = 50;
  float currentHeal = 0;
  int timerespawn = 10;
  eng::Ref<eng::GameObject> target;
  eng::Ref<eng::Animator> _anim;
  bool allowMove = true;
  eng::Vec3 positionFlag;
  std::vector<eng::Ref<eng::GameObject>> ListEnemy;
  float radius = 1;
  eng::Ref<battle::EnemyController> _target;
  bool MustReturn = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

  void TakeDame(int _dame);
  void CheckFlipWith(const eng::GameObject* other);
  void GiveDame();
  void setISAttackingfalse();
  void UpdateTarget();
  void UpgradeProperty();
  bool dead() const { return isDead; }
  bool attacking() const { return isAttacking; }
  float regenTimer() const { return timeregend; }

 private:
  void RefreshList();
  void RemoveNull();
  void SetTarget(const eng::Ref<eng::GameObject>& enemy);
  bool TakeFirstUnclaimed();
  void Fight();
  void AttackEnemy();
  void RegendHeal();
  void Die();
  bool OnSpot() const;
  void SetChange(int v);

  eng::Ref<eng::GameObject> slider;
  eng::Ref<Barrack> _barrack;
  bool isDead = false;
  bool isAttacking = false;
  float timeregend = 0;
  eng::Ref<eng::SpriteRenderer> _sprite;
};

}  // namespace units
