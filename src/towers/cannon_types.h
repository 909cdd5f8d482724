// The artillery tower, made known to the data loader.
#pragma once

namespace towers {

void RegisterCannonTypes();

}  // namespace towers
