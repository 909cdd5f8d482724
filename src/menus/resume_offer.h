// The main menu's "Resume battle" button: shown only while the saved
// progress holds the journal of a battle the game was killed in. Tapping it
// asks the session to play that battle again and go on with it; starting
// another battle instead drops it.
#pragma once
#include "platform/engine.h"

namespace menus {

class ResumeOffer : public eng::Behaviour {
  ENG_COMPONENT(ResumeOffer)
  static void Reflect(eng::Reflector<ResumeOffer>& r) { r.method("ResumeBattle", &ResumeOffer::ResumeBattle); }
  // Set by the button; the session takes it after the frame.
  static inline bool requested = false;
  void Start() override;
  void ResumeBattle();
};

}  // namespace menus
