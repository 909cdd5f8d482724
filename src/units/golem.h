// The golem family: allied fighters that search, claim and strike as the
// soldier does, in one of three modes set by the template.
//   isGolem  - a mage tower's golem: its summoner (Mage_Golem, on the
//              parent) walks it to the tower's rally point and sets its
//              level's health and damage.
//   isKnight - a post-keeper: slides back to where it was created whenever
//              it has no target and regenerates there.
//   neither  - a timed fighter (reinforcements): fights where it stands,
//              takes the soldier perks bought with stars, dies after 15 s.
// isHero adds a chance to dodge a blow and a chance to heal instead of
// striking.
//
// Template contents relied on: an Animator ("Change": 0 idle, 1 walk,
// 2 blow, 3 death, 4 second blow, 5 dodge, 6 self-heal; both blow clips
// fire GiveDame), a sprite on the fighter or its first child, a child
// "HealBar" holding "slider".
#pragma once
#include "platform/engine.h"
#include "units/fighter.h"

namespace units {

class Mage_Golem;

class Golem : public Fighter {
  ENG_COMPONENT(Golem)
  // Template values: dame, armor, moveSpeed (units/s), maxHeal, radius,
  // coldown (s a blow lasts), isGolem, isKnight, isHero. timerespawn is
  // read but unused: the summoner's timeRespawn governs the golem.
  static void Reflect(eng::Reflector<Golem>& r);

  float coldown = 1;
  bool isGolem = false;
  bool isKnight = false;
  bool isHero = false;

  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

  void TakeDame(int _dame);
  void UpdateTarget();
  void CheckUpgrade();
  void setISAttackingfalse();
  void Die();
  void UpgradeProperty_Soldier();
  eng::Vec3 origin() const { return pos_origin; }

 private:
  void Idle();
  void Fight();
  void AttackEnemy();

  eng::Ref<Mage_Golem> _mage;
  eng::Vec3 pos_origin;
};

// On a mage tower: keeps one golem ("Knight1", a child of the tower) out at
// the tower's rally point, sends a new one timeRespawn seconds after the
// old one is gone, and gives it the health and damage of levelgolem.
// The tower carries the rally point children "Flag" and "Zone" of a
// barracks, so the player moves the golem's post the same way.
class Mage_Golem : public eng::Behaviour {
  ENG_COMPONENT(Mage_Golem)
  // Template values: Golem_Pref (a Golem in golem mode), levelgolem (2 and
  // 3 raise the golem), timeRespawn (s), TimeToMove (s per unit walked).
  static void Reflect(eng::Reflector<Mage_Golem>& r);

  eng::TemplateRef Golem_Pref;
  eng::Ref<eng::GameObject> Flag;
  int levelgolem = 1;
  int timeRespawn = 10;
  float TimeToMove = 1;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

  void UpdateLate();
  void SpawnFirstTime();
  Golem* golem() const { return _golem.get(); }

 private:
  eng::Ref<eng::GameObject> Golem1;
  eng::Ref<Golem> _golem;
};

}  // namespace units
