// Splash damage. An Explosion collects the ground enemies that touch its
// trigger area, hurts each once half a second after it is shown and is gone
// after a second. A cluster bomb (Boom_Explosion) pushes its bomblets
// outward; each that gets far enough leaves an explosion.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace projectiles {

class Explosion : public eng::Behaviour {
  ENG_COMPONENT(Explosion)
  // Template values: explosion2 (fires the animation trigger "switch").
  // The creator sets dame right after copying the template, or keeps an
  // inactive copy and shows it later; the timings start when it is shown.
  // The object carries a trigger collider (the splash area) and an Animator.
  static void Reflect(eng::Reflector<Explosion>& r);

  int dame = 0;
  std::vector<eng::Ref<eng::GameObject>> enemies;
  bool explosion2 = false;
  eng::Ref<eng::Animator> _anim;

  void Start() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void GiveDame();
  void onDestroy();
};

class Boom_Explosion : public eng::Behaviour {
  ENG_COMPONENT(Boom_Explosion)
  // Template values: booms (child objects), speed (units/s), radius,
  // effect (an Explosion template). The releasing shell sets dame.
  static void Reflect(eng::Reflector<Boom_Explosion>& r);

  std::vector<eng::Ref<eng::GameObject>> booms;
  float speed = 0;
  float radius = 0;
  eng::TemplateRef effect;
  int dame = 0;

  void Start() override;
  void Update() override;
  void onDestroy();
};

}  // namespace projectiles
