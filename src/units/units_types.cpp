#include "units/units_types.h"

#include "units/barracks.h"
#include "units/soldier.h"

namespace units {

void RegisterUnitTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<KnightController>();
  r.add<Barrack>();
  r.add<FlagPos>();
  r.add<Flag>();
  r.add<ZoneClick>();
}

}  // namespace units
