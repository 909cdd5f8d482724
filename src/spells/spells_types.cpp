/*
 * Adds the five spell behaviours to the shared type registry, which must happen before templates
 * using them are loaded.
 */
#include "spells/spells_types.h"

#include "platform/engine.h"
#include "spells/meteor.h"
#include "spells/power_button.h"
#include "spells/spell_marker.h"

namespace spells {

void RegisterSpellTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Spell_manager>();
  r.add<Set_Viking>();
  r.add<RainPos>();
  r.add<Viking_Spawn>();
  r.add<RainFire>();
}

}  // namespace spells
