/*
 * Counts the active children first, since the column's top depends on their number, then places
 * them downwards.
 */
#include "menus/menu_column.h"

namespace menus {

void MenuColumn::Arrange() {
  int shown = 0;
  for (auto* c : gameObject()->children())
    if (c->activeSelf()) ++shown;
  // Three children at spacing 1.2 land at 1.2, 0 and -1.2.
  float y = (shown - 1) * spacing / 2;
  for (auto* c : gameObject()->children()) {
    if (!c->activeSelf()) continue;
    eng::Vec3 p = c->localPosition();
    c->setLocalPosition({0, y, p.z});
    y -= spacing;
  }
}

}  // namespace menus
