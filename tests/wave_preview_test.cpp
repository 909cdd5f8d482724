// Holding a wave's call icon shows what the wave brings; a short tap calls it.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/manager.h"
#include "battle/wave_preview.h"
#include "battle/wave_spawner.h"
#include "platform/engine.h"
#include "game/template_paths.h"
#include "session_fixture.h"
#include "towers/node.h"

namespace {

class WavePreviewInBattle : public ::testing::Test {
 protected:
  eng::World& world() { return game_.world(); }
  battle::WaveSpawnManager& spawner() { return *battle::WaveSpawnManager::_instance.get(); }
  void Frames(int n) { game_.Frames(n); }
  void TapIcon() { game_.Tap(game_.ViewOfButton("Spawn_Now")); }
  void WaitForIcons() {
    for (int i = 0; i < 200 && !world().FindObjectOfType<battle::Circle_Spawn>(); ++i) Frames(30);
  }
  std::vector<battle::WavePreview*> Shown() { return world().FindObjectsOfType<battle::WavePreview>(); }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (auto& r : Shown().at(0)->rows)
      if (r->activeSelf()) out.push_back(r->FindChild("Count")->GetComponent<eng::Text>()->text);
    return out;
  }
  testing_world::PlayedSession game_{1};
};

TEST_F(WavePreviewInBattle, TheComingWaveShowsBesideItsIconUntilItIsCalled) {
  // Wave 1 waits for its call: six scouts, no bonus line.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"\u00d76"});
  EXPECT_FALSE(Shown()[0]->bonusText->gameObject()->activeSelf());
  TapIcon();
  Frames(1);
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(spawner().firstTime);

  // Wave 2 comes by two roads, one icon each, one preview: 5 + 4 scouts.
  WaitForIcons();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Rows(), std::vector<std::string>{"\u00d79"});
  TapIcon();
  WaitForIcons();
  ASSERT_EQ(spawner().CurrentWave, 2);
  Frames(60);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"\u00d74", "\u00d72", "\u00d73", "\u00d74  flying"}));
  // The bonus shown is what a call pays at this moment.
  int money = battle::Manager::money;
  std::string shown = Shown()[0]->bonusText->text;
  TapIcon();
  EXPECT_EQ(shown, "Call now: +" + std::to_string(battle::Manager::money - money) + " gold");
  Frames(1);
  EXPECT_TRUE(Shown().empty());
}

TEST(WaveKinds, GroupsOfOneTemplateAddUpInOrderOfFirstAppearance) {
  testing_world::PlayedSession game(1);
  battle::Wave w;
  w.enemyType.resize(3);
  w.enemyType[0].EnemyPref = {"Enemy/Bat"};
  w.enemyType[0].number = 2;
  w.enemyType[1].EnemyPref = {"Enemy/Scout"};
  w.enemyType[1].number = 5;
  w.enemyType[2].EnemyPref = {"Enemy/Bat"};
  w.enemyType[2].number = 3;
  auto kinds = battle::KindsOf(w);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0].count, 5);
  EXPECT_TRUE(kinds[0].flying);
  EXPECT_FALSE(kinds[0].sprite.empty());
  EXPECT_EQ(kinds[1].count, 5);
  EXPECT_FALSE(kinds[1].flying);
}

}  // namespace

// The card stands beside its lit icon wherever it hides no build spot, no
// HUD plate and no entrance arrow, and stays in the view, on every level
// and shape; where no place is clear the spots show through it.
TEST(WavePreviewPlace, HidesNoBuildSpotOrHudOnAnyLevelOrShape) {
  struct Shape {
    int w, h;
  } shapes[] = {{1024, 768}, {1280, 720}, {2520, 1080}};
  int levels = 0, seeThrough = 0;
  for (int level = 1;; ++level) {
    {
      eng::Assets probe(TD_ASSETS_DIR);
      if (!probe.TemplateExists(paths::Level(level))) break;
    }
    ++levels;
    for (const Shape& s : shapes) {
      SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
      testing_world::PlayedSession game(level, s.w, s.h);
      game.Frames(90);
      auto shown = game.world().FindObjectsOfType<battle::WavePreview>();
      ASSERT_EQ(shown.size(), 1u);
      eng::ScreenFrame f = game.world().screen();
      eng::PixelRect card = eng::WidgetBounds(shown[0]->gameObject(), f);
      ASSERT_GT(card.w, 0);
      seeThrough += shown[0]->seeThrough();
      EXPECT_GE(card.x, 0);
      EXPECT_GE(card.y, 0);
      EXPECT_LE(card.x + card.w, f.box.w);
      EXPECT_LE(card.y + card.h, f.box.h);
      for (const eng::Plate& p : eng::HudPlates(game.world(), f))
        EXPECT_LT(eng::OverlapArea(card, p.rect), 1) << "over a HUD plate at " << p.rect.x << ", " << p.rect.y;
      for (auto* node : game.world().FindObjectsOfType<towers::Node>()) {
        auto* box = node->gameObject()->GetComponent<eng::BoxCollider2D>();
        eng::Vec2 at = f.WorldToPixel(node->gameObject()->position().xy());
        eng::PixelRect spot{at.x - box->size.x * f.ppu / 2, at.y - box->size.y * f.ppu / 2, box->size.x * f.ppu,
                            box->size.y * f.ppu};
        if (!shown[0]->seeThrough()) {
          EXPECT_LT(eng::OverlapArea(card, spot), 1) << "over " << node->gameObject()->name;
        }
      }
    }
  }
  EXPECT_GE(levels, 5);
  EXPECT_LT(seeThrough, levels) << "a clear place is found on most levels";
}

// Where the card used to give up and turn see-through. A battle opens
// behind the scene gate, whose doors cover the view while the card is first
// placed: they are no HUD plate to keep off. And a clear place a little
// further out beats a see-through one right beside the icon.
TEST(WavePreviewPlace, FindsAClearPlaceNextToItsIcon) {
  struct Case {
    int level, w, h;
    float dpi;
  } cases[] = {{1, 2520, 1080, 0}, {1, 2340, 1080, 400}, {2, 1280, 720, 0}, {6, 1024, 768, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.w) + "x" + std::to_string(c.h));
    testing_world::PlayedSession game(c.level, c.w, c.h, -1, c.dpi);
    game.Frames(90);
    auto shown = game.world().FindObjectsOfType<battle::WavePreview>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0]->seeThrough());
    eng::ScreenFrame f = game.world().screen();
    eng::PixelRect card = eng::WidgetBounds(shown[0]->gameObject(), f);
    eng::GameObject* icon = nullptr;
    for (auto* call : game.world().FindObjectsOfType<battle::Circle_Spawn>())
      if (call->gameObject()->activeInHierarchy()) icon = call->gameObject();
    ASSERT_TRUE(icon);
    eng::Vec2 at = f.WorldToPixel(icon->position().xy());
    float gapX = std::max({card.x - at.x, at.x - (card.x + card.w), 0.f});
    float gapY = std::max({card.y - at.y, at.y - (card.y + card.h), 0.f});
    EXPECT_LT(std::max(gapX, gapY), card.w) << "the card stands next to its icon";
  }
}
