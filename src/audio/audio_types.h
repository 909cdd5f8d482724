// Registers the sound players and the level loader with the data loader.
#pragma once

namespace audio {

void RegisterProgressAudioTypes();

}  // namespace audio
