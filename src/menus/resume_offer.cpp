#include "menus/resume_offer.h"

#include "audio/sound_players.h"

namespace menus {

void ResumeOffer::Start() {
  requested = false;
  gameObject()->SetActive(!eng::TheWorld().store().Journal().empty());
}

void ResumeOffer::ResumeBattle() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  requested = true;
}

}  // namespace menus
