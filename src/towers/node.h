// A build spot: tapping it opens or closes its build menu. The spot carries
// a collider and, as child 0, its ground graphic.
#pragma once
#include "platform/engine.h"

namespace towers {

class Node : public eng::Behaviour {
  ENG_COMPONENT(Node)
  static void Reflect(eng::Reflector<Node>&) {}
  void OnMouseDown() override;
};

}  // namespace towers
