// Stacks the active children of its object from the top down, evenly
// spaced and centred on it, so a menu's button list is only its data: a
// button added, or shown and hidden at run time, takes its place.
#pragma once
#include "platform/engine.h"

namespace menus {

class MenuColumn : public eng::Behaviour {
  ENG_COMPONENT(MenuColumn)
  // spacing: distance between the centres of two buttons
  static void Reflect(eng::Reflector<MenuColumn>& r) { r.field("spacing", &MenuColumn::spacing); }
  float spacing = 1.2f;
  void Start() override { Arrange(); }
  void Update() override { Arrange(); }
  void Arrange();
};

}  // namespace menus
