/*
 * Adds nine battle component types to the engine's type registry. battle::SpawnLevel is not among
 * them: RegisterProgressAudioTypes adds it, so a program using both needs both calls.
 */
#include "battle/battle_types.h"

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "battle/game_speed.h"
#include "battle/manager.h"
#include "battle/teleport.h"
#include "battle/wave_preview.h"
#include "battle/wave_spawner.h"

namespace battle {

void RegisterBattleTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Manager>();
  r.add<WaveSpawnManager>();
  r.add<Circle_Spawn>();
  r.add<WavePreview>();
  r.add<GameSpeed>();
  r.add<Wingame>();
  r.add<EnemyController>();
  r.add<FlyController>();
  r.add<TelePortEnemy>();
}

}  // namespace battle
