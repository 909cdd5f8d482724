// The two powers: buttons, markers dragged onto allowed ground, the meteor
// rain's timing, count, fall and perks, the reinforcements' drop, cancel,
// the cool-down overlay (including a cool-down of 0 or less) and a fresh
// start every battle.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "battle/manager.h"
#include "battle/progress.h"
#include "projectiles/explosion.h"
#include "spells/meteor.h"
#include "spells/power_button.h"
#include "spells/spell_marker.h"
#include "test_world.h"
#include "units/golem.h"

using spells::RainFire;
using spells::RainPos;
using spells::Set_Viking;
using spells::Spell_manager;
using spells::Viking_Spawn;
using testing_world::TestWorld;

namespace {

// Plays the two powers through a simulated pointer in small fixed time steps and checks what
// appears in the world. A test presses a button to bring out its marker, drags the marker over the
// road and lets go, then watches for meteors, blasts or fighters and for the cool-down. The
// cool-down flags are static and so shared by every world, which is why cases run in one world
// wait for a cool-down to end before the next cast. Perks are read from the stored progress and
// have to be written before the set-up that applies them.
constexpr float kDt = 0.01f;
const eng::Vec2 kOnRoad{0.2f, 0.1f};
const eng::Vec2 kOffRoad{0.5f, 3};

class Powers : public ::testing::Test {
 protected:
  Powers() : t(TD_TEST_FIXTURES "/templates/SpellsFx") {
    // Static, and set to true by the overlay test, so each test has to clear it or the buttons
    // would ignore presses.
    battle::Manager::isFinishing = false;
    // Pointer positions are converted through the main camera, so it has to exist before any test
    // moves the pointer.
    t.EnsureCamera();
    t->Instantiate("Fx/Road", {});
    eng::GameObject* ui = t->Instantiate("UI/Powers", {-6, -4, 0});
    rain = ui->FindChild("Rain")->GetComponent<Spell_manager>();
    viking = ui->FindChild("Viking")->GetComponent<Set_Viking>();
    t.Frame(kDt);
  }
  void Pointer(eng::Vec2 at, bool pressed, bool held, bool released) {
    eng::PointerState s;
    s.pressed = pressed;
    s.held = held;
    s.released = released;
    // Tests give world positions while the pointer works in view space, so the spot is converted
    // with the camera as it stands now.
    s.view = t->mainCamera()->WorldToView(at);
    t->SetPointer(s);
  }
  // Presses at `at`, holds there a few frames, lets go; then one more frame.
  void DragTo(eng::Vec2 at) {
    // The press is true for one frame only; the following frames report the pointer as held, which
    // makes this one drag and not several presses.
    Pointer(at, true, true, false);
    t.Frame(kDt);
    Pointer(at, false, true, false);
    t.Frames(5, kDt);
    Pointer(at, false, false, true);
    t.Frame(kDt);
    // Leaves the pointer idle for whichever frame comes next, so the release is not seen twice.
    Pointer(at, false, false, false);
  }
  RainPos* Marker() const { return rain->marker ? rain->marker->GetComponent<RainPos>() : nullptr; }
  std::string Icon(spells::PowerButton* b) { return b->gameObject()->GetComponent<eng::Image>()->sprite.name; }

  TestWorld t;
  Spell_manager* rain = nullptr;
  Set_Viking* viking = nullptr;
};

TEST_F(Powers, MeteorsLeaveThreeTenthsApartFromAboveTheViewAndTheMarkerGoesAfterTheLast) {
  // A plain count of 3 gives 3 meteors of damage 10; with the perks it is 3 + 2 = 5 meteors of
  // damage 25. A fraction earns no meteor of its own: 2.5 gives 2, and 0.5 gives none.
  struct Case {
    bool perks;  // "Rainupgrade1", "Rainupgrade2" and "Rainupgrade5"
    float numberRain;
    int meteors, dame;
  } cases[] = {{false, 3, 3, 10}, {true, 3, 5, 25}, {false, 2.5f, 2, 10}, {false, 0.5f, 0, 10}};
  for (auto c : cases) {
    for (int node : {1, 2, 5}) progress::Set(progress::PerkKey(progress::Branch::Rain, node), c.perks ? 1 : 0);
    rain->ShowRain();
    RainPos* m = Marker();
    ASSERT_NE(m, nullptr);
    m->numberRain = c.numberRain;  // before its set-up adds the perk's two
    // Turns empty when the marker is destroyed, which is how the loop below learns the moment it
    // went.
    eng::Ref<eng::GameObject> marker = m->gameObject();
    DragTo(kOnRoad);
    double cast = t->time().time;
    EXPECT_TRUE(Spell_manager::countTime) << "the cool-down starts with the rain";

    // Objects stay in the world for many frames, so each is recorded only the first time it is
    // met. The flag keeps a meteor and a blast apart even under the same key.
    std::set<std::pair<uint64_t, bool>> seen;  // (object, is a blast)
    auto id = [](const eng::Component* c) {
      eng::ObjectKey k = c->gameObject()->key();
      // Generation goes in the high half and index in the low half, so an index used again under a
      // new generation counts as a new object.
      return (uint64_t{k.gen} << 32) | k.index;
    };
    std::vector<float> leftAt;
    std::vector<eng::Vec3> blasts;
    double goneAt = -1;
    // 200 frames of 0.01 s make 2 s, enough for the longest case: five meteors end at 0.3 * 5 +
    // 0.2 = 1.7 s. The world is inspected before each step, so a new meteor is seen where it was
    // created.
    for (int i = 0; i < 200; ++i) {
      for (auto* f : t->FindObjectsOfType<RainFire>()) {
        if (!seen.insert({id(f), false}).second) continue;
        leftAt.push_back(static_cast<float>(t->time().time - cast));
        // Not yet moved: one camera half-height above the spot.
        EXPECT_TRUE(eng::SamePosition(f->gameObject()->position(), {kOnRoad.x, kOnRoad.y + 5, 0}));
      }
      for (auto* e : t->FindObjectsOfType<projectiles::Explosion>()) {
        if (!seen.insert({id(e), true}).second) continue;
        blasts.push_back(e->gameObject()->position());
        EXPECT_EQ(e->dame, c.dame) << c.perks;
      }
      if (!marker && goneAt < 0) goneAt = t->time().time - cast;
      t.Frame(kDt);
    }
    ASSERT_EQ(static_cast<int>(leftAt.size()), c.meteors) << c.numberRain << " perks " << c.perks;
    // Each wait may end up to a frame late.
    for (size_t i = 0; i < leftAt.size(); ++i) EXPECT_NEAR(leftAt[i], 0.3f * i, kDt * (i + 1)) << i;
    EXPECT_EQ(blasts.size(), leftAt.size());
    // Blasts may scatter up to 0.2 from the spot on each axis; the small extra absorbs float
    // rounding.
    for (auto b : blasts) {
      EXPECT_LE(std::fabs(b.x - kOnRoad.x), 0.2f + 1e-4f);
      EXPECT_LE(std::fabs(b.y - kOnRoad.y), 0.2f + 1e-4f);
    }
    // The marker outlasts one full wait per meteor plus 0.2 s, so even a rain of none keeps it for
    // 0.2 s. The margin grows with the number of waits, since each can overrun by a frame.
    EXPECT_NEAR(goneAt, 0.3f * c.meteors + 0.2f, kDt * (c.meteors + 2)) << "1.1 s for three";
    t.Seconds(40, kDt);  // cool down for the next case
    EXPECT_FALSE(Spell_manager::countTime);
  }
}

TEST_F(Powers, ALetGoOffTheRoadCastsNothingAndTheMarkerCanBeDraggedOnAcrossAdjoiningAreas) {
  rain->ShowRain();
  t.Frame(kDt);
  DragTo(kOffRoad);
  ASSERT_NE(Marker(), nullptr) << "still out";
  EXPECT_TRUE(Marker()->move);
  EXPECT_FALSE(Spell_manager::countTime) << "nothing spent";
  EXPECT_TRUE(t->FindObjectsOfType<RainFire>().empty());
  EXPECT_EQ(Icon(rain), "cancel");

  // Into area A, on into the overlap with B, then out of A but still on B.
  Pointer({0, 0}, true, true, false);
  t.Frame(kDt);
  EXPECT_TRUE(t->pressTaken()) << "a press moves the marker, not the view";
  Pointer({0, 0}, false, true, false);
  t.Frames(2, kDt);
  // At 0.9 the marker is over both areas and at 2.2 over B alone. Leaving A must not withdraw the
  // permission that B still gives.
  for (float x : {0.9f, 2.2f}) {
    Pointer({x, 0}, false, true, false);
    t.Frames(4, kDt);
  }
  Pointer({2.2f, 0}, false, false, true);
  t.Frame(kDt);
  EXPECT_TRUE(Spell_manager::countTime) << "let go over B";
  EXPECT_FALSE(Marker()->move);
  EXPECT_EQ(Icon(rain), "normal") << "the icon is back once it rains";
  Pointer({-3, 2}, true, true, false);
  t.Frame(kDt);
  EXPECT_FALSE(t->pressTaken()) << "the marker let go of the pointer";
}

TEST_F(Powers, ASecondPressCancelsTheMarkerAndStartsNoCoolDown) {
  // The casts give the list one element type, so the same steps run for both buttons.
  for (spells::PowerButton* b : {static_cast<spells::PowerButton*>(rain), static_cast<spells::PowerButton*>(viking)}) {
    auto press = [&] { b == rain ? rain->ShowRain() : viking->ShowViking(); };
    press();
    t.Frame(kDt);
    ASSERT_TRUE(b->marker);
    EXPECT_EQ(Icon(b), "cancel");
    // Held apart from the button's own reference, to show that the object itself is destroyed and
    // not merely forgotten.
    eng::Ref<eng::GameObject> marker = b->marker;
    press();
    t.Frame(kDt);
    EXPECT_FALSE(marker);
    EXPECT_EQ(Icon(b), "normal");
    EXPECT_FALSE(Spell_manager::countTime || Set_Viking::countTime);
  }
}

TEST_F(Powers, ReinforcementsDropExactlyTwoFightersAtTheMarkersTwoPoints) {
  viking->ShowViking();
  t.Frame(kDt);
  eng::Ref<eng::GameObject> marker = viking->marker;
  DragTo(kOnRoad);
  auto fighters = t->FindObjectsOfType<units::Golem>();
  ASSERT_EQ(fighters.size(), 2u);
  // With the marker at (0.2, 0.1) the fighters stand at (-0.1, 0.1) and (0.6, 0). The check relies
  // on the search returning them in this order.
  EXPECT_TRUE(eng::SamePosition(fighters[0]->gameObject()->position(), {kOnRoad.x - 0.3f, kOnRoad.y, 0}));
  EXPECT_TRUE(eng::SamePosition(fighters[1]->gameObject()->position(), {kOnRoad.x + 0.4f, kOnRoad.y - 0.1f, 0}));
  EXPECT_TRUE(Set_Viking::countTime);
  EXPECT_FALSE(Spell_manager::countTime) << "each power cools on its own";
  EXPECT_EQ(Icon(viking), "normal");
  t.Seconds(0.25f, kDt);
  EXPECT_FALSE(marker) << "gone 0.2 s after the drop";
  EXPECT_EQ(t->FindObjectsOfType<units::Golem>().size(), 2u) << "one drop only";
}

TEST_F(Powers, TheOverlayShrinksWithTheCoolDownAndPressesWaitForItsEnd) {
  // Setting the flag directly starts a cool-down without a cast.
  Set_Viking::countTime = true;  // cooling: 20 s
  viking->ShowViking();
  EXPECT_FALSE(viking->marker) << "ignored while cooling";
  auto* overlay = viking->_blackImage.get();
  t.Seconds(5, kDt);
  // After 5 of 20 s, 15 / 20 = 0.75 is left. The next wait goes 0.05 s past the end to allow for
  // late frames.
  EXPECT_NEAR(overlay->fillAmount, 0.75f, 0.01f);
  t.Seconds(15.05f, kDt);
  EXPECT_FALSE(Set_Viking::countTime);
  EXPECT_FLOAT_EQ(viking->timer, 20);

  battle::Manager::isFinishing = true;
  viking->ShowViking();
  EXPECT_FALSE(viking->marker) << "ignored once the battle is over";
}

TEST_F(Powers, CoolDownPerksShortenEveryCastButTheFirstAndZeroOrLessIsReadyAtOnce) {
  EXPECT_FLOAT_EQ(Spell_manager::OverlayFill(-1, 0), 0) << "nothing to divide by";
  EXPECT_FLOAT_EQ(Spell_manager::OverlayFill(45, 30), 1.5f) << "above 1 shows full";
  // Both perks take 20 s off; what is left of 0 or less means no cool-down.
  struct Case {
    // A template of 30 cools 30 s the first time and 10 s after that. 20 leaves 0 and 15 leaves
    // -5, so neither cools at all, not even on the first cast.
    float template_, first, second;  // seconds each cast cools
  } cases[] = {{30, 30, 10}, {20, 0, 0}, {15, 0, 0}};
  for (auto c : cases) {
    TestWorld w(TD_TEST_FIXTURES "/templates/SpellsFx");
    for (int node : {3, 4}) progress::Set(progress::PerkKey(progress::Branch::Rain, node), 1);
    auto* b = w->Instantiate("UI/Powers", {})->FindChild("Rain")->GetComponent<Spell_manager>();
    // Has to come before the first frame, whose set-up takes the perks' 20 s off this value.
    b->colddown = c.template_;
    w.Frame(kDt);
    EXPECT_FLOAT_EQ(b->colddown, c.template_ - 20);
    for (float lasts : {c.first, c.second}) {
      Spell_manager::countTime = true;
      w.Frame(kDt);
      EXPECT_EQ(Spell_manager::countTime, lasts > 0) << c.template_;
      if (lasts <= 0) {
        EXPECT_FLOAT_EQ(b->_blackImage->fillAmount, 0) << "an empty overlay";
        continue;
      }
      // One frame has already passed, so a 10 s cool-down is checked at about 9.96 s, still
      // running, and at about 10.06 s, over.
      w.Seconds(lasts - 0.05f, kDt);
      EXPECT_TRUE(Spell_manager::countTime) << c.template_ << " " << lasts;
      w.Seconds(0.1f, kDt);
      EXPECT_FALSE(Spell_manager::countTime) << c.template_ << " " << lasts;
    }
  }
}

TEST_F(Powers, BothPowersAreReadyWhenANewBattleStarts) {
  // Left on as if the last battle ended while both were cooling; the first frame of the new
  // world's buttons has to clear them.
  Spell_manager::countTime = Set_Viking::countTime = true;
  TestWorld next(TD_TEST_FIXTURES "/templates/SpellsFx");
  next->Instantiate("UI/Powers", {});
  next.Frame(kDt);
  EXPECT_FALSE(Spell_manager::countTime);
  EXPECT_FALSE(Set_Viking::countTime);
}

}  // namespace
