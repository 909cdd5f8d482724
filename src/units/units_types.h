#pragma once

namespace units {
// Makes the soldier and barracks behaviours known to the data loader.
void RegisterUnitTypes();
}  // namespace units
