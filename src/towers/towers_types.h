// The tower-building behaviours, made known to the data loader.
#pragma once

namespace towers {

void RegisterTowerTypes();

}  // namespace towers
