/*
 * Steers an object at a steady speed toward the nearest collider in range, or straight ahead when
 * there is none, and in a second behaviour sets the time scale to zero and logs each frame.
 */
#include "presentation/debug_behaviours.h"

#include <cmath>

#include "platform/log.h"

namespace presentation {

namespace {
constexpr float kSearchRadius = 10;
constexpr float kSpeed = 5;
constexpr float kDegrees = 57.29578f;
}  // namespace

void Test::Update() {
  eng::GameObject* self = gameObject();
  eng::Vec3 pos = self->position();
  auto found = eng::TheWorld().physics().OverlapCircleAll(pos.xy(), kSearchRadius, static_cast<uint32_t>(valueMask));
  eng::GameObject* nearest = nullptr;
  float best = 0;
  for (auto* c : found) {
    float d = (c->gameObject()->position() - pos).magnitude();
    if (!nearest || d < best) {
      nearest = c->gameObject();
      best = d;
    }
  }
  haveEnemy = nearest != nullptr;
  float step = eng::DeltaTime() * kSpeed;
  if (!nearest) {
    // Heading 0 points along +x and 90 along +y. The chase below leaves its last heading in the
    // rotation, so an object that loses its target flies on the same way.
    float rad = self->rotation() / kDegrees;
    self->setPosition({pos.x + std::cos(rad) * step, pos.y + std::sin(rad) * step, pos.z});
    return;
  }
  eng::Vec2 to = nearest->position().xy(), gap = to - pos.xy();
  float dist = gap.length();
  // Landing on the target when it is within one step prevents overshoot, and also keeps a zero
  // distance out of the division.
  eng::Vec2 next = dist <= step ? to : pos.xy() + gap * (step / dist);
  self->setPosition({next.x, next.y, 0});
  self->setRotation(std::atan2(gap.y, gap.x) * kDegrees);
}

void Tesss::Start() { eng::TheWorld().time().timeScale = 0; }

void Tesss::Update() { eng::Log(" update có chạy"); }

}  // namespace presentation
