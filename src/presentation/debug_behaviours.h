// Two debug behaviours no game class refers to; a scene or template may
// carry them. `Test` homes in on the nearest collider of its layers (the
// engine demo scene has one chasing the movers); `Tesss` stops time and
// says every frame that it still runs.
#pragma once
#include <cstdint>

#include "platform/engine.h"

namespace presentation {

class Test : public eng::Behaviour {
  ENG_COMPONENT(Test)
  // valueMask: layers searched (bit i = layer i; 256 = layer 8 alone)
  static void Reflect(eng::Reflector<Test>& r) { r.field("valueMask", &Test::valueMask); }
  bool haveEnemy = false;
  int valueMask = 256;
  void Update() override;
};

class Tesss : public eng::Behaviour {
  ENG_COMPONENT(Tesss)
  static void Reflect(eng::Reflector<Tesss>&) {}
  void Start() override;
  void Update() override;
};

}  // namespace presentation
