/*
 * Moves a lobbed shot in two ways. While the target exists, Move places the shot on a drawn arc
 * each frame; once it is gone, the body velocity set by Launch carries the shot and find_erro
 * steers it to `latePos`. Update picks between the two, and a false `sw` stops both. Start must
 * come first, since it stores the body and the arc's origin, and PreLaunch must make the body
 * dynamic before Move may run. Bullet_Arrow draws its arc through the same StepArc, but with its
 * own clock and speed.
 */
#include "projectiles/parabol.h"

#include <algorithm>
#include <cmath>

#include "battle/enemy_controller.h"
#include "projectiles/explosion.h"

namespace projectiles {

namespace {
constexpr float kRetryStep = 0.3f;      // launch speed added per unreachable attempt
constexpr int kMaxLaunchAttempts = 100000;  // far beyond any battlefield distance
constexpr float kDegrees = 57.29578f;
constexpr float kPi = 3.1415927f;
constexpr float kHitLinger = 0.5f;       // a shot that touched its target stays this long
constexpr float kShellLinger = 0.3f;     // a shell that came down without a target
constexpr float kGroundLinger = 0.5f;    // an arrow stuck in the ground
constexpr float kLandedLinger = 1;       // a shot that came down on a living target

// The arc shared by both movers: the fields of whichever mover draws it.
struct Arc {
  // References, so that what StepArc changes stays in the mover although the Arc itself is a
  // temporary passed by value.
  eng::Vec2& originPoint;
  eng::Vec2& aimPoint;
  eng::Vec2& myVirtualPosition;
  eng::Vec2& myPreviousPosition;
  float& counter;
  float& speed;
  float speedUpOverTime;
  float ballisticOffset;
  bool freezeRotation;
};

eng::Vec2 AddBallisticOffset(eng::Vec2 onLine, float ballisticOffset, float originDistance, float distanceToAim) {
  if (ballisticOffset <= 0 || originDistance <= 0) return onLine;
  // The sine is 0 at both ends and 1 halfway. Over a distance of 10 with an offset of 0.5, the
  // shot is lifted 5 units when 5 remain.
  float lift = std::sin((originDistance - distanceToAim) / originDistance * kPi) * originDistance * ballisticOffset;
  return {onLine.x, onLine.y + lift};
}

void LookAtDirection2D(eng::GameObject* shot, eng::Vec2 direction) {
  shot->setRotation(std::atan2(direction.y, direction.x) * kDegrees);
}

void StepArc(Arc a, eng::GameObject* shot, const eng::GameObject* target, eng::SpriteRenderer* sprite, float dt) {
  a.counter += dt;
  a.speed += dt * a.speedUpOverTime;
  // With no target the last aim point stays, and the arc is finished toward it.
  if (target) a.aimPoint = target->position().xy();
  eng::Vec2 line = a.aimPoint - a.originPoint;
  // Measured before the virtual position moves on, so the height belongs to the previous step.
  eng::Vec2 toAim = a.aimPoint - a.myVirtualPosition;
  float originDistance = line.length();
  // A target standing on the muzzle is reached at once.
  float progress = originDistance > 0 ? std::clamp(a.counter * a.speed / originDistance, 0.f, 1.f) : 1.f;
  a.myVirtualPosition = a.originPoint + line * progress;
  eng::Vec2 drawn = AddBallisticOffset(a.myVirtualPosition, a.ballisticOffset, originDistance, toAim.length());
  shot->setPosition({drawn.x, drawn.y, 0});
  // Must come before the previous position is overwritten, or the direction would be zero.
  if (!a.freezeRotation) LookAtDirection2D(shot, drawn - a.myPreviousPosition);
  a.myPreviousPosition = shot->position().xy();
  if (sprite) sprite->shown = true;
}

eng::Vec2 MoveTowards(eng::Vec2 from, eng::Vec2 to, float maxStep) {
  eng::Vec2 d = to - from;
  float len = d.length();
  if (len <= maxStep || len == 0) return to;
  return from + d * (maxStep / len);
}
}  // namespace

// Taking the plus sign before the root gives the steep angle. For v = 10, dx = 5, dy = 0 the root
// is about 87.2, and atan(187.2 / 49) is about 75 degrees. A negative value under the root gives
// NaN, which callers use as the sign of an unreachable point.
float LaunchAngle(float v, float dx, float dy) {
  const float g = kLaunchGravity;
  float root = std::sqrt(v * v * v * v - g * (g * dx * dx + 2 * dy * v * v));
  return std::atan((v * v + root) / (std::fabs(dx) * g));
}

eng::Vec2 LaunchVelocity(float v, float dx, float dy) {
  float theta = LaunchAngle(v, dx, dy);
  float vx = v * std::sin(kRightAngle - theta);
  // LaunchAngle works on the absolute dx, so the side is put back here.
  if (dx < 0) vx = -vx;
  return {vx, v * std::cos(kRightAngle - theta)};
}

// Tests the same expression that LaunchAngle takes the root of, so true here means no NaN there.
bool Reaches(float v, float dx, float dy) {
  const float g = kLaunchGravity;
  return v * v * v * v - g * (g * dx * dx + 2 * dy * v * v) >= 0;
}

// For start 4, step 0.3 and a point 2 units away on the level, 4 and 4.3 fall short and 4.6 is
// returned. When no attempt reaches, the result is `start`, which then does not reach either.
float LaunchSpeedFor(float start, float step, float dx, float dy) {
  if (step <= 0) return start;
  for (int k = 0; k < kMaxLaunchAttempts; ++k) {
    // Computed afresh from `start` each time, so rounding errors do not pile up over many steps.
    float v = start + k * step;
    if (Reaches(v, dx, dy)) return v;
  }
  return start;
}

eng::Vec2 LeadVelocity(const eng::GameObject* target) {
  auto* body = target ? target->GetComponent<eng::Rigidbody2D>() : nullptr;
  if (!body) return {};
  return body->isKinematic() ? body->measuredVelocity : body->velocity;
}

// ---- Parabol

void Parabol::Reflect(eng::Reflector<Parabol>& r) {
  r.field("isArrow", &Parabol::isArrow);
  r.field("partical", &Parabol::partical);
  r.field("top_arrow", &Parabol::top_arrow);
  r.field("accuracy_mode", &Parabol::accuracy_mode);
  r.field("maxLaunch", &Parabol::maxLaunch);
  r.field("isBoom", &Parabol::isBoom);
  r.field("boom", &Parabol::boom);
  r.field("Dame", &Parabol::Dame);
  r.field("speed", &Parabol::speed);
  r.field("speedUpOverTime", &Parabol::speedUpOverTime);
  r.field("ballisticOffset", &Parabol::ballisticOffset);
  r.field("freezeRotation", &Parabol::freezeRotation);
  r.field("ground_arrow", &Parabol::ground_arrow);
  r.method("onDestroy", &Parabol::onDestroy);
  r.method("isFalling", &Parabol::isFalling);
}

void Parabol::Validate(eng::LoadContext& ctx) const {
  if (!gameObject()->GetComponent<eng::Rigidbody2D>()) ctx.Fail("a Parabol shot needs a Rigidbody2D");
  if (isBoom && boom.empty()) {
    eng::FieldScope f(ctx, "boom");
    ctx.Fail("isBoom is set but there is no cluster bomb template");
  }
}

void Parabol::Start() {
  eng::GameObject* self = gameObject();
  _rigid = self->GetComponent<eng::Rigidbody2D>();
  sprite = self->GetComponent<eng::SpriteRenderer>();
  if (sprite) sprite->shown = false;
  if (!target) {
    eng::Destroy(self);
    return;
  }
  // The hit effect is made before the flight and kept inactive, with its damage already set;
  // InstancePartical then only has to place and show it.
  if (!partical.empty()) {
    if (eng::GameObject* copy = eng::TheWorld().Instantiate(partical, self->position())) {
      if (auto* explosion = copy->GetComponent<Explosion>()) explosion->dame = Dame;
      copy->SetActive(false);
      _partical = copy;
    }
  }
  sw = true;
  aimPoint = target->position().xy();
  myPreviousPosition = myVirtualPosition = originPoint = self->position().xy();
}

// A hit effect never shown (the flight ended without one) goes with the shot.
void Parabol::OnDestroy() {
  // An effect that is already showing is left alone, so it can outlive the shot.
  if (eng::GameObject* effect = _partical.get(); effect && !effect->activeSelf()) eng::Destroy(effect);
}

void Parabol::Update() {
  if (!target) {
    find_erro();
    return;
  }
  // Refreshed on every frame the target exists, because find_erro needs the last place after the
  // target is gone.
  latePos = target->position();
  // The first frame with a target only launches; drawing the arc starts on a later frame.
  if (!actived) {
    actived = true;
    PreLaunch();
    return;
  }
  if (sw && _rigid && !_rigid->isKinematic()) Move();
}

void Parabol::PreLaunch() {
  // An unreachable point makes theta NaN, and the NaN passes through Calculation and next_position
  // to Launch, which returns false. Each failure raises `maxLaunch` itself, so the shot keeps the
  // speed that worked.
  for (int attempt = 0; attempt < kMaxLaunchAttempts; ++attempt) {
    eng::Vec3 from = gameObject()->position(), to = target->position();
    float theta = LaunchAngle(maxLaunch, to.x - from.x, to.y - from.y);
    // The cosine of the right angle less theta is the sine of theta, so this passes the upward
    // part of the speed.
    bool launched = Calculation(maxLaunch * std::cos(kRightAngle - theta));
    sw = true;
    if (launched) return;
    maxLaunch += kRetryStep;
  }
}

bool Parabol::Calculation(float speedy) {
  // The clock folded into one flight time: a lead somewhere between none
  // and a full flight, so shots at a runner scatter along its way.
  float clock = static_cast<float>(eng::TheWorld().time().time);
  // An upward speed of 9.81 gives a flight of 2 s; at clock 10.5 the remainder is a lead of 0.5 s.
  return next_position(std::fmod(clock, speedy / kAirGravity * 2));
}

bool Parabol::next_position(float airtime) {
  eng::Vec3 at = target->position();
  eng::Vec2 lead = LeadVelocity(target.get());
  return Launch(at.x + lead.x * airtime, at.y + lead.y * airtime);
}

bool Parabol::Launch(float xTarget, float yTarget) {
  // Move skips kinematic bodies, so without this switch the arc would not be drawn.
  if (_rigid && _rigid->isKinematic()) _rigid->setBodyType(eng::BodyType::Dynamic);
  eng::Vec3 from = gameObject()->position();
  eng::Vec2 v = LaunchVelocity(maxLaunch, xTarget - from.x, yTarget - from.y);
  if (std::isnan(v.x) || std::isnan(v.y)) return false;
  if (_rigid) _rigid->velocity = v;
  return true;
}

void Parabol::Move() {
  // By the scaled frame time: a paused game holds its arrows, and a fast
  // device does not fly them faster. Not even a redraw while paused, as
  // the arc's height lags a step behind and would jump once.
  if (eng::DeltaTime() <= 0) return;
  StepArc({originPoint, aimPoint, myVirtualPosition, myPreviousPosition, counter, speed, speedUpOverTime,
           ballisticOffset, freezeRotation},
          gameObject(), target.get(), sprite.get(), eng::DeltaTime());
}

void Parabol::OnTriggerEnter2D(eng::Collider2D* other) {
  // Contacts with anything but the shot's own target are ignored, so it passes over other enemies
  // on the way.
  if (!target || other->gameObject() != target.get()) return;
  // A cluster shell lands on a living target where it touches it: the
  // touch stops a shell long before it could fall below the target's feet,
  // which is where isFalling would let it burst.
  if (isBoom && TargetAlive()) {
    if (_rigid) _rigid->setBodyType(eng::BodyType::Static);
    Boom_Explosion();
    return;
  }
  TurnOnTopArrow();
  StopFalling();
  Invoke("onDestroy", kHitLinger);
}

bool Parabol::TargetAlive() const {
  auto* enemy = target ? target->GetComponent<battle::EnemyController>() : nullptr;
  // A target without an EnemyController has no health to check here and counts as living.
  return target && (!enemy || enemy->currentHeal > 0);
}

void Parabol::TurnOnTopArrow() {
  if (top_arrow) top_arrow->SetActive(true);
}

// Clearing `sw` keeps Update from moving the shot while it lingers, and with its colliders off it
// makes no further contacts.
void Parabol::StopFalling() {
  sw = false;
  InstancePartical();
  if (_rigid) _rigid->setBodyType(eng::BodyType::Static);
  DisableCollider();
}

void Parabol::DisableCollider() {
  for (auto* c : gameObject()->GetComponents<eng::Collider2D>()) c->setEnabled(false);
}

// A shell's effect shows where the shell is, an arrow's on the enemy it hit. If that enemy is
// already dead the effect stays inactive, and OnDestroy removes it with the shot.
void Parabol::InstancePartical() {
  eng::GameObject* effect = _partical.get();
  if (!effect) return;
  if (!isArrow) {
    effect->setPosition(gameObject()->position());
    effect->SetActive(true);
    return;
  }
  auto* enemy = target ? target->GetComponent<battle::EnemyController>() : nullptr;
  if (!enemy) {
    // An arrow that hit an allied unit, or lost its target, shows nothing.
    eng::Destroy(effect);
    return;
  }
  if (enemy->currentHeal > 0) {
    effect->setPosition(target->position());
    effect->SetActive(true);
  }
}

void Parabol::find_erro() {
  if (!sw) return;
  eng::GameObject* self = gameObject();
  if (target) {
    // Reached through isFalling: come to rest on the living target.
    if (self->position().y < target->position().y) {
      sw = false;
      if (_rigid) _rigid->setBodyType(eng::BodyType::Kinematic);
      DisableCollider();
      Invoke("onDestroy", kLandedLinger);
    }
    return;
  }
  // Skipped once the body is static, so the angle given on landing is kept.
  if (_rigid && _rigid->bodyType != eng::BodyType::Static) simulateRotation();
  // A correction on top of the physics flight: `accuracy_mode` is in units per second, so 1 moves
  // the shot 0.02 units in a 0.02 s frame.
  eng::Vec2 p = MoveTowards(self->position().xy(), latePos.xy(), eng::DeltaTime() * accuracy_mode);
  self->setPosition({p.x, p.y, 0});
  // Only a falling shot can land; one still rising from below the target's height must not stop
  // there.
  if (_rigid && _rigid->velocity.y < 0) isFallingNoTarget();
}

void Parabol::simulateRotation() {
  eng::Vec2 v = _rigid->velocity;
  gameObject()->setRotation(std::atan2(v.y, v.x) * kDegrees);
}

void Parabol::isFallingNoTarget() {
  eng::GameObject* self = gameObject();
  if (!(self->position().y < latePos.y)) return;
  if (!isArrow) {
    InstancePartical();
    // A shell also gets the longer wait below, but this shorter one ends first and removes it.
    Invoke("onDestroy", kShellLinger);
  }
  Invoke("onDestroy", kGroundLinger);
  // Read while the body is still moving, before it is made static.
  bool flewLeft = _rigid && _rigid->velocity.x < 0;
  // Points the shot within ten degrees of straight down.
  self->setRotation(static_cast<float>(eng::Random::Range(-100, -80)));
  if (_rigid) _rigid->setBodyType(eng::BodyType::Static);
  DisableCollider();
  if (isArrow && ground_arrow) {
    if (sprite) sprite->shown = false;
    eng::GameObject* look = ground_arrow.get();
    look->SetActive(true);
    eng::Vec3 s = look->localScale();
    // The absolute value makes the result depend on the flight alone, whichever way the template's
    // sprite was facing.
    look->setLocalScale({flewLeft ? -std::fabs(s.x) : std::fabs(s.x), s.y, s.z});
  }
}

void Parabol::isFalling() {
  if (target && gameObject()->position().y < target->position().y) {
    if (_rigid) _rigid->setBodyType(eng::BodyType::Static);
    if (isBoom) Boom_Explosion();
  }
  find_erro();
}

void Parabol::Boom_Explosion() {
  InstancePartical();
  eng::GameObject* self = gameObject();
  if (eng::GameObject* bomb = eng::TheWorld().Instantiate(boom, self->position())) {
    // The namespace is needed because inside this class the plain name means the method, not the
    // component.
    if (auto* cluster = bomb->GetComponent<projectiles::Boom_Explosion>()) cluster->dame = Dame;
  }
  eng::Destroy(self);
}

// The target of the delayed Invoke calls, distinct from the engine hook OnDestroy, which runs as
// the object goes.
void Parabol::onDestroy() { eng::Destroy(gameObject()); }

// ---- Bullet_Arrow

void Bullet_Arrow::Reflect(eng::Reflector<Bullet_Arrow>& r) {
  r.field("lifeTime", &Bullet_Arrow::lifeTime);
  r.field("speed", &Bullet_Arrow::speed);
  r.field("speedUpOverTime", &Bullet_Arrow::speedUpOverTime);
  r.field("ballisticOffset", &Bullet_Arrow::ballisticOffset);
  r.field("freezeRotation", &Bullet_Arrow::freezeRotation);
}

void Bullet_Arrow::Start() {
  eng::GameObject* self = gameObject();
  // Copied once from the Parabol on the same object, so a target set there later is not picked up.
  if (auto* shot = self->GetComponent<Parabol>()) target = shot->target;
  sprite = self->GetComponent<eng::SpriteRenderer>();
  if (sprite) sprite->shown = false;
  originPoint = myVirtualPosition = myPreviousPosition = self->position().xy();
  if (target) aimPoint = target->position().xy();
  eng::Destroy(self, lifeTime);
}

void Bullet_Arrow::FixedUpdate() {
  // Inside a physics step the frame time is the step time.
  StepArc({originPoint, aimPoint, myVirtualPosition, myPreviousPosition, counter, speed, speedUpOverTime,
           ballisticOffset, freezeRotation},
          gameObject(), target.get(), sprite.get(), eng::DeltaTime());
}

}  // namespace projectiles
