/*
 * Deals splash damage after a short delay, and spreads bomblets that each set off such a blast. An
 * Explosion gathers enemies as they touch its trigger, hurts the gathered list once and then
 * removes itself. Boom_Explosion moves its bomblets outward each frame and hands its own damage to
 * the blast each one leaves.
 */
#include "projectiles/explosion.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"

namespace projectiles {

namespace {
constexpr float kDameDelay = 0.5f;
constexpr float kLifetime = 1;
constexpr float kDegToRad = 3.1415927f / 180;

// A zero vector comes back as zero instead of dividing by its length.
eng::Vec2 Normalized(eng::Vec2 v) {
  float len = v.length();
  return len > 0 ? v * (1 / len) : eng::Vec2{};
}

// A direction given in an object's own axes, in world axes.
eng::Vec2 InOwnAxes(const eng::GameObject* o, eng::Vec2 d) {
  // Standard turn by the object's rotation: at 90 degrees (1, 0) becomes (0, 1).
  float a = o->rotation() * kDegToRad;
  float c = std::cos(a), s = std::sin(a);
  return {d.x * c - d.y * s, d.x * s + d.y * c};
}
}  // namespace

// ---- Explosion

void Explosion::Reflect(eng::Reflector<Explosion>& r) {
  r.field("dame", &Explosion::dame);
  r.field("explosion2", &Explosion::explosion2);
  r.method("GiveDame", &Explosion::GiveDame);
  r.method("onDestroy", &Explosion::onDestroy);
}

void Explosion::Start() {
  audio::SoundTower::Play(&audio::SoundTower::CannonExplosion);
  _anim = gameObject()->GetComponent<eng::Animator>();
  if (explosion2 && _anim) _anim->SetTrigger("switch");
  // Both calls are made by name, so these strings must match the methods registered in Reflect.
  // Damage has to come before removal, here 0.5 s against 1 s.
  Invoke("GiveDame", kDameDelay);
  Invoke("onDestroy", kLifetime);
}

void Explosion::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::GameObject* o = other->gameObject();
  if (o->tag != "Enemy") return;
  eng::Ref<eng::GameObject> ref(o);
  // An enemy that enters again, or with a second collider, is listed once and so hurt once.
  // Nothing takes it off the list when it leaves the area.
  if (std::find(enemies.begin(), enemies.end(), ref) == enemies.end()) enemies.push_back(ref);
}

void Explosion::GiveDame() {
  // A copy: a hit may set off what changes the list.
  auto hit = enemies;
  for (auto& e : hit) {
    // An enemy may be gone by the time the delay has passed.
    if (!e) continue;
    if (auto* enemy = e->GetComponent<battle::EnemyController>()) enemy->TakeDamePhysic(dame);
  }
}

void Explosion::onDestroy() { eng::Destroy(gameObject()); }

// ---- Boom_Explosion

void Boom_Explosion::Reflect(eng::Reflector<Boom_Explosion>& r) {
  r.field("booms", &Boom_Explosion::booms);
  r.field("speed", &Boom_Explosion::speed);
  r.field("radius", &Boom_Explosion::radius);
  r.field("effect", &Boom_Explosion::effect);
  r.field("dame", &Boom_Explosion::dame);
  r.method("onDestroy", &Boom_Explosion::onDestroy);
}

// Bomblets that have not reached the radius within this second leave no blast.
void Boom_Explosion::Start() { Invoke("onDestroy", kLifetime); }

void Boom_Explosion::Update() {
  eng::Vec3 centre = gameObject()->position();
  for (auto& b : booms) {
    eng::GameObject* bomblet = b.get();
    // A bomblet that has already burst can still be in the list while its removal is pending;
    // without this check it would burst again.
    if (!bomblet || bomblet->destroyPending()) continue;
    eng::Vec3 at = bomblet->position();
    // A bomblet on the centre has no way out and stays put.
    eng::Vec2 step = InOwnAxes(bomblet, Normalized(at.xy() - centre.xy()) * (eng::DeltaTime() * speed));
    bomblet->setPosition({at.x + step.x, at.y + step.y, at.z});
    if ((bomblet->position() - centre).magnitude() < radius) continue;
    if (eng::GameObject* blast = eng::TheWorld().Instantiate(effect, bomblet->position())) {
      // In time, because the new explosion reads its damage only when GiveDame runs half a second
      // after its start.
      if (auto* explosion = blast->GetComponent<Explosion>()) explosion->dame = dame;
    }
    eng::Destroy(bomblet);
  }
}

void Boom_Explosion::onDestroy() { eng::Destroy(gameObject()); }

}  // namespace projectiles
