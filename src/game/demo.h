// The demo scene's behaviours: movers crossing a trigger zone that counts
// them, and a button that pauses the world. Shown until the real scenes
// exist, and used by the engine's tests and benchmarks.
#pragma once
#include "platform/engine.h"

namespace game {

class DemoMover : public eng::Behaviour {
  ENG_COMPONENT(DemoMover)
  // velocity: units per second; wrapX: the mover re-enters on the other side
  static void Reflect(eng::Reflector<DemoMover>& r) {
    r.field("velocity", &DemoMover::velocity);
    r.field("wrapX", &DemoMover::wrapX);
  }
  eng::Vec2 velocity{1, 0};
  float wrapX = 9;
  void Update() override;
};

class DemoZone : public eng::Behaviour {
  ENG_COMPONENT(DemoZone)
  // label: text widget showing how many movers have entered
  static void Reflect(eng::Reflector<DemoZone>& r) {
    r.field("label", &DemoZone::label);
    r.method("Flash", &DemoZone::Flash);
  }
  eng::Ref<eng::Text> label;
  int inside = 0;
  int crossings = 0;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;
  void Flash();

 private:
  void Show();
};

class DemoPause : public eng::Behaviour {
  ENG_COMPONENT(DemoPause)
  static void Reflect(eng::Reflector<DemoPause>& r) {
    r.field("label", &DemoPause::label);
    r.method("Toggle", &DemoPause::Toggle);
  }
  eng::Ref<eng::Text> label;
  void Toggle();
};

}  // namespace game
