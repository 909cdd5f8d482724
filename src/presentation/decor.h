// Small decorative behaviours: star bursts and self-closing dialogs.
#pragma once
#include "platform/engine.h"

namespace presentation {

// Throws its star up and to one side, then removes it after a second.
class StarMove : public eng::Behaviour {
  ENG_COMPONENT(StarMove)
  static void Reflect(eng::Reflector<StarMove>&) {}
  int random = 1;
  eng::Ref<eng::Rigidbody2D> _rigid;
  void Start() override;
};

// Removes its parent 0.1 s after it is first shown.
class ShowDialog : public eng::Behaviour {
  ENG_COMPONENT(ShowDialog)
  static void Reflect(eng::Reflector<ShowDialog>&) {}
  void Start() override;
};

}  // namespace presentation
