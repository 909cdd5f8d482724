// The build menu on a spot: opening and closing, the preview and the label,
// the tap-twice purchase and the affordability tint.
#include <gtest/gtest.h>

#include <string>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "test_world.h"
#include "towers/turret.h"

using battle::Manager;
using testing_world::TestWorld;
using towers::Turret;

namespace {

const eng::Vec2 kSpot{2, -1};
const eng::Vec2 kEmptyGround{-6, 3};

// A controller with 300 gold, the shared label canvas and one build spot.
// Button prices: Barrack 60, Archer 70, Cannon 125, Mage 100.
struct Field {
  Field() {
    Manager::_instance = nullptr;
    audio::SoundTower::_instance = nullptr;
    Manager::isFinishing = false;
    t.EnsureCamera();
    t->Instantiate("Build/Controller", {});
    labels = t->Instantiate("Build/Labels", {})->GetComponent<eng::Canvas>();
    spot = t->Instantiate("Build/Spot", kSpot);
    t.Frame();
  }
  eng::GameObject* Menu() { return spot ? spot->FindChild("Interface") : nullptr; }
  eng::GameObject* Button(const std::string& name) { return Menu() ? Menu()->FindChild(name) : nullptr; }
  Turret* Of(const std::string& name) { return Button(name)->GetComponent<Turret>(); }
  void Tap(const std::string& name) { t.TapWorld(Button(name)->position().xy()); }
  void TapSpot() { t.TapWorld(kSpot); }
  std::string Label() { return labels->gameObject()->GetChild(0)->GetChild(0)->GetComponent<eng::Text>()->text; }
  eng::Vec3 LabelAt() { return labels->gameObject()->position(); }
  eng::GameObject* Site() { return spot ? spot->FindChild("Site") : nullptr; }
  bool SpotTappable() { return spot->GetComponent<eng::Collider2D>()->enabled(); }

  TestWorld t;
  eng::Canvas* labels = nullptr;
  eng::Ref<eng::GameObject> spot;
};

const eng::Vec3 kLabelLift{0, 0.5f, 0};

}  // namespace

TEST(BuildMenu, TheOpeningTapKeepsItAndTheSpotOrAnEarlyGroundPressClosesIt) {
  Field f;
  f.TapSpot();
  eng::Ref<eng::GameObject> menu(f.Menu());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->position(), eng::Vec3(kSpot));
  f.t.Seconds(1);
  EXPECT_TRUE(menu);  // that press landed on the spot before the buttons listened

  f.Tap("Archer");
  EXPECT_TRUE(f.labels->enabled());
  f.TapSpot();
  EXPECT_FALSE(menu);
  EXPECT_FALSE(f.labels->enabled());

  // Empty ground closes it even inside the first tenth of a second.
  f.TapSpot();
  menu = f.Menu();
  ASSERT_TRUE(menu);
  f.t.PressWorld(kEmptyGround);
  f.t.Frame();
  EXPECT_TRUE(menu);  // it goes 0.1 s after the press
  f.t.Seconds(0.1f);
  EXPECT_FALSE(menu);
  EXPECT_TRUE(f.SpotTappable());
  f.TapSpot();
  EXPECT_NE(f.Menu(), nullptr);
}

TEST(BuildMenu, ArcherThenCannonMovesPreviewAndLabelAndTheNextCannonTapBuys) {
  Field f;
  f.TapSpot();
  f.t.Seconds(0.2f);
  Turret* archer = f.Of("Archer");
  Turret* cannon = f.Of("Cannon");

  f.Tap("Archer");
  ASSERT_TRUE(archer->Zone);
  EXPECT_EQ(archer->Zone->name, "ArcherZone");
  EXPECT_EQ(archer->Zone->position(), eng::Vec3(kSpot));
  EXPECT_EQ(archer->Zone->parent(), f.Button("Archer"));
  EXPECT_TRUE(f.labels->enabled());
  EXPECT_EQ(f.Label(), "Nha Archer");
  EXPECT_TRUE(eng::SamePosition(f.LabelAt(), f.Button("Archer")->position() + kLabelLift));
  f.t.Seconds(0.3f);
  EXPECT_TRUE(archer->Zone);  // the other buttons' checks saw the press was on the menu

  f.Tap("Cannon");
  ASSERT_TRUE(cannon->Zone);
  EXPECT_EQ(cannon->Zone->name, "CannonZone");
  EXPECT_EQ(f.Label(), "Nha Cannon");
  EXPECT_TRUE(eng::SamePosition(f.LabelAt(), f.Button("Cannon")->position() + kLabelLift));
  EXPECT_TRUE(archer->Zone);  // the archer's own check runs 0.1 s later
  f.t.Seconds(0.15f);
  EXPECT_FALSE(archer->Zone);
  EXPECT_TRUE(cannon->Zone);
  EXPECT_TRUE(f.labels->enabled());

  f.Tap("Cannon");
  EXPECT_EQ(Manager::money, 300 - 125);
  ASSERT_NE(f.Site(), nullptr);
  EXPECT_EQ(f.Site()->GetComponent<eng::SpriteRenderer>()->sprite.name, "CannonBuild");
  EXPECT_EQ(f.Menu(), nullptr);
  EXPECT_FALSE(f.labels->enabled());
}

TEST(BuildMenu, TappingAnotherButtonStartsTheCountOver) {
  Field f;
  f.TapSpot();
  f.t.Seconds(0.2f);
  f.Tap("Archer");
  f.t.Seconds(0.2f);
  f.Tap("Cannon");
  f.t.Seconds(0.2f);
  f.Tap("Archer");  // a first tap again: preview only
  f.t.Seconds(0.2f);
  EXPECT_EQ(Manager::money, 300);
  EXPECT_EQ(f.Site(), nullptr);
  EXPECT_TRUE(f.Of("Archer")->Zone);
  EXPECT_FALSE(f.Of("Cannon")->Zone);
  EXPECT_EQ(f.Label(), "Nha Archer");

  f.Tap("Archer");  // the same label tapped twice is hidden on buying
  EXPECT_EQ(Manager::money, 230);
  EXPECT_FALSE(f.labels->enabled());
}

TEST(BuildMenu, TwoQuickTapsBuyEachKindForExactlyItsPrice) {
  struct Case {
    const char* button;
    const char* site;
    int cost;
  } cases[] = {{"Barrack", "BarrackBuild", 60},
               {"Archer", "ArcherBuild", 70},
               {"Cannon", "CannonBuild", 125},
               {"Mage", "MageBuild", 100}};
  for (auto c : cases) {
    Field f;
    f.TapSpot();  // no pause: the buttons have only just started
    eng::Ref<eng::GameObject> menu(f.Menu());
    f.Tap(c.button);
    f.Tap(c.button);
    EXPECT_EQ(Manager::money, 300 - c.cost) << c.button;
    EXPECT_EQ(Manager::_instance->_moneytext->text, std::to_string(300 - c.cost)) << c.button;
    EXPECT_FALSE(menu) << c.button;
    ASSERT_NE(f.Site(), nullptr) << c.button;
    EXPECT_EQ(f.Site()->position(), eng::Vec3(kSpot)) << c.button;
    EXPECT_EQ(f.Site()->GetComponent<eng::SpriteRenderer>()->sprite.name, c.site) << c.button;
    EXPECT_FALSE(f.SpotTappable()) << c.button;
    f.t.Seconds(0.5f);
    EXPECT_EQ(Manager::money, 300 - c.cost) << c.button;  // charged once
  }
}

TEST(BuildMenu, AnUnaffordableButtonStaysGreyUntilTheRefreshAfterTheGoldSuffices) {
  Field f;
  f.t->Instantiate("Audio/Players", {});
  Manager::money = 65;
  f.TapSpot();
  f.t.Frame();
  auto tint = [&](const char* b) { return f.Button(b)->GetComponent<eng::SpriteRenderer>()->color; };
  EXPECT_EQ(tint("Barrack"), eng::Color::white());
  EXPECT_EQ(tint("Archer"), eng::Color::grey());
  EXPECT_EQ(tint("Mage"), eng::Color::grey());

  size_t sounds = f.t.audio().events.size();
  f.Tap("Archer");
  f.Tap("Archer");
  EXPECT_EQ(f.t.audio().events.size(), sounds + 2);  // each tap still clicks
  EXPECT_EQ(Manager::money, 65);
  EXPECT_FALSE(f.Of("Archer")->Zone);
  EXPECT_FALSE(f.labels->enabled());
  EXPECT_EQ(f.Site(), nullptr);

  // Refreshes fall every 0.5 s from the buttons' start; this lands just after one.
  f.t.Seconds(0.5f);
  Manager::money = 80;
  f.t.Seconds(0.3f);
  EXPECT_EQ(tint("Archer"), eng::Color::grey());
  f.t.Seconds(0.2f);
  EXPECT_EQ(tint("Archer"), eng::Color::white());

  f.Tap("Archer");
  EXPECT_TRUE(f.Of("Archer")->Zone);
  Manager::money = 20;  // spent elsewhere between the two taps
  f.Tap("Archer");
  EXPECT_EQ(Manager::money, 20);
  EXPECT_EQ(f.Site(), nullptr);
  EXPECT_NE(f.Menu(), nullptr);
}

TEST(BuildMenu, QuickTapsOnTwoButtonsLeaveTheSecondReadyToBuy) {
  Field f;
  f.TapSpot();
  f.t.Seconds(0.2f);
  f.Tap("Archer");
  f.Tap("Cannon");  // well inside the archer tap's 0.1 s settling time
  f.t.Seconds(0.3f);
  EXPECT_FALSE(f.Of("Archer")->Zone);
  EXPECT_TRUE(f.Of("Cannon")->Zone);
  EXPECT_TRUE(f.labels->enabled());
  EXPECT_EQ(f.Label(), "Nha Cannon");
  f.Tap("Cannon");
  EXPECT_EQ(Manager::money, 300 - 125);
  ASSERT_NE(f.Site(), nullptr);
}

TEST(BuildMenu, OnlyOneBuildMenuIsOpenAtATimeAndItsButtonsWork) {
  Field f;
  const eng::Vec2 kOther{-2, -1};
  eng::Ref<eng::GameObject> other = f.t->Instantiate("Build/Spot", kOther);
  f.t.Frame();
  f.TapSpot();
  eng::Ref<eng::GameObject> first(f.Menu());
  f.Tap("Archer");
  f.t.TapWorld(kOther);  // inside the first menu's 0.1 s
  f.t.Frame();
  EXPECT_FALSE(first);
  EXPECT_FALSE(f.labels->enabled());
  eng::GameObject* menu = other->FindChild("Interface");
  ASSERT_NE(menu, nullptr);
  f.t.Seconds(0.2f);
  f.t.TapWorld(menu->FindChild("Mage")->position().xy());
  f.t.TapWorld(menu->FindChild("Mage")->position().xy());
  EXPECT_EQ(Manager::money, 300 - 100);
  EXPECT_NE(other->FindChild("Site"), nullptr);
}
