// What every allied melee fighter shares: the soldier's way of listing the
// ground attackers within reach, spreading over them and claiming one, its
// blow landing on the claimed enemy, facing, the health bar and the idle
// regeneration. The soldier and the golem family build on it.
#pragma once
#include <vector>

#include "battle/enemy_controller.h"
#include "platform/engine.h"

namespace units {

class Fighter : public eng::Behaviour {
 public:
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

  void CheckFlipWith(const eng::GameObject* other);
  void GiveDame();
  bool dead() const { return isDead; }
  bool attacking() const { return isAttacking; }
  float regenTimer() const { return timeregend; }

 protected:
  // The template values both kinds read.
  template <class C>
  static void ReflectFighter(eng::Reflector<C>& r) {
    r.field("dame", &Fighter::dame);
    r.field("armor", &Fighter::armor);
    r.field("moveSpeed", &Fighter::moveSpeed);
    r.field("maxHeal", &Fighter::maxHeal);
    r.field("timerespawn", &Fighter::timerespawn);
    r.field("radius", &Fighter::radius);
    r.method("GiveDame", &Fighter::GiveDame);
  }
  void FindParts();
  // The list, then the choice of target: the search pass after its guards.
  void Search();
  void RemoveNull();
  // Steps toward `to` in the plane by at most `speed` x frame time (z = 0);
  // returns where it now stands.
  eng::Vec3 StepToward(eng::Vec3 to, float speed);
  // Takes the blow off health (armour first) and updates the bar; true
  // while health stays above 0.
  bool Wound(int _dame);
  // A blow received by a unit that may dodge: when `canDodge`, one in ten
  // is dodged (picture `dodgeChange`, the unit's own blows held for a
  // second through its setISAttackingfalse); the rest wound. Whether the
  // unit still stands.
  bool DodgeOrWound(int _dame, bool canDodge, int dodgeChange);
  void RegendHeal();
  // A blow of `length` seconds: no other starts before it ends (through the
  // kind's registered setISAttackingfalse) and its GiveDame lands once.
  void BeginBlow(float length);
  bool OnSpot() const;
  void SetChange(int v);

  eng::Ref<eng::GameObject> slider;
  bool isDead = false;
  bool isAttacking = false;
  bool blowDealt = false;  // this blow's GiveDame has landed
  float timeregend = 0;
  eng::Ref<eng::SpriteRenderer> _sprite;

 private:
  void RefreshList();
  void SetTarget(const eng::Ref<eng::GameObject>& enemy);
  bool TakeFirstUnclaimed();
};

}  // namespace units
