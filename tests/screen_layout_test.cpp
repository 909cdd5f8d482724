// The view at any window shape, and the size rule for every control the
// game ships: thumb-sized buttons and readable text on the smallest phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "game/session.h"
#include "game/scenario.h"
#include "platform/engine.h"
#include "presentation/camera.h"
#include "session_fixture.h"
#include "test_world.h"
#include "towers/node.h"

namespace {

using eng::Display;
using eng::ScreenFrame;
using eng::Vec2;

Display Screen(int w, int h, float dpi = 0) {
  Display d;
  d.width = w;
  d.height = h;
  d.dpi = dpi;
  return d;
}

TEST(ScreenFrame, FillsLandscapeFrom4by3To21by9AndBarsBeyond) {
  struct Case {
    int w, h;
    float boxW, boxH, aspect;
    bool portrait;
  } cases[] = {
      {800, 480, 800, 480, 800 / 480.f, false},      // 5:3, all of it
      {2340, 1080, 2340, 1080, 2340 / 1080.f, false},  // 19.5:9
      {1024, 768, 1024, 768, 4 / 3.f, false},
      {3000, 1000, 2333, 1000, 2333 / 1000.f, false},  // wider than 21:9: bars at the sides
      {1000, 1000, 1000, 750, 4 / 3.f, false},         // squarer than 4:3: bars above and below
      {480, 800, 480, 360, 4 / 3.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ScreenFrame f = eng::MakeScreenFrame(Screen(c.w, c.h), 5, {});
    EXPECT_NEAR(f.box.w, c.boxW, 1);
    EXPECT_NEAR(f.box.h, c.boxH, 1);
    EXPECT_NEAR(f.aspect, c.aspect, 1e-3);
    EXPECT_NEAR(f.box.x, (c.w - c.boxW) / 2, 1);
    EXPECT_NEAR(f.ppu, c.boxH / 10, 0.1);
    EXPECT_EQ(f.portrait, c.portrait);
  }
  // 7 mm at the display's density, never below 44 px; 160 dpi when unknown.
  EXPECT_NEAR(eng::MakeScreenFrame(Screen(800, 480), 5, {}).minTapPixels(), 44.1f, 0.1f);
  EXPECT_NEAR(eng::MakeScreenFrame(Screen(2340, 1080, 400), 5, {}).minTapPixels(), 110.2f, 0.1f);
  EXPECT_EQ(eng::MakeScreenFrame(Screen(800, 480, 96), 5, {}).minTapPixels(), 44.f);
}

// A screen canvas with a top-left and a top-right button, a centred panel
// button and a world-following label.
class Anchoring : public ::testing::Test {
 protected:
  void SetUp() override {
    cam_ = t_.EnsureCamera();
    auto* root = t_->CreateObject("UI");
    canvas_ = root->AddComponent<eng::Canvas>();
    canvas_->screenSpace = true;
    corner_ = AddButton("Corner", {-8.3f, 4.4f}, 0.6f);
    right_ = AddButton("Right", {8.3f, 4.4f}, 0.6f);
    panel_ = AddButton("Panel", {0, 0}, 0.8f);
    auto* follow = t_->CreateObject("Popup", root);
    follow->AddComponent<eng::Anchor>()->to = "world";
    follow->setPosition({2, 1, 0});
    popup_ = follow->AddComponent<eng::Text>();
  }
  eng::Button* AddButton(const char* name, Vec2 at, float side) {
    auto* o = t_->CreateObject(name, canvas_->gameObject());
    o->setPosition({at.x, at.y, 0});
    auto* b = o->AddComponent<eng::Button>();
    b->size = {side, side};
    return b;
  }
  eng::PlacedWidget Place(const eng::Widget& w) {
    ScreenFrame f = t_->screen();
    return eng::PlaceWidget(w, *canvas_, eng::CanvasScale(*canvas_, f), f);
  }
  testing_world::TestWorld t_;
  eng::Camera* cam_ = nullptr;
  eng::Canvas* canvas_ = nullptr;
  eng::Button *corner_ = nullptr, *right_ = nullptr, *panel_ = nullptr;
  eng::Text* popup_ = nullptr;
};

TEST_F(Anchoring, CornersKeepTheirDistanceFromTheSafeEdgesAtEveryShape) {
  for (Display d : {Screen(800, 480), Screen(1280, 720), Screen(2340, 1080, 400), Screen(1024, 768)}) {
    d.safe = {90, 0, d.width - 90.f, float(d.height)};  // a notch on the left
    t_->SetDisplay(d);
    ScreenFrame f = t_->screen();
    SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height));
    float k = eng::CanvasScale(*canvas_, f);
    EXPECT_NEAR(Place(*corner_).w, f.minTapPixels() > 0.6f * f.ppu ? f.minTapPixels() : 0.6f * f.ppu, 0.5f);
    EXPECT_NEAR(Place(*corner_).centre.x, 90 + (8.889f - 8.3f) * f.ppu * k, 0.5f);
    EXPECT_NEAR(Place(*corner_).centre.y, (5 - 4.4f) * f.ppu * k, 0.5f);
    EXPECT_NEAR(Place(*right_).centre.x, f.box.w - (8.889f - 8.3f) * f.ppu * k, 0.5f);
    EXPECT_NEAR(Place(*panel_).centre.x, 90 + (f.box.w - 90) / 2, 0.5f);
    // The main camera shows more or less of the world sideways.
    EXPECT_NEAR(cam_->aspect, f.box.w / f.box.h, 1e-3);
  }
}

TEST_F(Anchoring, WorldAnchoredWidgetsFollowTheCameraAndPressesHitWhatIsDrawn) {
  t_->SetDisplay(Screen(800, 480));
  cam_->gameObject()->setPosition({1, 0, -10});
  ScreenFrame f = t_->screen();
  EXPECT_NEAR(Place(*popup_).centre.x, 400 + 1 * 48, 0.5f);
  EXPECT_NEAR(Place(*popup_).centre.y, 240 - 1 * 48, 0.5f);
  // The enlarged corner button is hit where it is drawn, not where its
  // reference position would be.
  eng::PlacedWidget at = Place(*corner_);
  EXPECT_EQ(t_->ButtonAt(f.PixelToView({at.centre.x + at.w * 0.45f, at.centre.y})), corner_);
  EXPECT_EQ(t_->ButtonAt(f.PixelToView({at.centre.x + at.w * 0.55f, at.centre.y})), nullptr);
}

// ---- every control the game ships, at the smallest screen

constexpr int kSmallW = 800, kSmallH = 480;
constexpr float kMinTextPixels = 12;

class Report {
 public:
  void Fail(const std::string& where, const std::string& what) { out_ << "\n  " << where << ": " << what; }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

std::string PathOf(const eng::GameObject* o) {
  std::string p = o->name;
  for (o = o->parent(); o; o = o->parent()) p = o->name + "/" + p;
  return p;
}

float TapExtent(const eng::GameObject* o, float ppu) {
  eng::Vec3 s = o->lossyScale();
  float scale = std::min(std::fabs(s.x), std::fabs(s.y));
  float side = 1e9f;
  for (auto* c : o->GetComponents<eng::CircleCollider2D>()) side = std::min(side, 2 * c->radius * scale);
  for (auto* b : o->GetComponents<eng::BoxCollider2D>())
    side = std::min(side, std::min(std::fabs(b->size.x * s.x), std::fabs(b->size.y * s.y)));
  return side * ppu;
}

bool TakesTaps(const eng::GameObject* o) {
  for (auto& c : o->components())
    if (c->type().takesTaps) return true;
  return false;
}

// Buttons, tappable objects and texts under `root`, shown or not.
void CheckControls(eng::World& world, eng::GameObject* root, const std::string& where, Report& r) {
  ScreenFrame f = world.screen();
  float tap = f.minTapPixels();
  eng::PixelRect safe = f.safeArea();
  std::function<void(eng::GameObject*)> visit = [&](eng::GameObject* o) {
    for (auto* w : o->GetComponents<eng::Widget>()) {
      eng::Canvas* cv = w->canvas();
      if (!cv) continue;
      float k = eng::CanvasScale(*cv, f);
      eng::PlacedWidget p = eng::PlaceWidget(*w, *cv, k, f);
      // A button without a handler only blocks presses behind a panel.
      if (auto* b = dynamic_cast<eng::Button*>(w); b && !b->handler.empty()) {
        if (std::min(p.w, p.h) + 0.01f < tap)
          r.Fail(where, "button " + PathOf(o) + " is " + std::to_string(int(p.w)) + "x" + std::to_string(int(p.h)) +
                            " px, under " + std::to_string(int(tap)));
        bool inside = p.centre.x - p.w / 2 >= safe.x - 0.5f && p.centre.x + p.w / 2 <= safe.x + safe.w + 0.5f &&
                      p.centre.y - p.h / 2 >= safe.y - 0.5f && p.centre.y + p.h / 2 <= safe.y + safe.h + 0.5f;
        if (cv->screenSpace && !inside) r.Fail(where, "button " + PathOf(o) + " leaves the safe area");
      }
      if (auto* t = dynamic_cast<eng::Text*>(w)) {
        float px = t->fontSize * std::fabs(o->lossyScale().y) * k * f.ppu;
        if (px + 0.01f < kMinTextPixels)
          r.Fail(where, "text " + PathOf(o) + " is " + std::to_string(px) + " px tall");
      }
    }
    if (TakesTaps(o)) {
      float side = TapExtent(o, f.ppu);
      if (side < 1e8f && side + 0.01f < tap)
        r.Fail(where, "tap target " + PathOf(o) + " is " + std::to_string(int(side)) + " px");
    }
    for (auto* ch : o->children()) visit(ch);
  };
  visit(root);
}

// The game started as main() does, by default on an 800 x 480 screen of
// unknown density, three frames in.
std::unique_ptr<testing_world::PlayedSession> Start(int scene, int level, Display d = Screen(kSmallW, kSmallH),
                                                    const std::map<std::string, int>& saved = {}) {
  auto s = std::make_unique<testing_world::PlayedSession>(level, d.width, d.height, scene, d.dpi, saved);
  s->Frames(1);
  return s;
}

TEST(SmallScreen, EveryButtonTapTargetAndTextInEverySceneMeetsTheSizeRule) {
  Report r;
  eng::Assets assets(TD_ASSETS_DIR);
  int battle = assets.sceneIndex("Battle");
  // The smallest screen, and a common phone at its own density (where 7 mm
  // is 110 px, more than the 44 px floor).
  for (Display d : {Screen(kSmallW, kSmallH), Screen(2340, 1080, 400)})
  for (int scene = 0; scene < assets.sceneCount(); ++scene) {
    for (int level = 1; scene == battle ? assets.TemplateExists("Level/Level" + std::to_string(level)) : level == 1;
         ++level) {
      auto s = Start(scene == battle ? -1 : scene, scene == battle ? level : 0, d);
      std::string where = std::to_string(d.width) + "x" + std::to_string(d.height) + " scene " +
                          assets.sceneName(scene) + (scene == battle ? " level " + std::to_string(level) : "");
      for (auto* root : std::vector<eng::GameObject*>(s->world().roots())) CheckControls(s->world(), root, where, r);
    }
  }
  EXPECT_EQ(r.str(), "");
}

// Menus, towers and markers the battle makes while it runs, each copied
// into a running battle.
TEST(SmallScreen, EveryTemplateWithControlsMeetsTheSizeRule) {
  Report r;
  for (Display d : {Screen(kSmallW, kSmallH), Screen(2340, 1080, 400)}) {
    auto s = Start(-1, 1, d);
    eng::World& world = s->world();
    std::string dir = std::string(TD_ASSETS_DIR) + "/templates/";
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (e.path().extension() != ".json") continue;
      std::string path = e.path().lexically_relative(dir).replace_extension().string();
      if (path.rfind("Level/", 0) == 0) continue;  // whole levels: covered scene by scene
      eng::GameObject* o = world.Instantiate(path, {0, 0, 0});
      ASSERT_TRUE(o) << path;
      s->Frames(1);
      if (world.IsAlive(o->key())) {
        CheckControls(world, o, std::to_string(d.width) + "x" + std::to_string(d.height) + " " + path, r);
        world.Destroy(o);
      }
      s->Frames(1);
    }
  }
  EXPECT_EQ(r.str(), "");
}

}  // namespace

// ---- the battle's info panel against the corner controls

struct Box {
  float x0, y0, x1, y1;
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box BoxOf(const eng::PlacedWidget& p) {
  return {p.centre.x - p.w / 2, p.centre.y - p.h / 2, p.centre.x + p.w / 2, p.centre.y + p.h / 2};
}

// Everything a page draws, shown or not, as one box.
Box PageBox(eng::GameObject* page, const ScreenFrame& f) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  std::function<void(eng::GameObject*)> visit = [&](eng::GameObject* o) {
    for (auto* w : o->GetComponents<eng::Widget>()) {
      Box p = BoxOf(eng::PlaceWidget(*w, *w->canvas(), eng::CanvasScale(*w->canvas(), f), f));
      b = {std::min(b.x0, p.x0), std::min(b.y0, p.y0), std::max(b.x1, p.x1), std::max(b.y1, p.y1)};
    }
    for (auto* ch : o->children()) visit(ch);
  };
  visit(page);
  return b;
}

// A tower's or hero's info page stays open while the player fights on: at
// every shape and density it must leave the hero's portrait, the powers and
// the other HUD buttons in sight, and stay on the screen.
TEST(BattleHud, InfoPagesLeaveEveryHudButtonInSightAtEveryShape) {
  Report r;
  for (Display d : {Screen(1024, 768), Screen(2048, 1536, 264), Screen(800, 480), Screen(1280, 720),
                    Screen(2340, 1080, 400), Screen(2520, 1080)}) {
    std::string where = std::to_string(d.width) + "x" + std::to_string(d.height) + "@" + std::to_string(int(d.dpi));
    auto s = Start(-1, 1, d, {{"Hero1", 1}});
    ScreenFrame f = s->world().screen();
    eng::GameObject* ui = s->world().Find("UI");
    eng::GameObject* info = s->world().Find("Canvas_Info");
    ASSERT_TRUE(ui && info);
    std::vector<std::pair<std::string, Box>> buttons;
    std::function<void(eng::GameObject*)> visit = [&](eng::GameObject* o) {
      for (auto* b : o->GetComponents<eng::Button>())
        if (!b->handler.empty() && o->activeInHierarchy())
          buttons.push_back({PathOf(o), BoxOf(eng::PlaceWidget(*b, *b->canvas(), eng::CanvasScale(*b->canvas(), f), f))});
      for (auto* ch : o->children()) visit(ch);
    };
    visit(ui);
    ASSERT_GE(buttons.size(), 5u) << where;  // portrait, two powers, options, pause
    for (auto* page : info->children()) {
      Box p = PageBox(page, f);
      if (p.x0 < -0.5f || p.y0 < -0.5f || p.x1 > f.box.w + 0.5f || p.y1 > f.box.h + 0.5f)
        r.Fail(where, "page " + page->name + " leaves the screen");
      for (auto& [name, b] : buttons)
        if (p.overlaps(b)) r.Fail(where, "page " + page->name + " covers " + name);
    }
  }
  EXPECT_EQ(r.str(), "");
}

// ---- the main menu, the map and a battle, with each of their panels open

bool IsBlocker(const eng::GameObject* o) {
  auto* a = o->GetComponent<eng::Anchor>();
  return a && a->to == "fill";
}

// Buttons and other widgets under `o`, shown, with their drawn boxes.
void ShownWidgets(eng::GameObject* o, const ScreenFrame& f, std::vector<std::pair<std::string, Box>>& buttons,
                  std::vector<std::pair<std::string, Box>>& widgets) {
  if (!o->activeInHierarchy() || IsBlocker(o)) return;
  for (auto* w : o->GetComponents<eng::Widget>()) {
    eng::Canvas* cv = w->canvas();
    if (!cv || !cv->screenSpace || !cv->enabled()) continue;
    Box b = BoxOf(eng::PlaceWidget(*w, *cv, eng::CanvasScale(*cv, f), f));
    auto* button = dynamic_cast<eng::Button*>(w);
    (button && !button->handler.empty() ? buttons : widgets).push_back({PathOf(o), b});
  }
  for (auto* ch : o->children()) ShownWidgets(ch, f, buttons, widgets);
}

// A panel: a direct child of a screen canvas that is modal or carries a
// full-view blocker, so nothing beneath it can be tapped while it is open.
std::vector<eng::GameObject*> PanelsOf(eng::World& world) {
  std::vector<eng::GameObject*> panels;
  for (auto* cv : world.FindObjectsOfType<eng::Canvas>())
    if (cv->screenSpace)
      for (auto* ch : cv->gameObject()->children()) {
        bool blocks = ch->GetComponent<eng::Modal>() != nullptr;
        for (auto* grand : ch->children()) blocks = blocks || IsBlocker(grand);
        if (blocks) panels.push_back(ch);
      }
  return panels;
}

// Whatever is open, every button the player can tap is on the screen and
// clear of every other, and an open panel is whole on the screen.
TEST(Scenes, ButtonsInSightApartAndPanelsWholeAtEveryShape) {
  Report r;
  eng::Assets assets(TD_ASSETS_DIR);
  for (const char* name : {"Menu", "Map", "Battle"}) {
    for (Display d : {Screen(1024, 768), Screen(2048, 1536, 264), Screen(800, 480), Screen(1280, 720),
                      Screen(2340, 1080, 400), Screen(2520, 1080)}) {
      bool battle = std::string(name) == "Battle";
      auto s = Start(battle ? -1 : assets.sceneIndex(name), battle ? 1 : 0, d, {{"Hero1", 1}});
      ScreenFrame f = s->world().screen();
      std::vector<eng::GameObject*> panels = PanelsOf(s->world());
      ASSERT_FALSE(panels.empty()) << name;
      for (size_t k = 0; k <= panels.size(); ++k) {
        eng::GameObject* open = k < panels.size() ? panels[k] : nullptr;
        if (open) open->SetActive(true);
        s->Frames(1);
        std::string where = std::string(name) + " " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                            (open ? " with " + open->name : "");
        std::vector<std::pair<std::string, Box>> buttons, widgets;
        if (open)
          ShownWidgets(open, f, buttons, widgets);
        else
          for (auto* root : std::vector<eng::GameObject*>(s->world().roots())) ShownWidgets(root, f, buttons, widgets);
        auto inside = [&](const Box& b) {
          return b.x0 >= -0.5f && b.y0 >= -0.5f && b.x1 <= f.box.w + 0.5f && b.y1 <= f.box.h + 0.5f;
        };
        for (size_t i = 0; i < buttons.size(); ++i) {
          if (!inside(buttons[i].second)) r.Fail(where, buttons[i].first + " leaves the screen");
          for (size_t j = i + 1; j < buttons.size(); ++j)
            if (buttons[i].second.overlaps(buttons[j].second))
              r.Fail(where, buttons[i].first + " overlaps " + buttons[j].first);
        }
        if (open)
          for (auto& [path, b] : widgets)
            if (!inside(b)) r.Fail(where, path + " leaves the screen");
        // With no panel open, the menus' groups on the screen (a title, a
        // counter, a column of buttons) keep apart; backdrops the size of the
        // screen do not count. The battle lays its counters over their plate.
        if (!open && std::string(name) != "Battle") {
          std::vector<std::pair<std::string, Box>> groups;
          for (auto* cv : s->world().FindObjectsOfType<eng::Canvas>())
            if (cv->screenSpace && cv->enabled())
              for (auto* root : cv->gameObject()->children()) {
                std::vector<std::pair<std::string, Box>> mine;
                ShownWidgets(root, f, mine, mine);
                if (mine.empty()) continue;
                Box u = mine[0].second;
                for (auto& [path, b] : mine)
                  u = {std::min(u.x0, b.x0), std::min(u.y0, b.y0), std::max(u.x1, b.x1), std::max(u.y1, b.y1)};
                if ((u.x1 - u.x0) * (u.y1 - u.y0) < f.box.w * f.box.h / 2) groups.push_back({PathOf(root), u});
              }
          for (size_t i = 0; i < groups.size(); ++i)
            for (size_t j = i + 1; j < groups.size(); ++j)
              if (groups[i].second.overlaps(groups[j].second))
                r.Fail(where, groups[i].first + " overlaps " + groups[j].first);
        }
        if (open) open->SetActive(false);
        s->Frames(1);
      }
    }
  }
  EXPECT_EQ(r.str(), "");
}

// The wooden plate at the top carries the gold, lives and wave counters: on
// every shape they lie on it, and the wave counter has room for "Wave 10/10".
TEST(BattleHud, TheTopPlateHoldsTheCounters) {
  Report r;
  for (Display d : {Screen(800, 480), Screen(1280, 720), Screen(2340, 1080, 400), Screen(1024, 768)}) {
    std::string where = std::to_string(d.width) + "x" + std::to_string(d.height);
    auto s = Start(-1, 1, d);
    ScreenFrame f = s->world().screen();
    eng::GameObject* ui = s->world().Find("UI");
    ASSERT_TRUE(ui);
    auto box = [&](const char* name) {
      eng::GameObject* o = ui->FindChild(name);
      EXPECT_TRUE(o) << name;
      auto* w = o ? o->GetComponent<eng::Widget>() : nullptr;
      return w ? BoxOf(eng::PlaceWidget(*w, *w->canvas(), eng::CanvasScale(*w->canvas(), f), f)) : Box{};
    };
    auto on = [&](const Box& plate, const Box& b) {
      return b.x0 >= plate.x0 - 0.5f && b.x1 <= plate.x1 + 0.5f && b.y0 >= plate.y0 - 0.5f && b.y1 <= plate.y1 + 0.5f;
    };
    Box counters = box("HudPlate");
    for (const char* name : {"GoldIcon", "MoneyText", "HeartIcon", "LifeText", "SkullIcon", "WaveText"})
      if (!on(counters, box(name))) r.Fail(where, std::string(name) + " is off the counters' plate");
    eng::GameObject* wave = ui->FindChild("WaveText");
    auto* text = wave ? wave->GetComponent<eng::Text>() : nullptr;
    ASSERT_TRUE(text);
    // DejaVu Sans Bold: "Wave 10/10" is 6.6 em, an em 1/1.164 of the line.
    EXPECT_GE(text->size.x, 6.6f * text->fontSize / 1.164f) << "room for a two-digit wave count";
    EXPECT_EQ(text->align, "left");
  }
  EXPECT_EQ(r.str(), "");
}

// The end and options panels pop in from a fraction of their size: while
// they grow, the rest of the battle's interface keeps its size.
TEST(BattleHud, APanelPoppingInLeavesTheInterfaceItsSize) {
  Report r;
  for (Display d : {Screen(800, 480), Screen(1280, 720), Screen(2340, 1080, 400)}) {
    auto s = Start(-1, 1, d);
    s->Frames(2);
    ScreenFrame f = s->world().screen();
    eng::GameObject* ui = s->world().Find("UI");
    ASSERT_TRUE(ui);
    auto* cv = ui->GetComponent<eng::Canvas>();
    ASSERT_TRUE(cv);
    float rest = eng::CanvasScale(*cv, f);
    for (const char* name : {"PanelWin", "PanelOver", "PanelOption"}) {
      eng::GameObject* panel = ui->FindChild(name);
      ASSERT_TRUE(panel) << name;
      eng::Vec3 was = panel->localScale();
      panel->SetActive(true);
      panel->setLocalScale({0.3f, 0.3f, 1});
      float popping = eng::CanvasScale(*cv, f);
      if (std::fabs(popping - rest) > 1e-4f * rest)
        r.Fail(std::to_string(d.width) + "x" + std::to_string(d.height),
               std::string(name) + " at a third of its size scales the interface from " + std::to_string(rest) +
                   " to " + std::to_string(popping));
      panel->setLocalScale(was);
      panel->SetActive(false);
    }
  }
  EXPECT_EQ(r.str(), "");
}

// From 4:3 to 21:9 the ground reaches every edge of the view: the menu, the
// map and every level's battle show land, never the void beyond it.
TEST(Scenes, TheGroundFillsTheViewAtEveryShape) {
  Report r;
  eng::Assets assets(TD_ASSETS_DIR);
  struct Where {
    int scene, level;
  };
  std::vector<Where> starts;
  for (const char* name : {"Menu", "Map"}) starts.push_back({assets.sceneIndex(name), 0});
  for (int level = 1; assets.TemplateExists("Level/Level" + std::to_string(level)); ++level)
    starts.push_back({-1, level});
  for (Where o : starts) {
    for (Display d : {Screen(1024, 768), Screen(2520, 1080)}) {
      auto s = Start(o.scene, o.level, d);
      eng::Camera* cam = s->world().mainCamera();
      ASSERT_NE(cam, nullptr);
      Vec2 c = cam->gameObject()->position().xy();
      float hw = cam->halfWidth(), hh = cam->orthographicSize;
      std::vector<std::pair<Vec2, Vec2>> grounds;  // lower-left, upper-right
      s->world().ForEachActive([&](eng::GameObject* g) {
        auto* sr = g->GetComponent<eng::SpriteRenderer>();
        if (!sr || !sr->shown || sr->sortingOrder > -100) return;
        eng::Vec3 p = g->position(), k = g->lossyScale();
        float w = sr->size.x * std::abs(k.x), h = sr->size.y * std::abs(k.y);
        grounds.push_back({{p.x - w / 2, p.y - h / 2}, {p.x + w / 2, p.y + h / 2}});
      });
      std::string where = (o.level ? "level " + std::to_string(o.level) : "scene " + std::to_string(o.scene)) +
                          " at " + std::to_string(d.width) + "x" + std::to_string(d.height);
      int bare = 0;
      for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 10; ++j) {
          Vec2 q{c.x - hw + 2 * hw * i / 20, c.y - hh + 2 * hh * j / 10};
          bool covered = false;
          for (auto& [lo, hi] : grounds)
            covered = covered || (q.x >= lo.x - 0.01f && q.x <= hi.x + 0.01f && q.y >= lo.y - 0.01f && q.y <= hi.y + 0.01f);
          bare += !covered;
        }
      if (bare) r.Fail(where, std::to_string(bare) + " of 231 points of the view show no ground");
    }
  }
  EXPECT_EQ(r.str(), "");
}

// Every page of the tower and hero info panel keeps its words, at their
// longest, on the plate (clear of the rivets at its ends) and apart from
// each other. Widths in em of DejaVu Sans (Bold), measured once.
TEST(BattleHud, TheInfoPagesKeepTheirLongestWordsOnThePlateAndApart) {
  const std::map<std::string, float> boldEm = {
      {"Very Slow", 5.58f}, {"Extreme", 4.70f}, {"Average", 4.63f}, {"Medium", 4.49f},   {"Blades 3, Health 3", 10.32f},
      {"Archer Tower", 7.42f}, {"Mage Tower", 6.74f}, {"Artillery", 4.60f}, {"Barracks", 4.95f},
      {"Sir Roderick", 6.87f}, {"Wren the Archer", 9.28f}, {"1000", 2.79f}, {"10", 1.39f}};
  const std::map<std::string, float> regularEm = {{"Damage", 4.22f}, {"Speed", 3.14f},  {"Range", 3.17f},
                                                  {"Health", 3.29f}, {"Armor", 3.08f},  {"Respawn", 4.49f}};
  // The longest value each column can show.
  const std::map<std::string, std::string> longest = {{"Damage", "1000"}, {"Speed", "Very Slow"}, {"Range", "Extreme"},
                                                      {"Health", "1000"}, {"Armor", "Medium"},    {"Respawn", "10"}};
  constexpr float kLine = 1.164f;   // line height in em
  constexpr float kRivets = 2.8f;  // words stay within this of the plate's middle
  testing_world::TestWorld t(TD_ASSETS_DIR);
  eng::GameObject* info = t->Instantiate("Info/Canvas_Info", {});
  ASSERT_TRUE(info);
  Report r;
  for (eng::GameObject* page : info->children()) {
    struct Word {
      std::string what;
      float x0, x1, y0, y1;
    };
    std::vector<Word> words;
    std::function<void(eng::GameObject*)> visit = [&](eng::GameObject* o) {
      if (auto* text = o->GetComponent<eng::Text>()) {
        std::string shown = text->text;
        float em = 0;
        if (o->name == "Value") shown = longest.at(o->parent()->name);
        if (o->name == "Abilities") shown = "Blades 3, Health 3";
        auto& widths = text->bold ? boldEm : regularEm;
        if (widths.count(shown)) em = widths.at(shown);
        EXPECT_GT(em, 0) << "no width for '" << shown << "'";
        float w = em * text->fontSize / kLine, h = text->fontSize;
        float x = o->position().x - page->position().x, y = o->position().y - page->position().y;
        float left = text->align == "left" ? x - text->size.x / 2 : text->align == "right" ? x + text->size.x / 2 - w : x - w / 2;
        words.push_back({page->name + " " + o->parent()->name + "/" + o->name + " '" + shown + "'", left, left + w, y - h / 2,
                         y + h / 2});
      }
      for (auto* c : o->children()) visit(c);
    };
    visit(page);
    for (size_t i = 0; i < words.size(); ++i) {
      const Word& a = words[i];
      if (a.x0 < -kRivets || a.x1 > kRivets) r.Fail("", a.what + " runs past the plate's end");
      for (size_t j = i + 1; j < words.size(); ++j) {
        const Word& b = words[j];
        if (a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1) r.Fail("", a.what + " over " + b.what);
      }
    }
  }
  EXPECT_EQ(r.str(), "");
}

// Where a build spot's tap box is drawn.
eng::PixelRect SpotRect(towers::Node* node, const ScreenFrame& f) {
  auto* box = node->gameObject()->GetComponent<eng::BoxCollider2D>();
  Vec2 at = f.WorldToPixel(node->gameObject()->position().xy());
  return {at.x - box->size.x * f.ppu / 2, at.y - box->size.y * f.ppu / 2, box->size.x * f.ppu, box->size.y * f.ppu};
}

// Pixels of `a` under one plate or more.
float AreaUnderPlates(const eng::PixelRect& a, const std::vector<eng::Plate>& plates) {
  std::vector<eng::PixelRect> under;
  std::vector<float> xs, ys;
  for (const eng::Plate& p : plates) {
    float x0 = std::max(a.x, p.rect.x), x1 = std::min(a.x + a.w, p.rect.x + p.rect.w);
    float y0 = std::max(a.y, p.rect.y), y1 = std::min(a.y + a.h, p.rect.y + p.rect.h);
    if (x1 <= x0 || y1 <= y0) continue;
    under.push_back({x0, y0, x1 - x0, y1 - y0});
    xs.insert(xs.end(), {x0, x1});
    ys.insert(ys.end(), {y0, y1});
  }
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  float area = 0;
  for (size_t i = 1; i < xs.size(); ++i)
    for (size_t j = 1; j < ys.size(); ++j) {
      Vec2 mid{(xs[i - 1] + xs[i]) / 2, (ys[j - 1] + ys[j]) / 2};
      if (std::any_of(under.begin(), under.end(), [&](const eng::PixelRect& u) { return u.contains(mid); }))
        area += (xs[i] - xs[i - 1]) * (ys[j] - ys[j - 1]);
    }
  return area;
}

// The first five levels show every build spot in the view they open with,
// so none may lie under a HUD plate there, the hero's portrait included.
// Spots were found under the counters (level 1's northern spot at 800x480,
// level 4's at 16:9, level 5's at 800x480, 4:3 and on a dense 21:9 phone)
// and under the power buttons (levels 3 and 4 on small screens).
TEST(BattleHud, NoBuildSpotOfTheFirstLevelsLiesUnderAPlate) {
  Report r;
  for (int level = 1; level <= 5; ++level)
    for (Display d : {Screen(800, 480), Screen(1024, 768), Screen(1280, 720), Screen(1920, 1080), Screen(2520, 1080),
                      Screen(2340, 1080, 400)}) {
      std::string where = "level " + std::to_string(level) + " at " + std::to_string(d.width) + "x" +
                          std::to_string(d.height) + (d.dpi > 0 ? "@" + std::to_string(int(d.dpi)) : "");
      testing_world::PlayedSession game(level, d.width, d.height, -1, d.dpi, {{"Hero1", 1}});
      game.Frames(3);
      ScreenFrame f = game.world().screen();
      auto plates = eng::HudPlates(game.world(), f);
      for (auto* node : game.world().FindObjectsOfType<towers::Node>()) {
        eng::PixelRect spot = SpotRect(node, f);
        float under = AreaUnderPlates(spot, plates);
        if (under >= 1)
          r.Fail(where, node->gameObject()->name + " " +
                            std::to_string(int(std::lround(100 * under / (spot.w * spot.h)))) + "% under plates");
      }
    }
  EXPECT_EQ(r.str(), "");
}

// The later levels are larger than some screens: a build spot may start
// under a plate as long as the player can drag the view until its stones
// are whole in view and its tap box clear of every plate. The fault is a
// spot no camera position frees (level 9's northern spot was under the
// counters at 800x480 wherever the view went). The hero is chosen, so its
// portrait is on the HUD too.
TEST(BattleHud, EveryBuildSpotOfTheLaterLevelsCanBeDraggedClearOfThePlates) {
  Report r;
  for (int level = 6; level <= 10; ++level)
    for (Display d : {Screen(800, 480), Screen(1024, 768), Screen(1280, 720), Screen(2520, 1080),
                      Screen(2340, 1080, 400)}) {
      std::string where = "level " + std::to_string(level) + " at " + std::to_string(d.width) + "x" +
                          std::to_string(d.height) + (d.dpi > 0 ? "@" + std::to_string(int(d.dpi)) : "");
      std::string script = "set-key Hero1 1\nlevel " + std::to_string(level) + "\nwait 0.1\n";
      auto run = game::RunScenario(script, where, "", [&](eng::World& world, eng::Assets&) {
        ScreenFrame f = world.screen();
        auto plates = eng::HudPlates(world, f);
        eng::PixelRect view = f.safeArea();
        // Where the camera can be dragged to.
        auto* drag = world.mainCamera()->gameObject()->GetComponent<presentation::CameraDrag>();
        ASSERT_TRUE(drag && drag->map) << where;
        Vec2 centre = drag->map->position().xy(), travel{drag->distanceX, drag->distanceY};
        Vec2 lo = centre - travel, hi = centre + travel;
        for (auto* node : world.FindObjectsOfType<towers::Node>()) {
          eng::PixelRect box = SpotRect(node, f);
          auto* stones = node->gameObject()->GetComponentInChildren<eng::SpriteRenderer>();
          ASSERT_TRUE(stones) << where;
          float sw = stones->size.x * f.ppu, sh = stones->size.y * f.ppu;
          eng::PixelRect drawn{box.x + (box.w - sw) / 2, box.y + (box.h - sh) / 2, sw, sh};
          auto moved = [&](eng::PixelRect a, Vec2 c) {
            return eng::PixelRect{a.x - (c.x - f.camera.x) * f.ppu, a.y + (c.y - f.camera.y) * f.ppu, a.w, a.h};
          };
          // Whether the stones are in view and how much of the tap box is
          // under plates change only where an edge of one of them meets an
          // edge of the view or of a plate; between those camera positions
          // the hidden area is bilinear, so its least is at one of them.
          std::vector<float> xs{lo.x, hi.x}, ys{lo.y, hi.y};
          auto edges = [&](const eng::PixelRect& e, const eng::PixelRect& a) {
            for (float ex : {e.x, e.x + e.w})
              for (float ax : {a.x, a.x + a.w}) xs.push_back(f.camera.x - (ex - ax) / f.ppu);
            for (float ey : {e.y, e.y + e.h})
              for (float ay : {a.y, a.y + a.h}) ys.push_back(f.camera.y + (ey - ay) / f.ppu);
          };
          edges(view, drawn);
          for (const eng::Plate& p : plates) edges(p.rect, box);
          float least = -1;
          for (float x : xs)
            for (float y : ys) {
              if (x < lo.x - 1e-4f || x > hi.x + 1e-4f || y < lo.y - 1e-4f || y > hi.y + 1e-4f) continue;
              eng::PixelRect s = moved(drawn, {x, y});
              if (eng::OverlapArea(s, view) < s.w * s.h - 1) continue;
              float hidden = AreaUnderPlates(moved(box, {x, y}), plates);
              if (least < 0 || hidden < least) least = hidden;
            }
          std::string name = node->gameObject()->name;
          if (least < 0)
            r.Fail(where, name + " never whole in view");
          else if (least >= 1)
            r.Fail(where, name + " under a plate wherever the view goes (" +
                              std::to_string(int(std::lround(100 * least / (box.w * box.h)))) + "% at best)");
        }
      }, d);
      ASSERT_TRUE(run.ok) << where << ": " << run.error;
    }
  EXPECT_EQ(r.str(), "");
}
