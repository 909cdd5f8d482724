#pragma once

namespace menus {
// Makes the menu behaviours known to the data loader.
void RegisterMenuTypes();
}  // namespace menus
