// The battle panels' way out: play the level again, or leave it.
#pragma once
#include "platform/engine.h"

namespace battle {

class BattleButtons : public eng::Behaviour {
  ENG_COMPONENT(BattleButtons)
  static void Reflect(eng::Reflector<BattleButtons>& r) {
    r.method("Restart", &BattleButtons::Restart);
    r.method("Leave", &BattleButtons::Leave);
  }
  void Restart();  // the same level from the start
  void Leave();    // back to the first scene
};

}  // namespace battle
