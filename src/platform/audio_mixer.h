// The SDL2_mixer audio sink. Clips are "<soundsDir>/<name>.wav" (or .ogg),
// loaded on first use and kept until the sink is destroyed. A clip that is
// missing is named once on stderr and stays silent. An Ogg clip played as a
// source's current clip is music: it is streamed from its file, one track
// at a time (a second source's track meanwhile is decoded whole).
#pragma once
#include <memory>
#include <string>

#include "platform/audio.h"

namespace eng {

// Starts the SDL audio subsystem itself (not video). With no sound device
// the sink plays nothing, never fails, and `report` says so in a sentence;
// otherwise `report` is left empty. Destroy the sink before SDL_Quit.
std::unique_ptr<AudioSink> OpenMixerAudio(const std::string& soundsDir, std::string* report = nullptr);

}  // namespace eng
