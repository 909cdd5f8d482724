/*
 * Shows the offer while a journal is saved and handles its two buttons. Resuming only raises the
 * static requested flag, while discarding starts a countdown on the first tap and clears the
 * journal on a second tap within it. The notice shows if dropped is set, then clears it so it
 * appears once.
 */
#include "menus/resume_offer.h"

#include "audio/sound_players.h"

namespace menus {

void ResumeOffer::Start() {
  requested = false;
  // Kept so that Disarm can restore the label.
  if (discardLabel) idleText_ = discardLabel->text;
  gameObject()->SetActive(!eng::TheWorld().store().Journal().empty());
}

void ResumeOffer::Update() {
  if (armed_ <= 0) return;
  // Unscaled time keeps the countdown independent of the game's time scale.
  armed_ -= eng::TheWorld().time().unscaledDeltaTime;
  if (armed_ <= 0) Disarm();
}

void ResumeOffer::ResumeBattle() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  Disarm();
  requested = true;
}

void ResumeOffer::DiscardBattle() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  if (armed_ <= 0) {
    armed_ = confirmSeconds;
    if (discardLabel) discardLabel->text = confirmText;
    return;
  }
  eng::TheWorld().store().ClearJournal();
  Disarm();
  gameObject()->SetActive(false);
}

void ResumeOffer::Disarm() {
  armed_ = 0;
  if (discardLabel) discardLabel->text = idleText_;
}

void ResumeNotice::Start() {
  gameObject()->SetActive(ResumeOffer::dropped);
  ResumeOffer::dropped = false;
}

}  // namespace menus
