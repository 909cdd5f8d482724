/*
 * Enters the unit behaviours, with the hero's marker and portrait button, in the type registry. A
 * behaviour left out stays unknown to the data loader.
 */
#include "units/units_types.h"

#include "units/barracks.h"
#include "units/golem.h"
#include "units/hero.h"
#include "units/hero_button.h"
#include "units/soldier.h"

namespace units {

void RegisterUnitTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<KnightController>();
  r.add<Barrack>();
  r.add<FlagPos>();
  r.add<Flag>();
  r.add<ZoneClick>();
  r.add<Golem>();
  r.add<Mage_Golem>();
  r.add<Hero>();
  r.add<CLick_to_move>();
  r.add<HeroButton>();
}

}  // namespace units
