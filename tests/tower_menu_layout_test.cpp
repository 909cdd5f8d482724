// The shipped tower menus: the sell button (one tap, no confirmation) lies
// clear of its tower's own tap box, so a tap on the tower to close its menu
// never sells it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/scenario.h"
#include "platform/engine.h"
#include "test_world.h"
#include "towers/archer.h"
#include "towers/node.h"
#include "towers/tower_common.h"
#include "towers/turret.h"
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

// A menu opened near the view's edge moves, as a whole, into the view and
// off the HUD's plates, on every shape a phone has: level 1's Node3 sits
// just under the top edge.
TEST(TowerMenuLayout, MenusNearTheTopEdgeStayInViewAndOffTheHud) {
  const std::string open =
      "seed 3\n"
      "level 1\n"
      "wait 0.5\n"
      "tap-on Node Node3\n"
      "wait 0.3\n";
  const std::string built = open +
                            "tap-on Turret Archer\n"
                            "tap-on Turret Archer\n"
                            "wait 3.2\n"
                            "tap-on Archer\n"
                            "wait 0.3\n";
  struct Shape {
    int w, h;
    float dpi;
  } shapes[] = {{1024, 768, 0}, {800, 480, 0}, {1280, 720, 0}, {2340, 1080, 400}, {2520, 1080, 0}};
  for (const Shape& s : shapes)
    for (const std::string* script : {&open, &built}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (script == &open ? " build menu" : " tower menu"));
      eng::Display d;
      d.width = s.w;
      d.height = s.h;
      d.dpi = s.dpi;
      int controls = 0;
      auto r = game::RunScenario(
          *script, "menu", "",
          [&](eng::World& world, eng::Assets&) {
            eng::ScreenFrame f = world.screen();
            auto plates = eng::HudPlates(world, f);
            world.ForEachActive([&](eng::GameObject* o) {
              if (!o->GetComponent<towers::Turret>() && !o->GetComponent<towers::Upgrade>() &&
                  !o->GetComponent<towers::Sell>())
                return;
              ++controls;
              auto* c = o->GetComponent<eng::CircleCollider2D>();
              ASSERT_TRUE(c);
              float r = c->radius * o->lossyScale().x * f.ppu;
              eng::Vec2 at = f.WorldToPixel(o->position().xy());
              EXPECT_GE(at.x - r, 0) << o->name;
              EXPECT_GE(at.y - r, 0) << o->name << " above the top edge";
              EXPECT_LE(at.x + r, f.box.w) << o->name;
              EXPECT_LE(at.y + r, f.box.h) << o->name;
              for (const eng::Plate& p : plates)
                EXPECT_FALSE(at.x + r > p.rect.x && at.x - r < p.rect.x + p.rect.w && at.y + r > p.rect.y &&
                             at.y - r < p.rect.y + p.rect.h)
                    << o->name << " under a HUD plate at " << p.rect.x << ", " << p.rect.y;
            });
          },
          d);
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_GE(controls, 2);
    }
}

namespace {

// Level 1's Node8 sits near the bottom-right corner: its archer tower's
// menu, once opened, is moved up to stay in the view.
const std::string kMenuMovedUp =
    "seed 3\n"
    "level 1\n"
    "wait 0.5\n"
    "tap-on Node Node8\n"
    "wait 0.3\n"
    "tap-on Turret Archer\n"
    "tap-on Turret Archer\n"
    "wait 3.2\n"
    "tap 7.89 -3.6\n"
    "wait 0.3\n";

struct Shape {
  int w, h;
  float dpi;
  eng::Display display() const {
    eng::Display d;
    d.width = w;
    d.height = h;
    d.dpi = dpi;
    return d;
  }
};
const Shape kPhoneShapes[] = {{1024, 768, 0}, {800, 480, 0}, {1280, 720, 0}, {2340, 1080, 400}, {2520, 1080, 0}};

// Level 1 with gold to spare: a tower of `kind` on Node4, upgraded
// `upgrades` times, then tapped.
std::string TowerOnNode4(const std::string& kind, int upgrades) {
  std::string script = "seed 7\nlevel 1\nwait 0.5\ngold 5000\ntap-on Node Node4\nwait 0.2\n"
                       "tap-on Turret " + kind + "\ntap-on Turret " + kind + "\nwait 3.5\n";
  for (int i = 0; i < upgrades; ++i) script += "tap 0.39 1.77\nwait 0.3\ntap-on Upgrade\ntap-on Upgrade\nwait 3.5\n";
  return script + "tap 0.39 1.77\nwait 0.3\n";
}

// Plays `script` on that screen; `atEnd` sees the world as it ends.
game::ScenarioResult PlayOn(const Shape& s, const std::string& script, const std::function<void(eng::World&)>& atEnd) {
  return game::RunScenario(script, "menu", "", [&](eng::World& world, eng::Assets&) { atEnd(world); }, s.display());
}

}  // namespace

// A sale leaves the build spot where the tower stood, not where its menu
// was moved to.
TEST(TowerMenuLayout, ASaleFromAMovedMenuLeavesTheSpotWhereTheTowerStood) {
  for (const Shape& s : kPhoneShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    bool spotBack = false;
    auto r = PlayOn(s, kMenuMovedUp + "tap-on Sell\nwait 0.3\n", [&](eng::World& world) {
      for (auto* node : world.FindObjectsOfType<towers::Node>()) {
        eng::Vec3 p = node->gameObject()->position();
        spotBack |= std::fabs(p.x - 7.89f) < 0.01f && std::fabs(p.y + 4.f) < 0.01f;
      }
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.json.find("\"towers\":{}"), std::string::npos) << r.json;
    EXPECT_TRUE(spotBack);
  }
}

// Moved up, the menu brought its sell button onto the tower's tap box (a
// tap there to close the menu sold the tower): it goes on up until they are
// apart, and stays in the view.
TEST(TowerMenuLayout, AMovedMenuKeepsItsSellButtonOffItsTower) {
  for (const Shape& s : kPhoneShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    int sells = 0;
    auto r = PlayOn(s, kMenuMovedUp, [&](eng::World& world) {
      eng::ScreenFrame f = world.screen();
      for (auto* sell : world.FindObjectsOfType<towers::Sell>()) {
        ++sells;
        eng::GameObject* menu = sell->gameObject()->parent();
        eng::GameObject* tower = menu->parent();
        auto* box = tower->GetComponent<eng::BoxCollider2D>();
        ASSERT_TRUE(box);
        eng::Vec3 ts = tower->lossyScale();
        eng::Vec2 c = f.WorldToPixel(tower->position().xy() + box->offset);
        float hw = box->size.x * ts.x * f.ppu / 2, hh = box->size.y * ts.y * f.ppu / 2;
        for (auto* button : menu->children()) {
          auto* circle = button->GetComponent<eng::CircleCollider2D>();
          if (!circle || !button->activeSelf()) continue;
          eng::Vec2 at = f.WorldToPixel(button->position().xy());
          float rad = circle->radius * button->lossyScale().x * f.ppu;
          EXPECT_GE(at.y - rad, 0) << button->name << " above the top edge";
          if (button != sell->gameObject()) continue;
          EXPECT_FALSE(at.x + rad > c.x - hw && at.x - rad < c.x + hw && at.y + rad > c.y - hh &&
                       at.y - rad < c.y + hh)
              << "sell button at " << at.x << ", " << at.y << " over its tower at " << c.x << ", " << c.y;
        }
      }
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(sells, 1);
  }
}

// Only the sell button is kept off the tower: the top archer tower's
// ability buttons (two taps each) may come over it when the menu moves
// down off the top plates, and the menu stays by its tower (it was sent more
// than 3 units away to clear them).
TEST(TowerMenuLayout, AMenuMovedALittleStaysOnItsTower) {
  const std::string script = TowerOnNode4("Archer", 4) + "wait 0.2\n";
  for (const Shape& s : kPhoneShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    int menus = 0;
    auto r = PlayOn(s, script, [&](eng::World& world) {
      for (auto* sell : world.FindObjectsOfType<towers::Sell>()) {
        ++menus;
        eng::GameObject* menu = sell->gameObject()->parent();
        EXPECT_LT((menu->position() - menu->parent()->position()).magnitude(), 1.5f);
      }
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.json.find("\"towers\":{\"Archer\":1}"), std::string::npos) << r.json;
    EXPECT_EQ(menus, 1);
  }
}

// A menu button's label shows above the button, and below it where above
// would run under the HUD's plates or off the view: the upgrade label of a
// tower in the middle of level 1 ran under the top plate at 800x480, and
// the build menu's labels of Node3 under the top edge.
TEST(TowerMenuLayout, ButtonLabelsStayInViewAndOffTheHud) {
  std::string cannon = TowerOnNode4("Cannon", 2) + "tap-on Upgrade\nwait 0.3\n";
  std::string build = "seed 3\nlevel 1\nwait 0.5\ntap-on Node Node3\nwait 0.3\ntap-on Turret Archer\nwait 0.3\n";
  for (const Shape& s : kPhoneShapes)
    for (const std::string* script : {&cannon, &build}) {
      SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + (script == &build ? " build" : " upgrade"));
      bool shown = false;
      auto r = PlayOn(s, *script, [&](eng::World& world) {
        eng::ScreenFrame f = world.screen();
        eng::Canvas* labels = towers::TowerLabel(nullptr);
        ASSERT_TRUE(labels);
        shown = labels->isActiveAndEnabled();
        eng::PixelRect at = eng::WidgetBounds(labels->gameObject(), f);
        ASSERT_GT(at.w, 0);
        EXPECT_GE(at.x, 0);
        EXPECT_GE(at.y, 0) << "above the top edge";
        EXPECT_LE(at.x + at.w, f.box.w);
        EXPECT_LE(at.y + at.h, f.box.h);
        for (const eng::Plate& p : eng::HudPlates(world, f))
          EXPECT_LT(eng::OverlapArea(at, p.rect), 1) << "under a HUD plate at " << p.rect.x << ", " << p.rect.y;
      });
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_TRUE(shown);
    }
}

// The info panel stands in the bottom-right corner, where level 1's Node8
// is: shown for a tower there it slides left along the bottom edge, off the
// tower it describes, and keeps clear of the rest of the HUD.
TEST(TowerMenuLayout, TheInfoPanelSlidesOffTheTowerItDescribes) {
  for (const Shape& s : kPhoneShapes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    int pages = 0;
    auto r = PlayOn(s, kMenuMovedUp, [&](eng::World& world) {
      eng::ScreenFrame f = world.screen();
      eng::GameObject* info = world.Find("Canvas_Info");
      ASSERT_TRUE(info);
      auto* tower = world.FindObjectsOfType<towers::Archer>().at(0)->gameObject();
      auto* box = tower->GetComponent<eng::BoxCollider2D>();
      eng::Vec2 c = f.WorldToPixel(tower->position().xy() + box->offset);
      eng::PixelRect own{c.x - box->size.x * f.ppu / 2, c.y - box->size.y * f.ppu / 2, box->size.x * f.ppu,
                         box->size.y * f.ppu};
      for (eng::GameObject* page : info->children()) {
        if (!page->activeSelf()) continue;
        ++pages;
        auto* plate = page->GetComponent<eng::Image>();
        eng::Canvas* cv = plate->canvas();
        eng::PlacedWidget placed = eng::PlaceWidget(*plate, *cv, eng::CanvasScale(*cv, f), f);
        eng::PixelRect at{placed.centre.x - placed.w / 2, placed.centre.y - placed.h / 2, placed.w, placed.h};
        EXPECT_LT(eng::OverlapArea(at, own), 1) << "over its tower";
        info->GetComponent<eng::Canvas>()->setEnabled(false);
        for (const eng::Plate& p : eng::HudPlates(world, f))
          EXPECT_LT(eng::OverlapArea(at, p.rect), 1) << "over the HUD at " << p.rect.x << ", " << p.rect.y;
        info->GetComponent<eng::Canvas>()->setEnabled(true);
        EXPECT_GE(at.x, 0);
      }
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(pages, 1);
  }
}
