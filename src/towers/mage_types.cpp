/*
 * Registers eight component types with the shared registry: the tower itself, then the homing and
 * lightning projectile behaviours it and its shots are loaded as.
 */
#include "towers/mage_types.h"

#include "projectiles/homing.h"
#include "projectiles/lightning.h"
#include "towers/mage.h"

namespace towers {

void RegisterMageTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Mage>();
  r.add<projectiles::Gun>();
  r.add<projectiles::Ball>();
  r.add<projectiles::Ball_Effect>();
  r.add<projectiles::Missle>();
  r.add<projectiles::Bullet_Shootgun>();
  r.add<projectiles::Light>();
  r.add<projectiles::Light_Area>();
}

}  // namespace towers
