/*
 * Prepares the type registry and the starting level before play. RegisterGameTypes adds some
 * behaviours one by one to the shared eng::TypeRegistry and leaves the rest to the register
 * functions of the modules; ApplyLaunchOptions writes the chosen level into the static
 * battle::SpawnLevel::level, which ReadBattleStatus later reports.
 */
#include "game/game_types.h"

#include "audio/audio_types.h"
#include "audio/music_cue.h"
#include "audio/sound_switches.h"
#include "battle/battle_types.h"
#include "battle/spawn_level.h"
#include "game/demo.h"
#include "game/session.h"
#include "game/template_paths.h"
#include "menus/menus_types.h"
#include "presentation/camera.h"
#include "presentation/debug_behaviours.h"
#include "presentation/decor.h"
#include "presentation/feedback.h"
#include "projectiles/projectiles_types.h"
#include "projectiles/timed_effects.h"
#include "towers/archer_types.h"
#include "towers/mage_types.h"
#include "towers/cannon_types.h"
#include "towers/towers_types.h"
#include "spells/spells_types.h"
#include "units/units_types.h"

namespace game {

void RegisterGameTypes() {
  auto& r = eng::TypeRegistry::get();
  // A behaviour missing both here and from the module functions below would be unknown to the data
  // loader, so a new one needs a line in one of them.
  r.add<DemoMover>();
  r.add<DemoZone>();
  r.add<DemoPause>();
  r.add<projectiles::DestroyPartical>();
  r.add<projectiles::Disactive>();
  r.add<presentation::StarMove>();
  r.add<presentation::ShowDialog>();
  r.add<presentation::Test>();
  r.add<presentation::Tesss>();
  r.add<audio::MusicCue>();
  r.add<audio::MusicManager>();
  r.add<audio::SoundManager>();
  r.add<audio::MusicManager2>();
  r.add<audio::SoundManager2>();
  r.add<audio::Rung>();
  presentation::RegisterCameraTypes();
  presentation::RegisterFeedbackTypes();
  audio::RegisterProgressAudioTypes();
  battle::RegisterBattleTypes();
  projectiles::RegisterProjectileTypes();
  towers::RegisterTowerTypes();
  towers::RegisterArcherTypes();
  units::RegisterUnitTypes();
  spells::RegisterSpellTypes();
  towers::RegisterMageTypes();
  towers::RegisterCannonTypes();
  menus::RegisterMenuTypes();
  paths::RegisterTemplatePaths();
}

// Zero and negative levels both count as no choice, and become 1.
void ApplyLaunchOptions(const SessionOptions& opts) {
  // A new game starts from level 1 unless told otherwise, as the program does.
  battle::SpawnLevel::level = opts.level > 0 ? opts.level : 1;
}

}  // namespace game
