/*
 * Flies shots at a moving target and applies their damage on arrival. The shots share StepToward
 * for movement, HeadingTo for turning and the two Hit functions, which find the target's
 * controller. Gun decides arrival by distance, while the other shots wait for a trigger contact.
 * Whoever creates a shot must give it a target and damage; Gun, Ball and a homing Missle remove
 * themselves once the target is gone, but Bullet_Shootgun flies on to a remembered point.
 */
#include "projectiles/homing.h"

#include <cmath>

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"

namespace projectiles {

namespace {

constexpr float kDegrees = 57.29578f;
constexpr float kGunReach = 0.1f;
constexpr float kBallLinger = 0.1f;
constexpr float kEffectLife = 0.5f;
constexpr float kRiseTime = 1.5f;
constexpr float kTurnDelay = 0.5f;
constexpr float kBlastRadius = 1;
constexpr float kPelletLinger = 0.2f;

// Takes a generic callable so that one search serves both controller classes. The result says
// whether a controller was found, not whether health was lost.
template <class Hit>
bool HitWith(eng::GameObject* target, Hit hit) {
  if (!target) return false;
  if (auto* e = target->GetComponent<battle::EnemyController>()) {
    hit(*e);
    return true;
  }
  if (auto* f = target->GetComponent<battle::FlyController>()) {
    hit(*f);
    return true;
  }
  return false;
}

void Face(eng::GameObject* shot, eng::Vec3 to) { shot->setRotation(HeadingTo(shot->position(), to)); }

}  // namespace

// In degrees, 0 along +x: a target straight above gives 90, one straight below -90.
float HeadingTo(eng::Vec3 from, eng::Vec3 to) { return std::atan2(to.y - from.y, to.x - from.x) * kDegrees; }

// Never overshoots: within one step it returns the goal itself. With a gap of 5 and a step of 2 it
// covers 2/5 of the way. The zero test keeps the division valid even for a negative step.
eng::Vec3 StepToward(eng::Vec3 from, eng::Vec3 to, float step) {
  eng::Vec3 d = to - from;
  float dist = d.magnitude();
  if (dist <= step || dist == 0) return to;
  return from + d * (step / dist);
}

bool HitPhysic(eng::GameObject* target, int dame) {
  return HitWith(target, [dame](auto& c) { c.TakeDamePhysic(dame); });
}

bool HitMagic(eng::GameObject* target, int dame) {
  return HitWith(target, [dame](auto& c) { c.TakeDamageMagic(dame); });
}

// ---------------------------------------------------------------- Gun

void Gun::Reflect(eng::Reflector<Gun>& r) { r.field("speed", &Gun::speed); }

void Gun::Update() {
  eng::GameObject* e = enemy.get();
  if (!e) {
    eng::Destroy(gameObject());
    return;
  }
  eng::Vec3 to = e->position();
  gameObject()->setPosition(StepToward(gameObject()->position(), to, eng::DeltaTime() * speed));
  Face(gameObject(), to);
  eng::Vec3 d = to - gameObject()->position();
  // Measured after the move and on each axis separately, so the reach is a square of 0.1 either
  // way around the target; z plays no part.
  if (std::fabs(d.x) > kGunReach || std::fabs(d.y) > kGunReach) return;
  // A target that is no enemy keeps the bullet riding on it.
  if (HitPhysic(e, dame)) {
    // Dropped so that another update before the removal cannot hit again.
    enemy = nullptr;
    eng::Destroy(gameObject());
  }
}

// ---------------------------------------------------------------- Ball

void Ball::Reflect(eng::Reflector<Ball>& r) {
  r.field("ball_effect", &Ball::ball_effect);
  r.field("Speed", &Ball::Speed);
}

void Ball::Start() {
  audio::SoundTower::Play(&audio::SoundTower::MageBall);
  if (!target) eng::Destroy(gameObject());
}

void Ball::Update() {
  eng::GameObject* t = target.get();
  if (!t) {
    eng::Destroy(gameObject());
    return;
  }
  latepos = t->position();
  eng::Vec3 at = gameObject()->position();
  // Once on the target the ball keeps its last rotation, as a gap of zero has no direction.
  if (eng::SamePosition(at, latepos)) return;
  // Both ends are flattened to z 0, so the whole step is spent in the plane.
  eng::Vec3 next = StepToward({at.x, at.y, 0}, {latepos.x, latepos.y, 0}, eng::DeltaTime() * Speed);
  gameObject()->setPosition({next.x, next.y, 0});
  Face(gameObject(), latepos);
}

void Ball::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::GameObject* t = target.get();
  // The ball lingers 0.1 s after its hit with its target still set, so hit_ is what stops a second
  // contact from hurting again.
  if (hit_ || !t || other->gameObject() != t) return;
  hit_ = true;
  HitMagic(t, dame);
  // Attached to the target, so the effect moves along with it.
  if (!ball_effect.empty())
    if (eng::GameObject* fx = eng::TheWorld().Instantiate(ball_effect, t->position())) fx->SetParent(t);
  eng::Destroy(gameObject(), kBallLinger);
}

void Ball_Effect::Reflect(eng::Reflector<Ball_Effect>& r) { r.method("Remove", &Ball_Effect::Remove); }
void Ball_Effect::Start() { Invoke("Remove", kEffectLife); }
void Ball_Effect::Remove() { eng::Destroy(gameObject()); }

// ---------------------------------------------------------------- Missle

void Missle::Reflect(eng::Reflector<Missle>& r) {
  r.field("movespeed", &Missle::movespeed);
  r.field("effect", &Missle::effect);
  r.method("movetotarget", &Missle::movetotarget);
  r.method("Rotation", &Missle::Rotation);
}

void Missle::Start() {
  _anim = gameObject()->GetComponent<eng::Animator>();
  // This first call, after 1.5 s of rising, sets move_switch; from then on Update calls
  // movetotarget every frame.
  Invoke("movetotarget", kRiseTime);
}

void Missle::Update() {
  if (move_switch) {
    movetotarget();
  } else {
    // Rise along its own up axis.
    float a = gameObject()->rotation() / kDegrees;
    // The up axis turned by the rotation: 0 degrees gives (0, 1), 90 degrees gives (-1, 0).
    eng::Vec3 up{-std::sin(a), std::cos(a), 0};
    gameObject()->setPosition(gameObject()->position() + up * (eng::DeltaTime() * movespeed));
  }
  // Scheduled once, from the first update. Its half second ends while the missile is still rising,
  // before the animator is switched off.
  if (!isrotate) {
    isrotate = true;
    Invoke("Rotation", kTurnDelay);
  }
}

void Missle::Rotation() {
  if (!_anim || !target) return;
  _anim->SetTrigger(gameObject()->position().x <= target->position().x ? "left" : "right");
}

void Missle::movetotarget() {
  if (_anim) _anim->setEnabled(false);
  if (!move_switch) {
    move_switch = true;
    // While rising the nose is the up axis, but Face aims the +x axis. Turning the child by -90
    // once lines the picture up with the new heading.
    if (gameObject()->childCount() > 0) gameObject()->GetChild(0)->setLocalRotation(-90);
  }
  eng::GameObject* t = target.get();
  // Checked only in this phase: a missile that loses its target while rising climbs on until the
  // switch, then goes.
  if (!t) {
    eng::Destroy(gameObject());
    return;
  }
  eng::Vec3 to = t->position();
  if (eng::SamePosition(gameObject()->position(), to)) return;
  gameObject()->setPosition(StepToward(gameObject()->position(), to, eng::DeltaTime() * movespeed));
  Face(gameObject(), to);
}

// Contact counts during the rise too. The target is cleared after the hit, so a second contact
// before removal does nothing, and the effect appears at the missile, not at the target's centre.
void Missle::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::GameObject* t = target.get();
  if (!t || other->gameObject() != t) return;
  HitPhysic(t, dame);
  target = nullptr;
  if (!effect.empty()) eng::TheWorld().Instantiate(effect, gameObject()->position());
  eng::Destroy(gameObject());
}

// ---------------------------------------------------------------- Bullet_Shootgun

void Bullet_Shootgun::Reflect(eng::Reflector<Bullet_Shootgun>& r) {
  r.field("speed", &Bullet_Shootgun::speed);
  r.field("Parts", &Bullet_Shootgun::Parts);
  r.field("effect", &Bullet_Shootgun::effect);
}

void Bullet_Shootgun::Start() {
  if (!enemy) {
    eng::Destroy(gameObject());
    return;
  }
  // Taken once at the start and not refreshed in flight, so a pellet whose target vanishes heads
  // for where the target stood at launch.
  enemypos = enemy->position();
}

void Bullet_Shootgun::Update() {
  float step = eng::DeltaTime() * speed;
  eng::Vec3 at = gameObject()->position();
  if (eng::GameObject* e = enemy.get()) {
    gameObject()->setPosition(StepToward(at, e->position(), step));
    // Turned about the left axis, not the view axis: seen from the camera
    // the pellet keeps its picture and only moves.
  } else if (!(enemypos == eng::Vec3{})) {
    // A position of exactly zero counts as none recorded, and the pellet then stays where it is.
    gameObject()->setPosition(StepToward(at, enemypos, step));
  }
}

// Every contact within the last 0.2 s blasts again.
void Bullet_Shootgun::OnTriggerEnter2D(eng::Collider2D* other) {
  // Any ground or flying enemy sets off the blast, not just the one aimed at.
  const std::string& tag = other->gameObject()->tag;
  if (tag != "Enemy" && tag != "Fly") return;
  auto hits = eng::TheWorld().physics().OverlapCircleAll(gameObject()->position().xy(), kBlastRadius);
  if (!effect.empty())
    for (auto& p : Parts)
      if (p) eng::TheWorld().Instantiate(effect, p->position());
  // The damage goes to everything found within 1 unit of the pellet; HitPhysic passes over
  // colliders whose object has neither controller.
  for (eng::Collider2D* c : hits) HitPhysic(c->gameObject(), dame);
  eng::Destroy(gameObject(), kPelletLinger);
}

}  // namespace projectiles
