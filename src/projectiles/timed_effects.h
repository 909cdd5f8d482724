// Lifetimes of short-lived objects: one-off effects that remove themselves,
// and notices that hide themselves about a second after being shown.
#pragma once
#include "platform/engine.h"

namespace projectiles {

// Gone after `timelife` seconds or after 1 second, whichever is first.
class DestroyPartical : public eng::Behaviour {
  ENG_COMPONENT(DestroyPartical)
  static void Reflect(eng::Reflector<DestroyPartical>& r) {
    r.field("timelife", &DestroyPartical::timelife);
    r.method("onDestroy", &DestroyPartical::onDestroy);
  }
  float timelife = 1;
  void Awake() override;
  void Start() override;
  void onDestroy();
};

// Shown by activating its object; hides it again 1 to 1.5 s later.
class Disactive : public eng::Behaviour {
  ENG_COMPONENT(Disactive)
  static void Reflect(eng::Reflector<Disactive>& r) {
    r.method("Update1s", &Disactive::Update1s);
    r.method("Off", &Disactive::Off);
  }
  bool wasclick = false;  // no hide is pending
  void Start() override;
  void Update1s();
  void Off();

 private:
  void TurnOff();
};

}  // namespace projectiles
