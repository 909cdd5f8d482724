// The mage tower and its shots, made known to the data loader.
#pragma once

namespace towers {

void RegisterMageTypes();

}  // namespace towers
