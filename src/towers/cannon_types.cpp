#include "towers/cannon_types.h"

#include "towers/cannon.h"

namespace towers {

void RegisterCannonTypes() { eng::TypeRegistry::get().add<Cannon>(); }

}  // namespace towers
