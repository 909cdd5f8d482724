/*
 * Enters the behaviour classes in the engine's type registry under one call, which has to run
 * before data that uses them is loaded.
 */
#include "projectiles/projectiles_types.h"

#include "projectiles/arrow_damage.h"
#include "projectiles/explosion.h"
#include "projectiles/parabol.h"
#include "towers/zone_area.h"

namespace projectiles {

void RegisterProjectileTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Parabol>();
  r.add<Bullet_Arrow>();
  r.add<Arrow_Dame>();
  r.add<Poison_Effect>();
  r.add<Arrow_Poison>();
  r.add<Explosion>();
  r.add<Boom_Explosion>();
  r.add<towers::ZoneArea>();
}

}  // namespace projectiles
