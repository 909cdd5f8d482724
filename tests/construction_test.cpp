// The construction site: its bar fills over `speed` seconds of game time,
// then the finished tower replaces site and spot.
#include <gtest/gtest.h>

#include <string>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "test_world.h"
#include "towers/slider_run.h"

using battle::Manager;
using testing_world::TestWorld;
using towers::SliderRun;

namespace {

// Takes a tower purchase from the buy step to the finished tower by stepping game time, and checks
// the bar, the spot and the money on the way. Each test starts from a fresh Yard, which resets the
// static battle and audio state before creating its own controller, labels and spot. The purchase
// goes either through Build, which calls the Manager directly, or through taps on the spot and its
// menu. Afterwards the tests watch `spot`, a reference that turns false once its object is
// destroyed, and search the scene roots for the tower.
const eng::Vec2 kSpot{-1, 2};
const char* const kTowers[] = {"Archer", "Barrack", "Cannon", "Mage"};

// A controller whose construction site ("Build/Site") takes 2 s, and a spot.
struct Yard {
  Yard() {
    Manager::_instance = nullptr;
    audio::SoundTower::_instance = nullptr;
    Manager::isFinishing = false;
    t.EnsureCamera();
    t->Instantiate("Build/Controller", {});
    t->Instantiate("Build/Labels", {});
    spot = t->Instantiate("Build/Spot", kSpot);
    t.Frame();
  }
  // What a bought button does, without the taps.
  eng::GameObject* Build(const std::string& picture) {
    Manager* m = Manager::_instance.get();
    m->ShowInterface(spot.get());
    eng::GameObject* menu = spot->FindChild("Interface");
    // The Archer button is passed whatever the picture, so only the picture can decide the tower.
    // The menu is destroyed after this call because the button is its child.
    m->Build(picture, kSpot, menu->FindChild("Archer"));
    eng::Destroy(menu);
    return spot->FindChild("Site");
  }
  eng::GameObject* Tower(const char* name) {
    for (auto* root : t->roots())
      if (root->name == name && !root->destroyPending()) return root;
    return nullptr;
  }
  TestWorld t;
  eng::Ref<eng::GameObject> spot;
};

}  // namespace

TEST(Construction, ABarOfSpeedTwoIsHalfFullAfterASecondAndStandsStillWhilePaused) {
  Yard y;
  eng::GameObject* site = y.Build("MageBuild");
  ASSERT_NE(site, nullptr);
  eng::GameObject* bar = site->FindChild("Frame/Bar");
  SliderRun* run = bar->GetComponent<SliderRun>();

  y.t.Seconds(1);
  EXPECT_NEAR(run->x, 0.5f, 0.01f);
  EXPECT_NEAR(bar->localScale().x, 0.5f, 0.01f);
  EXPECT_EQ(run->name, "Mage");
  EXPECT_FALSE(y.spot->GetChild(0)->activeSelf());  // the ground graphic is covered

  y.t->time().timeScale = 0;
  y.t.Frames(120);
  EXPECT_NEAR(run->x, 0.5f, 0.01f);
  y.t->time().timeScale = 1;

  // 1 + 0.9 = 1.9 s of unpaused time is just short of the 2 s, so the spot must still exist; the
  // next 0.2 s crosses the limit.
  y.t.Seconds(0.9f);
  EXPECT_TRUE(y.spot);
  EXPECT_EQ(y.Tower("Mage"), nullptr);
  y.t.Seconds(0.2f);
  EXPECT_FALSE(y.spot);
  ASSERT_NE(y.Tower("Mage"), nullptr);
  EXPECT_EQ(y.Tower("Mage")->position(), eng::Vec3(kSpot));
}

TEST(Construction, TheSitePictureNamesTheTowerAndAnUnknownOneOnlyRemovesTheSpot) {
  struct Case {
    const char* picture;
    const char* tower;  // null: none
  } cases[] = {{"BarrackBuild", "Barrack"},
               {"ArcherBuild", "Archer"},
               {"CannonBuild", "Cannon"},
               {"MageBuild", "Mage"},
               {"battle_site", nullptr}};
  for (auto c : cases) {
    Yard y;
    eng::GameObject* site = y.Build(c.picture);
    // A picture the controller does not list stays the template's; set it by hand.
    site->GetComponent<eng::SpriteRenderer>()->sprite.name = c.picture;
    y.t.Seconds(2.2f);
    EXPECT_FALSE(y.spot) << c.picture;
    // Checking all four kinds also catches a wrong or an additional tower.
    for (const char* kind : kTowers)
      EXPECT_EQ(y.Tower(kind) != nullptr, c.tower && std::string(c.tower) == kind) << c.picture << ": " << kind;
  }
}

TEST(Construction, AfterBuyingTapsOnTheSpotDoNothingUntilTheTowerStands) {
  Yard y;
  y.t.TapWorld(kSpot);
  eng::GameObject* archer = y.spot->FindChild("Interface/Archer");
  ASSERT_NE(archer, nullptr);
  eng::Vec2 button = archer->position().xy();
  y.t.TapWorld(button);
  y.t.TapWorld(button);
  ASSERT_NE(y.spot->FindChild("Site"), nullptr);

  // The four waits add up to 1.2 s, so each tap lands while the 2 s site is still building.
  for (int i = 0; i < 4; ++i) {
    y.t.TapWorld(kSpot);
    y.t.Seconds(0.3f);
    EXPECT_EQ(y.spot->FindChild("Interface"), nullptr) << "tap " << i;
    EXPECT_EQ(y.spot->childCount(), 2) << "tap " << i;  // ground and site
  }
  // Exactly one Archer at 70 is paid; a second purchase by the taps above would lower this
  // further.
  EXPECT_EQ(Manager::money, 300 - 70);
  y.t.Seconds(1);
  EXPECT_FALSE(y.spot);
  ASSERT_NE(y.Tower("Archer"), nullptr);
  EXPECT_EQ(y.Tower("Archer")->position(), eng::Vec3(kSpot));
}
