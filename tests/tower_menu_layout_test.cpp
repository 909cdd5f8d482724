// The shipped tower menus: the sell button (one tap, no confirmation) lies
// clear of its tower's own tap box, so a tap on the tower to close its menu
// never sells it.
#include <gtest/gtest.h>

#include <string>

#include "test_world.h"
#include "towers/upgrade_menu.h"

TEST(TowerMenuLayout, NoSellButtonCoversItsTower) {
  testing_world::TestWorld t(TD_ASSETS_DIR);
  for (const char* kind : {"Archer", "Barrack", "Cannon", "Mage"}) {
    for (int level = 0; level <= 4; ++level) {
      std::string tower = std::string(kind) + "/" + kind + std::to_string(level);
      std::string menu = std::string("Interface/") + kind + "Interface" + std::to_string(level);
      eng::GameObject* o = t->Instantiate(tower, {});
      eng::GameObject* m = t->Instantiate(menu, {});
      ASSERT_TRUE(o && m) << tower << " / " << menu;
      m->SetParent(o);
      auto* box = o->GetComponent<eng::Collider2D>();
      ASSERT_NE(box, nullptr) << tower;
      int inside = 0;
      for (float x = -1; x <= 1; x += 0.02f)
        for (float y = -1; y <= 2; y += 0.02f) {
          if (!box->OverlapPoint({x, y})) continue;
          ++inside;
          eng::Collider2D* hit = t->physics().OverlapPoint({x, y});
          ASSERT_FALSE(hit && hit->gameObject()->GetComponent<towers::Sell>())
              << menu << ": sell button at " << x << ", " << y << " inside " << tower;
        }
      EXPECT_GT(inside, 0) << tower;
      t->Destroy(o);
      t.Frame();
    }
  }
}
