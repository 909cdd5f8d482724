// Homing shots: they fly straight at their target every frame, turning to
// face it, and hurt it on arrival. The creator copies the template at its
// muzzle and, in the same frame, sets the target and `dame`. A shot whose
// target is gone removes itself without doing damage.
//
// Damage goes to the target's EnemyController or, lacking one, to its
// FlyController; a target with neither takes none.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace projectiles {

// Heading toward `to` as a z angle in degrees.
float HeadingTo(eng::Vec3 from, eng::Vec3 to);
// `from` moved toward `to` by at most `step`, landing on `to` when nearer.
eng::Vec3 StepToward(eng::Vec3 from, eng::Vec3 to, float step);
// Physical or magic damage on whichever enemy behaviour the target has.
// False when it has neither.
bool HitPhysic(eng::GameObject* target, int dame);
bool HitMagic(eng::GameObject* target, int dame);

// The archer tower's gun bullet. Hits once within 0.1 of the target on both
// axes, whatever the depth between them.
class Gun : public eng::Behaviour {
  ENG_COMPONENT(Gun)
  // Template values: speed (units per second, 4).
  static void Reflect(eng::Reflector<Gun>& r);

  eng::Ref<eng::GameObject> enemy;
  float speed = 4;
  int dame = 0;

  void Update() override;
};

// The mage tower's magic ball. It deals its damage when its trigger touches
// the target, not on reaching the target's centre, then leaves its impact
// effect on the target and goes 0.1 s later.
class Ball : public eng::Behaviour {
  ENG_COMPONENT(Ball)
  // Template values: ball_effect (impact effect), Speed (1.5). The object
  // carries a trigger collider.
  static void Reflect(eng::Reflector<Ball>& r);

  eng::TemplateRef ball_effect;
  eng::Ref<eng::GameObject> target;
  int dame = 0;
  eng::Vec3 latepos;
  float Speed = 1.5f;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

 private:
  bool hit_ = false;  // a second contact during the last 0.1 s hurts no more
};

// The impact effect of a magic ball: a child of the target, gone 0.5 s
// after its first frame (or with the target).
class Ball_Effect : public eng::Behaviour {
  ENG_COMPONENT(Ball_Effect)
  static void Reflect(eng::Reflector<Ball_Effect>& r);
  void Start() override;
  void Remove();
};

// A missile: rises along its own up axis for 1.5 s, whatever the distance,
// then homes. Nothing in the game fires one yet.
class Missle : public eng::Behaviour {
  ENG_COMPONENT(Missle)
  // Template values: movespeed (2), effect (impact effect). Animator
  // triggers "left" and "right" turn it before it homes.
  static void Reflect(eng::Reflector<Missle>& r);

  eng::Ref<eng::GameObject> target;
  int dame = 0;
  float movespeed = 2;
  bool isrotate = false;
  bool move_switch = false;
  eng::TemplateRef effect;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void movetotarget();
  void Rotation();

 private:
  eng::Ref<eng::Animator> _anim;
};

// A shotgun pellet: blasts every collider within 1 unit on touching an
// enemy, and flies on to where its target stood if the target goes first.
// Nothing in the game fires one yet.
class Bullet_Shootgun : public eng::Behaviour {
  ENG_COMPONENT(Bullet_Shootgun)
  // Template values: speed (4), Parts (points where fragments show),
  // effect (fragment effect).
  static void Reflect(eng::Reflector<Bullet_Shootgun>& r);

  eng::Ref<eng::GameObject> enemy;
  float speed = 4;
  int dame = 0;
  std::vector<eng::Ref<eng::GameObject>> Parts;
  eng::TemplateRef effect;
  eng::Vec3 enemypos;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
};

}  // namespace projectiles
