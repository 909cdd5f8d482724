// Tower menus: upgrade buttons (tap twice to buy, cost perks, each tower
// kind's replacement), final-level buttons, closing, and selling.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <string>
#include <vector>

#include "battle/manager.h"
#include "battle/progress.h"
#include "game/template_paths.h"
#include "session_fixture.h"
#include "test_world.h"
#include "towers/ability_button.h"
#include "towers/archer.h"
#include "towers/node.h"
#include "towers/upgrade_menu.h"

using testing_world::TestWorld;
using towers::Archer;
using towers::Sell;
using towers::Upgrade;

namespace {

// This one template set serves the shared fixture world as well as the extra worlds that some
// tests build for each case, so all of them see the same towers, prices and field.
constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/ArcherFx";

// Stand-ins for the tower kinds whose own behaviours come later: they log
// what the upgrade buttons ask of their range displays.
class FxHouse : public eng::Behaviour, public towers::UpgradeHouse {
 public:
  // The two range calls leave words in the log instead of drawing anything, so a test can compare
  // the order of the calls and not just their final state.
  void ShowCurrentZone(bool turn) override { log.push_back(turn ? "current on" : "current off"); }
  void ShowNextZone(bool turn) override { log.push_back(turn ? "next on" : "next off"); }
  // Shared, so a test can still read it once the tower is gone.
  static inline std::vector<std::string> log;
};
// FxCannon and FxMage share all their behaviour through FxHouse and differ in the kind they
// report, which lets one test run the same steps on both.
class FxCannon : public FxHouse {
  ENG_COMPONENT(FxCannon)
  static void Reflect(eng::Reflector<FxCannon>&) {}
  Kind houseKind() const override { return Kind::Cannon; }
};
class FxMage : public FxHouse {
  ENG_COMPONENT(FxMage)
  static void Reflect(eng::Reflector<FxMage>&) {}
  Kind houseKind() const override { return Kind::Mage; }
};
class FxBarrack : public eng::Behaviour, public towers::BarrackHouse {
  ENG_COMPONENT(FxBarrack)
  static void Reflect(eng::Reflector<FxBarrack>&) {}
  // The nines cannot come from GetinforKnight, which writes zeros into pos2. If a new barracks
  // still holds them after an upgrade, the empty middle post was skipped and not copied over.
  FxBarrack() { pos2 = {9, 9, 9}; }  // shows whether a post was handed over
  // Soldiers at two posts; the middle one has none.
  void GetinforKnight() override {
    pos1 = {1, 2, 0};
    // An all-zero position stands for "no soldier here". The upgrade must leave the new tower's
    // own pos2 alone in that case, while pos1 and pos3 are carried across.
    pos2 = {0, 0, 0};
    pos3 = {3, 1, 0};
  }
};

// The fixture gives each test a fresh world with a camera and the field. A typical test places a
// tower, taps it to open its menu, taps buttons found under "Menu/", then reads gold, the label
// canvas and the towers left standing. Menus open, settle and close over several frames, so the
// waits between taps are part of what is tested.
class TowerMenu : public ::testing::Test {
 protected:
  TowerMenu() : t(kFixtures) {
    auto& r = eng::TypeRegistry::get();
    r.add<FxCannon>();
    r.add<FxMage>();
    r.add<FxBarrack>();
    // Gold and the finishing flag are static and outlive a test's world, so they are reset here.
    // Otherwise a test's result would depend on which one ran before it.
    battle::Manager::money = 0;
    battle::Manager::isFinishing = false;
    t.EnsureCamera();
    t->Instantiate("Fx/Field", {});
  }

  // The extra frame lets the new object set itself up before a test taps it or looks up its
  // children.
  eng::GameObject* Place(const std::string& path, eng::Vec3 at) {
    eng::GameObject* o = t->Instantiate(path, at);
    t.Frame();
    return o;
  }
  void Tap(eng::GameObject* o) { t.TapWorld(o->position().xy()); }
  // Aims half a unit above the tower's position. Tests with a world of their own repeat this
  // offset by hand, for example a tap at (3, -1.5) for a tower at (3, -2).
  void TapTower(eng::GameObject* tower) { t.TapWorld(tower->position().xy() + eng::Vec2{0, 0.5f}); }
  // A missing button is reported by name, but the null is still returned: gtest's fatal ASSERT
  // macros cannot be used in a function that returns a value.
  eng::GameObject* Button(eng::GameObject* tower, const char* name) {
    eng::GameObject* b = tower->FindChild(std::string("Menu/") + name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  eng::Canvas* Labels() { return t->Find("Canvas_Tower")->GetComponent<eng::Canvas>(); }
  // Reads the text whether or not the canvas is enabled, so a test that cares about visibility
  // must check Labels() as well.
  std::string Label() { return t->Find("Canvas_Tower")->GetChild(0)->GetChild(0)->GetComponent<eng::Text>()->text; }
  // Passes over archers already marked for destruction, so after an upgrade it finds the
  // replacement and not the tower it replaced. Returns null when no archer is left.
  Archer* StandingArcher() {
    for (auto* a : t->FindObjectsOfType<Archer>())
      if (!a->gameObject()->destroyPending()) return a;
    return nullptr;
  }

  TestWorld t;
};

TEST_F(TowerMenu, TheLabelsNumbersCountThePerksTheNextLevelWillGet) {
  t.store().SetInt("Archerupgrade3", 1);
  t.store().SetInt("Archerupgrade5", 1);
  // Covers the price of 60. With less gold the first tap would not bring up the label at all.
  battle::Manager::money = 100;
  eng::GameObject* tower = Place("Archer/Archer0", {1, -1, 0});
  TapTower(tower);
  Tap(Button(tower, "Upgrade"));
  EXPECT_EQ(Label(), "Archer Level 2\nDamage 12 \u00b7 Medium \u00b7 Average") << "8 and two perks of 2";
}

TEST_F(TowerMenu, TwoTapsOnAnAffordableUpgradeButtonUpgradeTheTowerAndChargeItsCost) {
  battle::Manager::money = 100;
  eng::GameObject* tower = Place("Archer/Archer0", {1, -1, 0});
  auto* old = tower->GetComponent<Archer>();
  TapTower(tower);
  eng::GameObject* button = Button(tower, "Upgrade");

  // The first tap is a preview: the gold stays at 100 while the label and the next level's ring
  // appear.
  Tap(button);
  EXPECT_EQ(battle::Manager::money, 100);
  EXPECT_TRUE(Labels()->enabled());
  EXPECT_EQ(Label(), "Archer Level 2\nDamage 8 \u00b7 Medium \u00b7 Average") << "with the next level's numbers";
  EXPECT_EQ(Labels()->gameObject()->position(), button->position() + eng::Vec3(0, 0.5f, 0));
  EXPECT_TRUE(old->NextZone->activeSelf());

  // The Ref turns false once the tower is destroyed. The raw pointers to the tower, its Archer and
  // its button must not be used after the second tap.
  eng::Ref<eng::GameObject> gone(tower);
  Tap(button);
  // 100 less the price of 60.
  EXPECT_EQ(battle::Manager::money, 40);
  EXPECT_FALSE(Labels()->enabled());
  EXPECT_FALSE(gone);
  Archer* fresh = StandingArcher();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Archer_Index, 1);
  EXPECT_EQ(fresh->gameObject()->position(), eng::Vec3(1, -1, 0));
  EXPECT_TRUE(fresh->enemies.empty());
  // The info panel was up: it now shows the new level.
  eng::GameObject* row = t->Find("Canvas_Info")->GetChild(0)->GetChild(0);
  EXPECT_EQ(row->GetChild(0)->GetChild(0)->GetComponent<eng::Text>()->text, "8");
  EXPECT_EQ(row->GetChild(2)->GetChild(0)->GetComponent<eng::Text>()->text, "Average");
}

TEST_F(TowerMenu, TooLittleGoldDoesNothingAndTheButtonGreysUntilTheRefreshAfterItSuffices) {
  battle::Manager::money = 59;  // the button costs 60
  eng::GameObject* tower = Place("Archer/Archer0", {});
  TapTower(tower);
  eng::GameObject* button = Button(tower, "Upgrade");
  t.Frame();
  auto* sprite = button->GetComponent<eng::SpriteRenderer>();
  EXPECT_EQ(sprite->color, eng::Color::grey());
  Tap(button);
  Tap(button);
  EXPECT_EQ(battle::Manager::money, 59);
  EXPECT_FALSE(Labels()->enabled());
  EXPECT_EQ(StandingArcher()->Archer_Index, 0);

  battle::Manager::money = 60;
  // Having enough gold does not recolour the button at once. It is rechecked at intervals, so one
  // frame later it is still grey, and half a second more is enough for it to turn white.
  t.Frame();
  EXPECT_EQ(sprite->color, eng::Color::grey());
  t.Seconds(0.5f);
  EXPECT_EQ(sprite->color, eng::Color::white());
  Tap(button);
  Tap(button);
  // Exactly 60 gold buys a button that costs 60, so the price check includes equality.
  EXPECT_EQ(battle::Manager::money, 0);
  EXPECT_EQ(StandingArcher()->Archer_Index, 1);
}

TEST_F(TowerMenu, AfterOneTapOnAButtonBNeedsThreeTaps) {
  battle::Manager::money = 200;
  eng::GameObject* tower = Place("Archer/Archer1", {});
  TapTower(tower);
  eng::GameObject* a = Button(tower, "A");
  eng::GameObject* b = Button(tower, "B");
  Tap(a);
  EXPECT_EQ(Label(), "Archer Level 4\nDamage 12 \u00b7 Very Fast \u00b7 Great");
  Tap(b);  // hides A's label
  EXPECT_FALSE(Labels()->enabled());
  // Longer than the delay with which a press elsewhere closes a menu, so a menu that took the tap
  // on B for an outside press would be gone by now.
  t.Seconds(0.2f);
  ASSERT_TRUE(tower->FindChild("Menu")) << "a press on a sibling keeps the menu";
  Tap(b);  // shows B's
  EXPECT_TRUE(Labels()->enabled());
  EXPECT_EQ(Label(), "Archer Level 5\nDamage 15 \u00b7 Very Fast \u00b7 Extreme");
  EXPECT_EQ(battle::Manager::money, 200);
  Tap(b);  // buys
  EXPECT_EQ(battle::Manager::money, 140);
  // Index 4 is the tower labelled "Level 5": labels count from one, indices from zero.
  EXPECT_EQ(StandingArcher()->Archer_Index, 4);
}

// The artillery discounts multiply: 100 x 0.9 x 0.75 is 67.5, where adding 10% and 25% together
// would give 65. The crossed cases, such as a mage perk on a cannon, must leave the price at its
// base.
TEST_F(TowerMenu, OnlyTheMageAndArtilleryPerksLowerTheirOwnUpgradePrices) {
  struct Case {
    const char* tower;
    std::vector<std::string> keys;
    int cost;
  } cases[] = {
      {"Fx/Cannon", {}, 100},
      {"Fx/Cannon", {"Cannonupgrade3"}, 90},
      {"Fx/Cannon", {"Cannonupgrade4"}, 75},
      {"Fx/Cannon", {"Cannonupgrade3", "Cannonupgrade4"}, 68},  // 67.5 to the even 68
      {"Fx/Cannon", {"Mageupgrade3"}, 100},
      {"Fx/Mage", {"Mageupgrade3"}, 90},
      {"Fx/Mage", {"Cannonupgrade3", "Cannonupgrade4"}, 100},
      {"Fx/Barrack", {"Mageupgrade3", "Cannonupgrade3", "Cannonupgrade4"}, 100},
      {"Archer/Archer0", {"Mageupgrade3", "Cannonupgrade3", "Cannonupgrade4", "Archerupgrade1"}, 60},
  };
  for (auto& c : cases) {
    // A new world for each case keeps the perk keys stored for one case out of the next. They are
    // set before the tower exists, so its menu is priced with them.
    TestWorld w(kFixtures);
    for (auto& k : c.keys) w.store().SetInt(k, 1);
    eng::GameObject* tower = w->Instantiate(c.tower, {});
    w.Frame();
    if (!tower->FindChild("Menu")) {  // an archer makes its menu on a tap
      w.EnsureCamera();
      w.TapWorld({0, 0.5f});
    }
    eng::GameObject* button = tower->FindChild("Menu/Upgrade");
    EXPECT_EQ(button->GetComponent<Upgrade>()->cost, c.cost) << c.tower << " with " << c.keys.size() << " keys";
    EXPECT_EQ(button->FindChild("Price/Label")->GetComponent<eng::Text>()->text, std::to_string(c.cost));
  }
}

TEST_F(TowerMenu, OtherKindsAreReplacedByTheirOwnTemplatesAndShowTheirOwnRanges) {
  struct Case {
    const char* tower;
    const char* label;
    const char* replacement;
  } cases[] = {{"Fx/Cannon", "Cannon Level 2", "Cannon"}, {"Fx/Mage", "Mage Level 2", "Mage"}};
  for (auto c : cases) {
    battle::Manager::money = 500;
    eng::GameObject* tower = Place(c.tower, {-2, 1, 0});
    std::vector<std::string>& log = FxHouse::log;
    // Cleared after the tower is placed, because the log is shared: lines from the previous case
    // or from setting up this tower would upset the exact comparison below.
    log.clear();
    eng::GameObject* button = Button(tower, "Upgrade");
    Tap(button);
    EXPECT_EQ(Label(), c.label);
    EXPECT_EQ(log, (std::vector<std::string>{"next on"})) << c.tower;
    eng::Ref<eng::GameObject> old(tower);
    Tap(button);
    // The last "next off": the menu going with the old tower.
    EXPECT_EQ(log, (std::vector<std::string>{"next on", "next off", "current off", "next off", "next off"}))
        << c.tower;
    EXPECT_EQ(battle::Manager::money, 400);
    EXPECT_FALSE(old);
    eng::GameObject* fresh = t->Find(c.replacement);
    ASSERT_NE(fresh, nullptr) << c.tower;
    EXPECT_EQ(fresh->position(), eng::Vec3(-2, 1, 0));
    EXPECT_EQ(fresh->FindChild("Menu"), nullptr);  // the level template, not the old tower
    // The next case puts its tower on the same spot, so this one is removed first and given a
    // frame to go.
    eng::Destroy(fresh);
    t.Frame();
  }
}

// The posts expected on the new tower are the ones GetinforKnight writes, and the untouched nines
// in pos2 show that they were handed over and not filled in by the new tower itself.
TEST_F(TowerMenu, ABarracksHandsItsSoldierPostsAndRallyPointToTheNewOne) {
  battle::Manager::money = 100;
  eng::GameObject* tower = Place("Fx/Barrack", {2, 1, 0});
  eng::GameObject* button = Button(tower, "Upgrade");
  Tap(button);
  EXPECT_EQ(Label(), "Barrack Level 3");
  Tap(button);
  auto* fresh = t->FindObjectOfType<FxBarrack>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->gameObject()->FindChild("Menu"), nullptr);
  EXPECT_FALSE(fresh->spawnfirsttime);
  EXPECT_EQ(fresh->pos1, eng::Vec3(1, 2, 0));
  EXPECT_EQ(fresh->pos2, eng::Vec3(9, 9, 9));  // no post recorded there
  EXPECT_EQ(fresh->pos3, eng::Vec3(3, 1, 0));
  EXPECT_TRUE(eng::SamePosition(fresh->gameObject()->FindChild("Flag")->position(), {3.5f, 0, 0}));
}

TEST_F(TowerMenu, APressOnEmptyGroundClosesAnUpgradeMenuOnceItHasSettled) {
  eng::GameObject* tower = Place("Archer/Archer0", {});
  auto* archer = tower->GetComponent<Archer>();
  TapTower(tower);
  t.TapWorld({0, -4});  // within its first 0.1 s: ignored
  t.Seconds(0.3f);
  eng::Ref<eng::GameObject> menu(tower->FindChild("Menu"));
  ASSERT_TRUE(menu);
  EXPECT_TRUE(archer->CurrentZone->activeSelf());
  // No button has been tapped, so the label canvas is switched on by hand. That way the check
  // after the press shows that closing the menu turns it off.
  Labels()->setEnabled(true);

  t.TapWorld({0, -4});
  // Closing has two stages: the ring and the label go at once, while the menu object lives on for
  // about a tenth of a second.
  EXPECT_FALSE(archer->CurrentZone->activeSelf());
  EXPECT_FALSE(Labels()->enabled());
  EXPECT_TRUE(menu);
  t.Seconds(0.12f);
  EXPECT_FALSE(menu);
}

TEST_F(TowerMenu, APressOnAnotherColliderClosesTheMenuALittleLater) {
  struct Case {
    const char* tower;
    float closesAfter;  // an upgrade button checks its siblings first
  } cases[] = {{"Archer/Archer0", 0.15f}, {"Archer/Archer4", 0.1f}};
  for (auto c : cases) {
    eng::GameObject* tower = Place(c.tower, {});
    TapTower(tower);
    t.Seconds(0.3f);
    eng::Ref<eng::GameObject> menu(tower->FindChild("Menu"));
    ASSERT_TRUE(menu) << c.tower;
    t.TapWorld({6, -3});  // a rock
    // Brackets the closing time from both sides. For Archer0 the menu must still exist 0.11 s
    // after the press and be gone at 0.16 s; for Archer4 the times are 0.06 s and 0.11 s.
    t.Seconds(c.closesAfter - 0.04f);
    EXPECT_TRUE(menu) << c.tower;
    t.Seconds(0.05f);
    EXPECT_FALSE(menu) << c.tower;
    eng::Destroy(tower);
    t.Frame();
  }
}

// Where the press lands decides it: the same Archer4 menu does close when the press hits another
// collider, such as the rock in the test above.
TEST_F(TowerMenu, AFinalLevelMenuStaysOpenOnAPressOnEmptyGround) {
  eng::GameObject* tower = Place("Archer/Archer4", {});
  TapTower(tower);
  t.Seconds(0.3f);
  eng::Ref<eng::GameObject> menu(tower->FindChild("Menu"));
  ASSERT_TRUE(menu);
  t.TapWorld({0, -4});
  t.Seconds(0.3f);
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->activeSelf());
  Tap(Button(tower, "F1"));  // its own buttons do nothing either
  t.Seconds(0.3f);
  EXPECT_TRUE(menu);
}

// The perk raises a refund by half: 42 becomes 63, and 96 becomes 144. Unlike an upgrade, a sale
// goes through on the first tap.
TEST_F(TowerMenu, SellingRefundsByRowShowsThePopupAndBringsTheSpotBack) {
  struct Case {
    const char* tower;
    bool perk;
    int refund;
  } cases[] = {{"Archer/Archer0", false, 42}, {"Archer/Archer0", true, 63}, {"Archer/Archer1", false, 66},
               {"Archer/Archer3", true, 207},  {"Archer/Archer4", false, 150}};
  for (auto c : cases) {
    TestWorld w(kFixtures);
    w.EnsureCamera();
    w->Instantiate("Fx/Field", {});
    if (c.perk) w.store().SetInt("Archerupgrade1", 1);
    // Starting from 10 and not zero shows that the refund is added to the gold and does not
    // replace it.
    battle::Manager::money = 10;
    // Held as a Ref because the sale destroys the tower, and the test asks afterwards whether it
    // is gone.
    eng::Ref<eng::GameObject> tower(w->Instantiate(c.tower, {3, -2, 0}));
    w.Frame();
    w.TapWorld({3, -1.5f});
    eng::GameObject* sell = tower->FindChild("Menu/Sell");
    ASSERT_NE(sell, nullptr) << c.tower;
    EXPECT_EQ(sell->FindChild("Price/Label")->GetComponent<eng::Text>()->text, "+" + std::to_string(c.refund));
    w.TapWorld(sell->position().xy());
    EXPECT_EQ(battle::Manager::money, 10 + c.refund) << c.tower;
    EXPECT_FALSE(tower) << c.tower;
    eng::GameObject* popup = w->Find("UI")->GetChild(0);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(popup->GetComponentInChildren<eng::Text>()->text, "+ " + std::to_string(c.refund));
    EXPECT_EQ(popup->position(), eng::Vec3(3, -1, 0));
    eng::GameObject* spot = w->Find("Node");
    ASSERT_NE(spot, nullptr) << c.tower;
    EXPECT_NE(spot->GetComponent<towers::Node>(), nullptr);
    EXPECT_EQ(spot->position(), eng::Vec3(3, -2, 0));
    // It takes taps again.
    eng::Collider2D* hit = w->physics().OverlapPoint({3, -2});
    EXPECT_TRUE(hit && hit->gameObject() == spot) << c.tower;
  }
  // Row 2 is not among the cases above, so it is checked directly. A row outside the table falls
  // back to a base of 150, which the perk turns into 225.
  EXPECT_EQ(Sell::RefundFor(2, false), 96);
  EXPECT_EQ(Sell::RefundFor(2, true), 144);
  EXPECT_EQ(Sell::RefundFor(7, true), 225);  // any other row
}

}  // namespace

namespace {

// What a tower showed goes when its menu does: on a sale, its label and its
// info page; on closing a kept (level 3+) menu, the next level's ring too.
TEST_F(TowerMenu, ClosingOrSellingLeavesNothingOfTheTowerOnScreen) {
  battle::Manager::money = 1000;
  eng::Canvas* info = t->Find("Canvas_Info")->GetComponent<eng::Canvas>();
  eng::GameObject* kept = Place("Archer/Archer3", {-3, -2, 0});
  Archer* archer = kept->GetComponent<Archer>();
  TapTower(kept);
  t.Seconds(0.3f);
  // A single tap, so nothing is bought: it just brings up the next level's ring that closing the
  // menu must then hide.
  Tap(Button(kept, "Upgrade"));
  ASSERT_TRUE(archer->NextZone && archer->NextZone->activeSelf());
  TapTower(kept);
  t.Seconds(0.3f);
  // This menu is switched off and stays under its tower, so it is still found by name. Hiding the
  // ring therefore cannot depend on the menu being destroyed.
  EXPECT_FALSE(kept->FindChild("Menu")->activeSelf());
  EXPECT_FALSE(archer->NextZone->activeSelf()) << "the next level's ring stays drawn";
  EXPECT_FALSE(Labels()->enabled());

  eng::Ref<eng::GameObject> sold = Place("Archer/Archer1", {3, -2, 0});
  TapTower(sold.get());
  t.Seconds(0.3f);
  Tap(Button(sold.get(), "A"));
  // Label and info panel must really be showing before the sale, or the checks after it would pass
  // without proving anything.
  ASSERT_TRUE(Labels()->enabled());
  ASSERT_TRUE(info->enabled());
  Tap(Button(sold.get(), "Sell"));
  t.Frame();
  ASSERT_FALSE(sold);
  EXPECT_FALSE(Labels()->enabled()) << Label();
  EXPECT_FALSE(info->enabled());
}

}  // namespace

// Every label a tower menu's buttons show fits on the label plate, measured
// in the bold font the game draws it in: each ability's texts and the
// numbers of each next level. ("Gun archers: bullets that never miss" and
// the lightning tower's "chain lightning" ran off its ends.)
TEST(TowerLabelText, EveryButtonLabelFitsThePlate) {
  // A real session on level 1 supplies the plate and the text settings the game uses, so a change
  // to either is measured here too.
  testing_world::PlayedSession game(1);
  eng::World& w = game.world();
  eng::GameObject* labels = w.Find("Canvas_Tower");
  ASSERT_TRUE(labels && labels->childCount() > 0);
  auto* plate = labels->GetChild(0)->GetComponent<eng::Image>();
  eng::Text* line = labels->GetChild(0)->GetChild(0)->GetComponent<eng::Text>();
  ASSERT_TRUE(plate && line && line->bold);
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  // Opened at a large size so that rounding to whole pixels hardly affects the widths, which are
  // scaled down later.
  TTF_Font* font = TTF_OpenFont((std::string(TD_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf").c_str(), 200);
  ASSERT_TRUE(font) << TTF_GetError();
  // The plate's round ends take a little of its width.
  const float room = plate->size.x - plate->size.y / 4;
  std::vector<std::string> shown;
  using Kind = towers::UpgradeHouse::Kind;
  const std::pair<Kind, const eng::CodePath*> kinds[] = {{Kind::Archer, &paths::ArcherTower},
                                                         {Kind::Barrack, &paths::BarrackTower},
                                                         {Kind::Cannon, &paths::CannonTower},
                                                         {Kind::Mage, &paths::MageTower}};
  // Each kind goes through four steps, from tower 0 to 1 up to tower 3 to 4. The inner read is
  // nested because DescribeLevel compares the standing tower with the next one, so both must be
  // loaded together. The strings are copied out, and nothing refers to the templates afterwards.
  for (auto& [kind, family] : kinds)
    for (int index = 1; index <= 4; ++index)
      w.ReadTemplate((*family)(index - 1), [&](const eng::GameObject& tower) {
        for (auto& c : tower.components())
          if (auto* house = dynamic_cast<const towers::UpgradeHouse*>(c.get()))
            w.ReadTemplate((*family)(index), [&](const eng::GameObject& next) {
              shown.push_back(towers::Upgrade::LabelFor(kind, index));
              shown.push_back(house->DescribeLevel(next));
            });
      });
  for (const eng::CodePath* menu : {&paths::ArcherMenu, &paths::BarrackMenu, &paths::CannonMenu, &paths::MageMenu})
    w.ReadTemplate((*menu)(4), [&](const eng::GameObject& top) {
      // Children without an ability are skipped.
      for (auto* child : top.children())
        if (auto* ability = child->GetComponent<towers::UpgradeAbility>())
          shown.insert(shown.end(), ability->texts.begin(), ability->texts.end());
    });
  // Guards against loops that quietly find nothing. With one house per tower the level steps give
  // 4 x 4 x 2 = 32 strings, so at least eight must come from the ability buttons.
  EXPECT_GE(shown.size(), 40u);
  for (const std::string& text : shown) {
    int wpx = 0, hpx = 0;
    ASSERT_EQ(TTF_SizeUTF8(font, text.c_str(), &wpx, &hpx), 0);
    // Treats fontSize as the height of a line: a text 2400 px wide in a font 240 px high would be
    // 200 units wide at fontSize 20.
    float width = float(wpx) / TTF_FontHeight(font) * line->fontSize;
    EXPECT_LE(width, room) << "'" << text << "'";
  }
  TTF_CloseFont(font);
  TTF_Quit();
}
