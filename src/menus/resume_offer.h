// The main menu's offer of the battle the game was killed in: "Resume
// battle", shown only while the saved progress holds such a battle's
// journal, and "Discard" beside it. Resuming asks the session to play that
// battle again and go on with it. Discarding takes a second tap, so a slip
// of the thumb loses nothing; it deletes the journal, as starting another
// battle does.
#pragma once
#include "platform/engine.h"

namespace menus {

class ResumeOffer : public eng::Behaviour {
  ENG_COMPONENT(ResumeOffer)
  // Template values: discardLabel, the Discard button's text; confirmText,
  // what it says while a second tap would discard; confirmSeconds, how long
  // it waits for that tap.
  static void Reflect(eng::Reflector<ResumeOffer>& r) {
    r.field("discardLabel", &ResumeOffer::discardLabel);
    r.field("confirmText", &ResumeOffer::confirmText);
    r.field("confirmSeconds", &ResumeOffer::confirmSeconds);
    r.method("ResumeBattle", &ResumeOffer::ResumeBattle);
    r.method("DiscardBattle", &ResumeOffer::DiscardBattle);
  }
  // Set by the button; the session takes it after the frame.
  static inline bool requested = false;
  // Set by the session when it dropped a journal it cannot play again.
  static inline bool dropped = false;
  eng::Ref<eng::Text> discardLabel;
  std::string confirmText = "Sure?";
  float confirmSeconds = 3;

  void Start() override;
  void Update() override;
  void ResumeBattle();
  void DiscardBattle();

 private:
  void Disarm();
  float armed_ = 0;  // seconds left for the confirming tap
  std::string idleText_;
};

// Says, once, in the offer's place, that the battle left unfinished was
// dropped (another version's, or damaged), so the player does not look for
// it in vain.
class ResumeNotice : public eng::Behaviour {
  ENG_COMPONENT(ResumeNotice)
  static void Reflect(eng::Reflector<ResumeNotice>&) {}
  void Start() override;
};

}  // namespace menus
