/*
 * Plays the click sound and loads the battle scene directly, without the gate.
 */
#include "menus/title_screen.h"

#include "audio/sound_players.h"

namespace menus {

void TitleScreen::Play() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  eng::TheWorld().LoadScene("Battle");
}

}  // namespace menus
