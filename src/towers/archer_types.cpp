/*
 * Enters the archer tower and the four tower-menu button components in the type registry the
 * loader reads.
 */
#include "towers/archer_types.h"

#include "towers/ability_button.h"
#include "towers/archer.h"
#include "towers/upgrade_menu.h"

namespace towers {

void RegisterArcherTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Archer>();
  r.add<Upgrade>();
  r.add<UpgradeFinal>();
  r.add<UpgradeAbility>();
  r.add<Sell>();
}

}  // namespace towers
