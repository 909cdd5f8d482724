/*
 * Asks the current Music instance for a track, doing nothing without one.
 */
#include "audio/music_cue.h"

#include "audio/sound_players.h"

namespace audio {

void MusicCue::Start() {
  Music* m = Music::_instance.get();
  if (!m) return;
  if (gameplay)
    m->PlayonGamePlay();
  else
    m->PlayonMenu();
}

}  // namespace audio
