// A teleporter on a road: a ground enemy walking into its trigger area
// vanishes, comes out two seconds later at one of the exit gates, chosen at
// random, and walks that gate's path from there. Fliers pass over it.
// The teleporter and each exit gate may carry an Animator: it gets the
// trigger "Glow" when an enemy goes in and when one comes out.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace battle {

struct Gate {
  ENG_RECORD(Gate)
  static void Reflect(eng::Reflector<Gate>& r) {
    r.field("gate", &Gate::gate);
    r.field("Path", &Gate::Path);
  }
  eng::Ref<eng::GameObject> gate;  // the exit point
  eng::Ref<eng::GameObject> Path;  // followed from the exit on
};

class TelePortEnemy : public eng::Behaviour {
  ENG_COMPONENT(TelePortEnemy)
  // _gate: the exits (at least one, each with a gate and a path)
  static void Reflect(eng::Reflector<TelePortEnemy>& r);

  std::vector<Gate> _gate;

  void Validate(eng::LoadContext& ctx) const override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

 private:
  // Runs on the teleporter, so it outlives the enemy's inactive spell.
  eng::Routine Reappear(eng::Ref<eng::GameObject> enemy, eng::Ref<eng::GameObject> exit);
};

}  // namespace battle
