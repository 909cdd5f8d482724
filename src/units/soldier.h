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
#include "platform/engine.h"
#include "units/fighter.h"

namespace units {

class Barrack;

class KnightController : public Fighter {
  ENG_COMPONENT(KnightController)
  // Template values: dame, armor, moveSpeed (units/s), maxHeal,
  // timerespawn (s), radius (search, units), coldown (s from the start of
  // one blow to the next).
  static void Reflect(eng::Reflector<KnightController>& r);

  float coldown = 1;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

  void TakeDame(int _dame);
  void setISAttackingfalse();
  void UpdateTarget();
  void UpgradeProperty();

 private:
  void Fight();
  void AttackEnemy();
  void Die();

  eng::Ref<Barrack> _barrack;
};

}  // namespace units
