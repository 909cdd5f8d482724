/*
 * Stretches a bolt's sprite between two points and drifts a reusable flash. Awake measures the
 * bolt's sprite and hides it; Start sizes it, deals the damage, sets the removal timer and then
 * shows it, and Update keeps it on the moving target. The flash is hidden instead of destroyed:
 * Disactive sets `setactive` again, so the first Update after the next activation restarts it from
 * `pre_pos`.
 */
#include "projectiles/lightning.h"

#include <cmath>

#include "projectiles/homing.h"

namespace projectiles {

namespace {

constexpr float kBoltLife = 1;
constexpr float kFlashTime = 0.5f;
constexpr float kDriftSpeed = 0.2f;

}  // namespace

void Light::Reflect(eng::Reflector<Light>& r) { r.method("Remove", &Light::Remove); }

void Light::Validate(eng::LoadContext& ctx) const {
  auto* s = gameObject()->GetComponent<eng::SpriteRenderer>();
  // Stretch divides by this width, so zero must be refused at load.
  if (!s) ctx.Fail("a bolt needs a SpriteRenderer");
  else if (s->size.x <= 0) ctx.Fail("a bolt's sprite needs a width above 0");
}

void Light::Awake() {
  sprite = gameObject()->GetComponent<eng::SpriteRenderer>();
  if (!sprite) return;
  size = sprite->size.x;
  sprite->shown = false;  // until stretched to its target
}

void Light::Start() {
  if (!Target) {
    eng::Destroy(gameObject());
    return;
  }
  Stretch();
  HitMagic(Target.get(), dame);
  Invoke("Remove", kBoltLife);
  if (sprite) sprite->shown = true;
}

void Light::Update() {
  eng::GameObject* t = Target.get();
  if (!t) {
    eng::Destroy(gameObject());
    return;
  }
  Stretch();
  gameObject()->setRotation(HeadingTo(gameObject()->position(), t->position()));
}

// Length and thickness grow together.
void Light::Stretch() {
  eng::Vec2 d = Target->position().xy() - gameObject()->position().xy();
  // A sprite 2 units wide with its target 6 units away gets scale 3.
  float s = d.length() / size;
  gameObject()->setLocalScale({s, s, 1});
}

void Light::Remove() { eng::Destroy(gameObject()); }

// ---------------------------------------------------------------- Light_Area

void Light_Area::Reflect(eng::Reflector<Light_Area>& r) { r.method("Disactive", &Light_Area::Disactive); }

void Light_Area::Start() {
  target = gameObject()->parent();
  eng::Vec3 at = gameObject()->position();
  // Without a parent the offset stays zero, and Update then neither drifts nor tilts the flash.
  offset = target ? at - target->position() : eng::Vec3{};
  pre_pos = at;
}

void Light_Area::Update() {
  if (setactive) {
    gameObject()->setPosition(pre_pos);
    setactive = false;
    Invoke("Disactive", kFlashTime);
  }
  float len = offset.magnitude();
  // Dividing by the length makes the drift 0.2 units per second at any offset, about 0.1 unit in
  // one flash.
  if (len > 0) gameObject()->setPosition(gameObject()->position() + offset * (eng::DeltaTime() * kDriftSpeed / len));
  if (!target) return;
  eng::Vec3 to = target->position() - gameObject()->position();
  // The angle in radians is used as degrees on purpose: the flash only
  // tilts a little toward the tower.
  gameObject()->setLocalRotation(-std::atan2(to.y, to.x));
}

void Light_Area::Disactive() {
  setactive = true;
  gameObject()->SetActive(false);
}

}  // namespace projectiles
