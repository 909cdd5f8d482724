// Lobbed shots: arrows and shells. The creator copies a shot template at its
// muzzle and, in the same frame, sets `target`, `Dame` and (towers and
// ranged enemies) `maxLaunch`. The shot launches on its first frame, draws
// an arc toward the target and, on touching it, stops and shows its hit
// effect. When the target is gone the physics flight takes over and the
// shot comes down on the place the target was last seen.
//
// The shot deals no damage itself: an arrow carries an Arrow_Dame child,
// a shell's hit effect carries an Explosion.
#pragma once
#include "platform/engine.h"

namespace projectiles {

// The launch formula shared by every lobbed shot and by the launch-speed
// searches of its creators. These exact values (9.8, 9.81 in the flight
// time, 1.57075 for the right angle) decide where shots land, so creators
// must search with the same ones.
constexpr float kLaunchGravity = 9.8f;
constexpr float kAirGravity = 9.81f;
constexpr float kRightAngle = 1.57075f;

// The steep one of the two angles at which speed v reaches (dx, dy); NaN
// when v cannot reach it.
float LaunchAngle(float v, float dx, float dy);
// Launch velocity toward (dx, dy) at speed v; NaN parts when out of reach.
eng::Vec2 LaunchVelocity(float v, float dx, float dy);
// Can speed v reach (dx, dy) at all?
bool Reaches(float v, float dx, float dy);
// The smallest of start, start + step, start + 2 step, ... that reaches
// (dx, dy). step must be above 0.
float LaunchSpeedFor(float start, float step, float dx, float dy);
// Velocity used to lead a target: what its body measured when something
// other than its velocity moves it (kinematic), else its velocity; zero
// without a body.
eng::Vec2 LeadVelocity(const eng::GameObject* target);

class Parabol : public eng::Behaviour {
  ENG_COMPONENT(Parabol)
  // Template values: isArrow, partical, top_arrow, accuracy_mode (1),
  // maxLaunch (4), isBoom, boom, Dame, speed (0.5), speedUpOverTime (0.1),
  // ballisticOffset (0.5), freezeRotation, ground_arrow.
  // The object carries a SpriteRenderer, a trigger collider and a
  // Rigidbody2D (kinematic until launched).
  static void Reflect(eng::Reflector<Parabol>& r);

  bool isArrow = false;
  eng::TemplateRef partical;
  eng::Ref<eng::GameObject> _partical;
  eng::Ref<eng::GameObject> top_arrow;
  eng::Ref<eng::GameObject> target;
  int accuracy_mode = 1;
  float maxLaunch = 4;
  bool sw = false;
  bool actived = false;
  eng::Vec3 latePos;
  bool isBoom = false;
  eng::TemplateRef boom;
  int Dame = 0;
  float speed = 0.5f;
  float speedUpOverTime = 0.1f;
  float ballisticOffset = 0.5f;
  bool freezeRotation = false;
  eng::Vec2 originPoint;
  eng::Vec2 aimPoint;
  eng::Vec2 myVirtualPosition;
  eng::Vec2 myPreviousPosition;
  float counter = 0;
  eng::Ref<eng::SpriteRenderer> sprite;
  eng::Ref<eng::Rigidbody2D> _rigid;
  // Shown instead of the flying sprite when an arrow sticks in the ground.
  eng::Ref<eng::GameObject> ground_arrow;

  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

  void PreLaunch();
  void Move();
  void InstancePartical();
  void find_erro();
  void isFallingNoTarget();
  // Landing on a living target; called by a shot's animation, if at all.
  // A cluster shell (isBoom) also bursts on touching its living target.
  void isFalling();
  void onDestroy();

 private:
  // Each returns false when the launch speed cannot reach the point.
  bool Calculation(float speedy);
  bool next_position(float airtime);
  bool Launch(float xTarget, float yTarget);
  bool TargetAlive() const;
  void TurnOnTopArrow();
  void StopFalling();
  void simulateRotation();
  void Boom_Explosion();
  void DisableCollider();
};

// A simpler mover that may ride on the same shot: draws its own arc toward
// the Parabol's target every physics step and removes the shot after
// lifeTime seconds.
class Bullet_Arrow : public eng::Behaviour {
  ENG_COMPONENT(Bullet_Arrow)
  // Template values: lifeTime (3), speed (3), speedUpOverTime (0.5),
  // ballisticOffset (0.5), freezeRotation.
  static void Reflect(eng::Reflector<Bullet_Arrow>& r);

  float lifeTime = 3;
  float speed = 3;
  float speedUpOverTime = 0.5f;
  float ballisticOffset = 0.5f;
  bool freezeRotation = false;
  eng::Vec2 originPoint;
  eng::Ref<eng::GameObject> target;
  eng::Vec2 aimPoint;
  eng::Vec2 myVirtualPosition;
  eng::Vec2 myPreviousPosition;
  float counter = 0;
  eng::Ref<eng::SpriteRenderer> sprite;

  void Start() override;
  void FixedUpdate() override;
};

}  // namespace projectiles
