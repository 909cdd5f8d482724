#pragma once

namespace units {
// Makes the soldier, barracks and golem behaviours known to the data loader.
void RegisterUnitTypes();
}  // namespace units
