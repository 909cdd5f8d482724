/*
 * Moves objects across a trigger zone that counts entries, and switches the world clock between
 * stopped and full speed. A zone's label and tint are refreshed together after a crossing.
 */
#include "game/demo.h"

#include <string>

namespace game {

void DemoMover::Update() {
  eng::Vec3 p = gameObject()->position();
  p.x += velocity.x * eng::DeltaTime();
  p.y += velocity.y * eng::DeltaTime();
  // Past one edge the mover lands exactly on the other, dropping the overshoot.
  if (p.x > wrapX) p.x = -wrapX;
  if (p.x < -wrapX) p.x = wrapX;
  gameObject()->setPosition(p);
}

void DemoZone::OnTriggerEnter2D(eng::Collider2D*) {
  ++inside;
  ++crossings;
  Show();
}

void DemoZone::OnTriggerExit2D(eng::Collider2D*) {
  --inside;
  Show();
}

void DemoZone::Flash() {
  if (auto* s = gameObject()->GetComponent<eng::SpriteRenderer>())
    s->color = inside > 0 ? eng::Color{1, 0.85f, 0.4f, 1} : eng::Color::white();
}

void DemoZone::Show() {
  if (label) label->text = "Crossings: " + std::to_string(crossings);
  Flash();
}

void DemoPause::Toggle() {
  auto& t = eng::TheWorld().time();
  t.timeScale = t.timeScale > 0 ? 0.f : 1.f;
  if (label) label->text = t.timeScale > 0 ? "Pause" : "Play";
}

}  // namespace game
