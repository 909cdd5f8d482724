/*
 * Adds the sound components and the battle level loader to the engine's type registry.
 */
#include "audio/audio_types.h"

#include "audio/sound_players.h"
#include "battle/spawn_level.h"

namespace audio {

void RegisterProgressAudioTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Music>();
  r.add<SoundTower>();
  r.add<Sound_Enemy>();
  r.add<EnemyVoice>();
  r.add<battle::SpawnLevel>();
}

}  // namespace audio
