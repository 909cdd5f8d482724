// Ability buttons of a final-level menu: tap twice to buy a level with
// gold, greyed while the gold is short, the artillery perk, levels and
// prices on the button, a shared label, and a menu that stays open.
#include <gtest/gtest.h>

#include "battle/manager.h"
#include "tower_test_fixture.h"
#include "towers/ability_button.h"
#include "towers/lighting.h"

using towers::Lighting;
using towers::UpgradeAbility;

namespace {

// Plays the ability buttons of a tower menu through world taps and reads the results back from the
// gold, the tower's levels, the button texts and the tint. OpenMenu comes first in each test: it
// places the tower and stores it in `tower`, through which the menu helpers find their buttons.
// Gold lives in the static battle::Manager::money, which the fixture fills and clears around each
// test.
constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/CannonFx";
// World points to tap. They hold only for a tower standing at the origin, where OpenMenu puts it.
constexpr eng::Vec2 kTower{0, 0.5f}, kChain{-0.7f, 1.5f}, kArea{0.7f, 1.5f};

// The fixture lightning tower's menu sells Chain (100, 200) and Area
// (40, 80, 120).
class AbilityMenu : public TowerTest {
 protected:
  // 500 covers a first level of both abilities; tests that need another amount overwrite it.
  AbilityMenu() : TowerTest(kFixtures) { battle::Manager::money = 500; }
  // The gold is static and would otherwise carry over into the next test.
  ~AbilityMenu() override { battle::Manager::money = 0; }

  // Frames run before and after the tap so that the tower is set up when it is tapped and the menu
  // is there afterwards. A perk must be saved before this call.
  Lighting* OpenMenu() {
    eng::GameObject* o = t->Instantiate("Cannon/Cannon4", {});
    t.Frame();
    tower = o->GetComponent<Lighting>();
    t.TapWorld(kTower);
    t.Frame();
    return tower;
  }
  UpgradeAbility* Button(const char* name) { return tower->menu()->FindChild(name)->GetComponent<UpgradeAbility>(); }
  std::string Tag(const char* button, const char* tag) {
    return tower->menu()->FindChild(button)->FindChild(tag)->GetComponentInChildren<eng::Text>()->text;
  }
  // One canvas serves all the buttons. Its text is read whether or not the canvas is shown, so
  // check enabled() as well.
  eng::Canvas* Label(std::string* text = nullptr) {
    eng::GameObject* labels = t->Find("Canvas_Tower");
    if (text) *text = labels->GetChild(0)->GetChild(0)->GetComponent<eng::Text>()->text;
    return labels->GetComponent<eng::Canvas>();
  }
  eng::Color Tint(const char* button) {
    return tower->menu()->FindChild(button)->GetComponent<eng::SpriteRenderer>()->color;
  }

  Lighting* tower = nullptr;
};

TEST_F(AbilityMenu, TheSecondTapBuysOnceAndTheTowerUsesTheLevel) {
  OpenMenu();
  EXPECT_EQ(Tag("Chain", "Price"), "100");
  EXPECT_EQ(Tag("Chain", "Level"), "0/2");
  t.TapWorld(kChain);
  std::string text;
  EXPECT_TRUE(Label(&text)->enabled());
  EXPECT_EQ(text, "Chain 1");
  EXPECT_EQ(battle::Manager::money, 500) << "the first tap only shows what it buys";
  t.TapWorld(kChain);
  EXPECT_EQ(battle::Manager::money, 400);
  EXPECT_FALSE(Label()->enabled());
  EXPECT_EQ(tower->levelLight(), 1);
  EXPECT_EQ(Tag("Chain", "Price"), "200");
  EXPECT_EQ(Tag("Chain", "Level"), "1/2");
  t.TapWorld(kChain);
  EXPECT_EQ(battle::Manager::money, 400) << "the next level starts a new confirmation";
  EXPECT_EQ(tower->levelLight(), 1);

  t.Seconds(0.3f);  // long enough for presses elsewhere to close the menu
  t.TapWorld(kArea);
  t.Seconds(0.3f);
  t.TapWorld(kArea);
  t.Seconds(0.3f);
  // 500 - 100 for Chain - 40 for Area.
  EXPECT_EQ(battle::Manager::money, 360);
  EXPECT_TRUE(tower->isAreaLight);
  EXPECT_EQ(tower->levelArea(), 1);
  EXPECT_TRUE(tower->menu()->activeSelf()) << "taps on sibling buttons keep the menu";
  EXPECT_EQ(tower->BoughtSummary(), "Chain 1, Area 1");
}

TEST_F(AbilityMenu, ShortGoldGreysTheButtonAndATapDoesNothing) {
  // Between Area's 40 and Chain's 100, so just one of the two buttons is grey.
  battle::Manager::money = 90;
  OpenMenu();
  EXPECT_EQ(Tint("Chain"), eng::Color::grey());
  EXPECT_EQ(Tint("Area"), eng::Color::white());
  t.TapWorld(kChain);
  t.TapWorld(kChain);
  EXPECT_FALSE(Label()->enabled());
  EXPECT_EQ(battle::Manager::money, 90);
  EXPECT_EQ(tower->levelLight(), 0);
  // Gold equal to the price is enough. The wait gives the button time to notice the change.
  battle::Manager::money = 100;
  t.Seconds(0.5f);
  EXPECT_EQ(Tint("Chain"), eng::Color::white());
}

TEST_F(AbilityMenu, AMaxedAbilityShowsMaxAndChargesNoMore) {
  battle::Manager::money = 1000;
  OpenMenu();
  for (int i = 0; i < 3; ++i) {
    t.TapWorld(kArea);
    t.TapWorld(kArea);
  }
  EXPECT_EQ(battle::Manager::money, 1000 - 40 - 80 - 120);
  EXPECT_EQ(tower->levelArea(), 3);
  EXPECT_EQ(Tag("Area", "Price"), "MAX");
  EXPECT_EQ(Tag("Area", "Level"), "3/3");
  t.TapWorld(kArea);
  t.TapWorld(kArea);
  t.Seconds(0.5f);
  EXPECT_EQ(battle::Manager::money, 760);
  // Grey here means sold out, not short of gold: 760 is left.
  EXPECT_EQ(Tint("Area"), eng::Color::grey());
}

TEST_F(AbilityMenu, TheArtilleryPerkTakesAQuarterOffItsAbilities) {
  t.store().SetInt("Cannonupgrade4", 1);
  OpenMenu();
  EXPECT_EQ(Tag("Chain", "Price"), "75");
  EXPECT_EQ(Tag("Area", "Price"), "30");
  t.TapWorld(kChain);
  t.TapWorld(kChain);
  // 500 - 75; the next level then costs three quarters of 200.
  EXPECT_EQ(battle::Manager::money, 425);
  EXPECT_EQ(Tag("Chain", "Price"), "150");
  EXPECT_EQ(UpgradeAbility::CostAfterPerks(false, 100), 100) << "other lines pay in full";
}

TEST_F(AbilityMenu, TheLabelFollowsTheLastButtonAndGoesWithTheMenu) {
  OpenMenu();
  t.TapWorld(kChain);
  t.TapWorld(kArea);  // shows Area's label: Chain's tap counts for nothing now
  std::string text;
  EXPECT_TRUE(Label(&text)->enabled());
  EXPECT_EQ(text, "Area 1");
  // Area's tap dropped Chain's confirmation, so this counts as a first tap again and costs
  // nothing.
  t.TapWorld(kChain);
  EXPECT_EQ(battle::Manager::money, 500);
  EXPECT_TRUE(Label(&text)->enabled());
  EXPECT_EQ(text, "Chain 1");
  t.TapWorld(kTower);  // hides the menu
  EXPECT_FALSE(tower->menu()->activeSelf());
  EXPECT_FALSE(Label()->enabled());
  EXPECT_EQ(tower->levelLight(), 0);
}

}  // namespace
