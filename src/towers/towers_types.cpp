/*
 * Registers the build spot, the build-menu button and the construction bar with the shared
 * registry.
 */
#include "towers/towers_types.h"

#include "towers/node.h"
#include "towers/slider_run.h"
#include "towers/turret.h"

namespace towers {

void RegisterTowerTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Node>();
  r.add<Turret>();
  r.add<SliderRun>();
}

}  // namespace towers
