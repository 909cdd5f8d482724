/*
 * Enters both towers of the artillery line, Cannon and Lighting, in the type registry.
 */
#include "towers/cannon_types.h"

#include "towers/cannon.h"
#include "towers/lighting.h"

namespace towers {

void RegisterCannonTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Cannon>();
  r.add<Lighting>();
}

}  // namespace towers
