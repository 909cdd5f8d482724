// Switches the music to the scene's track when the scene starts, so a
// scene entered directly (a battle started from the command line, a replay)
// plays its own music.
#pragma once
#include "platform/engine.h"

namespace audio {

class MusicCue : public eng::Behaviour {
  ENG_COMPONENT(MusicCue)
  // gameplay: battle track (true) or menu track (false)
  static void Reflect(eng::Reflector<MusicCue>& r) { r.field("gameplay", &MusicCue::gameplay); }
  bool gameplay = true;
  void Start() override;
};

}  // namespace audio
