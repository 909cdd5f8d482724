// The archer tower and the tower-menu buttons, made known to the data loader.
#pragma once

namespace towers {

void RegisterArcherTypes();

}  // namespace towers
