// The barracks: training through the gate, leading soldiers to their spots,
// replacements, the info page and menu, the rally point and its zone, an
// upgrade's hand-over; and level 1 with a barracks on the road.
#include <gtest/gtest.h>

#include <vector>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "game/scenario.h"
#include "platform/backend.h"
#include "test_world.h"
#include "units/barracks.h"
#include "units/soldier.h"

using battle::EnemyController;
using testing_world::TestWorld;
using units::Barrack;
using units::KnightController;

namespace {

constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/UnitsFx";
// A short step keeps positions precise: at 1 unit per second a soldier moves 0.01 in a frame, well
// inside the 0.05 allowed around the gate.
constexpr float kDt = 0.01f;

// Each test gets its own world with the fixture field in it. Tests call Build and then let time
// pass, since soldiers arrive over the following seconds and not with the building.
class Barracks : public ::testing::Test {
 protected:
  Barracks() : t(kFixtures) {
    // A static, so a battle finished in an earlier test would otherwise still count as finished
    // here.
    battle::Manager::isFinishing = false;
    t.EnsureCamera();
    t->Instantiate("Fx/Field", {});
  }
  Barrack* Build(eng::Vec3 at = {}) {
    eng::GameObject* o = t->Instantiate("Barrack/Barrack0", at);
    return o->GetComponent<Barrack>();
  }
  // Slots run from 1 to 3, and a null one is empty, either not trained yet or waiting for a
  // replacement.
  int Soldiers(Barrack* b) {
    int n = 0;
    for (int i = 1; i <= 3; ++i) n += b->knight(i) ? 1 : 0;
    return n;
  }
  // Reads a value from the info page by its place in the canvas's tree, so the tests depend on the
  // order of children in the fixture.
  std::string Row(int r) {
    return t->Find("Canvas_Info")->GetChild(1)->GetChild(0)->GetChild(r)->GetChild(0)->GetComponent<eng::Text>()->text;
  }
  TestWorld t;
};

TEST_F(Barracks, TrainsThreeSoldiersThroughTheGateASecondApartWhoWalkToTheirSpots) {
  Barrack* b = Build({1, 1, 0});
  auto* gateAnim = b->gameObject()->GetComponent<eng::Animator>();
  t.Frame(kDt);
  const int expected[] = {0, 1, 2, 3};
  // Looks one frame after each full second: nobody at 0 s, then one more soldier each time. The
  // newest is checked while still at the gate, half a unit to the right of the barracks.
  for (int s = 0; s <= 3; ++s) {
    if (s > 0) t.Seconds(1, kDt);
    t.Frame(kDt);
    EXPECT_EQ(Soldiers(b), expected[s]) << s << " s";
    if (s == 0) continue;
    KnightController* k = b->knight(s);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->gameObject()->name, "Knight" + std::to_string(s));
    EXPECT_EQ(k->gameObject()->parent(), b->gameObject());
    EXPECT_LT((k->gameObject()->position() - eng::Vec3(1.5f, 1, 0)).magnitude(), 0.05f) << "at the gate";
    EXPECT_EQ(gateAnim->stateName(), "Open");
  }
  // The rally point is 2 below the barracks; TimeToMove 1 unit/s.
  t.Seconds(3, kDt);
  // The rally point is (1, -1). Soldier 1 stands 0.15 left and 0.1 above it, soldier 2 0.1 below,
  // soldier 3 0.15 right and 0.1 above. From the gate the walk is about 2 units, so 3 s is enough
  // even for the last one out.
  const eng::Vec3 spots[] = {{0.85f, -0.9f, 0}, {1, -1.1f, 0}, {1.15f, -0.9f, 0}};
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(eng::SamePosition(b->knight(n)->gameObject()->position(), spots[n - 1])) << n;
    EXPECT_TRUE(eng::SamePosition(b->knight(n)->positionFlag, spots[n - 1])) << n;
    EXPECT_EQ(b->knight(n)->_anim->stateName(), "Idle") << n;
  }
}

TEST_F(Barracks, ADeadSoldierComesBackAfterItsOwnTimeOrTheBarracksTenSecondRequest) {
  // With 8 s the soldier's own time comes first. With 12 s the barracks' request gets there
  // sooner, at about 11 s. With 0 the soldier does not return at once but waits for that same
  // request.
  struct Case {
    int timerespawn;
    float earliest, latest;  // seconds after the death
  } cases[] = {{8, 7.95f, 8.1f}, {12, 10.95f, 11.6f}, {0, 10.95f, 11.6f}};
  for (auto c : cases) {
    // A separate world for each case, so requests still pending from one death cannot bring back
    // the soldier of the next.
    TestWorld w(kFixtures);
    w->Instantiate("Fx/Field", {});
    Barrack* b = w->Instantiate("Barrack/Barrack0", {})->GetComponent<Barrack>();
    w.Seconds(14, kDt);  // past the requests made while it trained
    KnightController* k = b->knight(2);
    ASSERT_NE(k, nullptr);
    k->timerespawn = c.timerespawn;
    k->TakeDame(1000);
    eng::Ref<eng::GameObject> fallen = k->gameObject();  // a replacement may reuse its memory
    double died = w->time().time;
    // Stays -1 if nobody returns within the 13 s, and then fails the lower bound below.
    double back = -1;
    while (w->time().time - died < 13) {
      w.Frame(kDt);
      // A filled slot is not enough, as it may still hold the fallen soldier; the old object must
      // be gone as well.
      if (b->knight(2) && !fallen) {
        back = w->time().time - died;
        break;
      }
    }
    EXPECT_GE(back, c.earliest) << c.timerespawn;
    EXPECT_LE(back, c.latest) << c.timerespawn;
    EXPECT_EQ(Soldiers(b), 3);
  }
}

// The fixture soldier: 50 health, 4 damage. Health levels add 30 then 70,
// blades 2 then 5.
TEST_F(Barracks, AbilitiesStrengthenTheSoldiersOutAndTheirReplacements) {
  Barrack* b = Build();
  EXPECT_FALSE(b->Sells("Health")) << "nothing for sale without bonuses";
  b->healthBonus = {30, 70};
  b->dameBonus = {2, 5};
  t.Seconds(14, kDt);
  ASSERT_EQ(Soldiers(b), 3);
  b->knight(1)->TakeDame(20);
  // Read back after the blow, so the test does not depend on how damage is worked out.
  float wounded = b->knight(1)->currentHeal;
  b->Buy("Health", 1, "Health");
  b->Buy("Health", 2, "Health");
  b->Buy("Blades", 1, "Blades");
  // A level's bonus is a total, not an addition to the level before: 50 + 70 = 120, not 150.
  // Current health rises by the same 70, and damage becomes 4 + 2 = 6.
  EXPECT_EQ(b->knight(1)->maxHeal, 120);
  EXPECT_EQ(b->knight(1)->currentHeal, wounded + 70) << "the wound stays";
  EXPECT_EQ(b->knight(2)->dame, 6);
  eng::Ref<eng::GameObject> fallen = b->knight(3)->gameObject();
  b->knight(3)->TakeDame(1000);
  // Gives up after 1200 frames, which is 12 s and longer than a replacement takes.
  for (int i = 0; i < 1200 && !(b->knight(3) && !fallen); ++i) t.Frame(kDt);
  ASSERT_NE(b->knight(3), nullptr);
  // Gives the new soldier a frame of its own before its numbers are read.
  t.Frame(kDt);
  EXPECT_EQ(b->knight(3)->maxHeal, 120);
  EXPECT_EQ(b->knight(3)->currentHeal, 120) << "a replacement comes out whole";
  EXPECT_EQ(b->knight(3)->dame, 6);
  EXPECT_EQ(b->BoughtSummary(), "Health 2, Blades 1");
}

TEST_F(Barracks, TwoDeathsAtOnceBringOneSoldierPerRequestLowerSlotFirst) {
  Barrack* b = Build();
  t.Seconds(14, kDt);
  // Soldier 3 is killed before soldier 1, so the order of the deaths cannot explain why slot 1 is
  // filled first.
  KnightController *k1 = b->knight(1), *k3 = b->knight(3);
  eng::Ref<eng::GameObject> first = k1->gameObject();
  k3->TakeDame(1000);
  k1->TakeDame(1000);
  t.Seconds(7.9f, kDt);
  EXPECT_EQ(Soldiers(b), 1);
  t.Seconds(0.2f, kDt);  // both asked for 8 s
  ASSERT_NE(b->knight(1), nullptr);
  ASSERT_NE(b->knight(3), nullptr);
  EXPECT_FALSE(first);
  // Children are numbered in the order they were added, so the lower index shows that slot 1 was
  // filled before slot 3.
  EXPECT_LT(b->knight(1)->gameObject()->siblingIndex(), b->knight(3)->gameObject()->siblingIndex());
}

TEST_F(Barracks, ASoldierKilledOnItsWayToTheSpotLiesStill) {
  Barrack* b = Build({1, 1, 0});
  t.Seconds(1.5f, kDt);  // the first is out of the gate, walking
  KnightController* k = b->knight(1);
  ASSERT_NE(k, nullptr);
  k->TakeDame(1000);
  // Taken at the moment of death; any walking left over would move the body away from here in the
  // next half second.
  eng::Vec3 fell = k->gameObject()->position();
  t.Seconds(0.5f, kDt);
  EXPECT_TRUE(eng::SamePosition(k->gameObject()->position(), fell));
  EXPECT_EQ(k->_anim->stateName(), "Die");
}

TEST_F(Barracks, TheInfoPageShowsTheSoldiersNumbersAndTheMenuTogglesOnClicks) {
  Barrack* b = Build();
  t.Seconds(1.5f, kDt);
  t.TapWorld({0, 0});
  t.Frame(kDt);
  ASSERT_NE(b->menu(), nullptr);
  EXPECT_EQ(b->menu()->parent(), b->gameObject());
  EXPECT_TRUE(t->Find("Canvas_Info")->GetComponent<eng::Canvas>()->enabled());
  EXPECT_EQ(Row(1), "50");
  EXPECT_EQ(Row(2), "4");
  EXPECT_EQ(Row(3), "None");
  EXPECT_EQ(Row(4), "8");
  // The same tap that opened the menu closes it, and the info page goes with it.
  t.TapWorld({0, 0});
  t.Seconds(0.2f, kDt);
  EXPECT_EQ(b->menu(), nullptr);
  EXPECT_FALSE(t->Find("Canvas_Info")->GetComponent<eng::Canvas>()->enabled());

  // The values sit on both sides of the limits: below 5 is None, 5 to 9 is Low, and 10 is already
  // Medium.
  struct Label { int armor; const char* text; } labels[] = {{4, "None"}, {5, "Low"}, {9, "Low"}, {10, "Medium"}};
  for (auto l : labels) EXPECT_EQ(Barrack::ArmorLabel(l.armor), l.text) << l.armor;
}

TEST_F(Barracks, MovingTheRallyPointRecallsTheFightersAndLeavesTheIdleOneFree) {
  Barrack* b = Build();
  // Long enough for the third soldier, out at 3 s, to have walked to its spot.
  t.Seconds(6, kDt);
  eng::GameObject* zone = b->gameObject()->FindChild("Zone");
  eng::GameObject* flag = b->gameObject()->FindChild("Flag");
  // Soldiers 1 and 2 fight; soldier 3 stands idle.
  std::vector<EnemyController*> enemies;
  b->knight(3)->radius = 0;  // sees nobody
  for (int n = 1; n <= 2; ++n) {
    KnightController* k = b->knight(n);
    eng::Vec3 at = k->gameObject()->position() + eng::Vec3(0.2f, 0, 0);
    auto* e = t->Instantiate("Enemy/Grunt", at)->GetComponent<EnemyController>();
    // The enemy must stay beside its soldier, or the fight could end before the rally point moves.
    e->movespeed = 0;
    // A fight is held from both ends: the soldier keeps the enemy as object and as component, and
    // the enemy keeps the soldier. Moving the rally point has to clear both, which is checked
    // further down.
    k->target = e->gameObject();
    k->_target = e;
    e->_KnightToFight = k->gameObject();
    enemies.push_back(e);
  }
  t.TapWorld(flag->position().xy());
  t.Frame(kDt);
  EXPECT_TRUE(zone->activeSelf());
  t.TapWorld(flag->position().xy());  // a second click on the flag changes nothing
  t.Frame(kDt);
  EXPECT_TRUE(zone->activeSelf());

  // With the zone open, a tap inside it becomes the new rally point and closes the zone.
  t.TapWorld({1.5f, -1});
  t.Frame(kDt);
  EXPECT_FALSE(zone->activeSelf());
  EXPECT_NEAR(flag->position().x, 1.5f, 1e-5);
  EXPECT_NEAR(flag->position().y, -1, 1e-5);
  EXPECT_NE(t->Find("Marker"), nullptr);
  // The fighters are pulled out of their fights and have allowMove off until they arrive, while
  // the idle soldier keeps it on throughout. After 3 s all three stand on the new spots with it on
  // again.
  for (int n = 1; n <= 2; ++n) {
    EXPECT_FALSE(b->knight(n)->target) << n;
    EXPECT_FALSE(b->knight(n)->allowMove) << n;
    EXPECT_FALSE(enemies[n - 1]->_KnightToFight) << "the enemy walks on";
  }
  EXPECT_TRUE(b->knight(3)->allowMove);
  t.Seconds(3, kDt);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(eng::SamePosition(b->knight(n)->gameObject()->position(), b->Spot(n))) << n;
    EXPECT_TRUE(b->knight(n)->allowMove) << n;
  }
}

TEST_F(Barracks, AnUpgradedBarracksRecreatesSoldiersInPlaceAndFillsAnUnrecordedSlotThroughTheGate) {
  Barrack* old = Build();
  t.Seconds(4.5f, kDt);
  old->knight(2)->TakeDame(1000);
  // Too short for a replacement, so slot 2 is still empty when the positions are recorded.
  t.Seconds(1.1f, kDt);
  // Stores where the living soldiers stand in pos1 to pos3. An empty slot is left at the zero
  // vector, which stands for no soldier.
  old->GetinforKnight();
  EXPECT_EQ(old->pos2, eng::Vec3()) << "no living soldier in slot 2";
  eng::Vec3 p1 = old->knight(1)->gameObject()->position();

  Barrack* fresh = t->Instantiate("Barrack/Barrack0", {3, 0, 0})->GetComponent<Barrack>();
  // This and the positions must be set before the new barracks runs its first frame, which is when
  // it recreates the soldiers. pos2 is not handed over, so slot 2 counts as unrecorded.
  fresh->spawnfirsttime = false;
  fresh->pos1 = old->pos1;
  fresh->pos3 = old->pos3;
  eng::Destroy(old->gameObject());
  t.Frame(kDt);
  ASSERT_NE(fresh->knight(1), nullptr);
  ASSERT_NE(fresh->knight(3), nullptr);
  // The new barracks stands 3 units away from the old one, so a soldier this close to p1 can only
  // have come from the recorded position.
  EXPECT_LT((fresh->knight(1)->gameObject()->position() - p1).magnitude(), 0.05f) << "in place, no gate";
  EXPECT_EQ(fresh->knight(2), nullptr) << "an unrecorded middle slot waits for a request";
  t.Seconds(10.1f, kDt);
  ASSERT_NE(fresh->knight(2), nullptr) << "then comes through the gate";
  EXPECT_EQ(fresh->gameObject()->GetComponent<eng::Animator>()->stateName(), "Open");
}

TEST_F(Barracks, TheRallyPointStartsOnTheNearestPathPointOrTheOrigin) {
  // B is the nearest of the three points, and it is neither first nor last, so choosing by order
  // would fail. Without a path the flag moves to the origin and does not stay at (1, 0), where it
  // was put.
  for (bool withPath : {true, false}) {
    TestWorld w(kFixtures);
    if (withPath) {
      eng::GameObject* p = w->CreateObject("Road");
      p->tag = "Path";
      w->CreateObject("A", p)->setPosition({5, 5, 0});
      w->CreateObject("B", p)->setPosition({2, -1, 0});
      w->CreateObject("C", p)->setPosition({-3, 0, 0});
    }
    eng::GameObject* barrack = w->CreateObject("Barrack");
    barrack->setPosition({1, 1, 0});
    eng::GameObject* rally = w->CreateObject("Flag", barrack);
    rally->setPosition({1, 0, 0});
    rally->AddComponent<units::FlagPos>();
    w.Frame(kDt);
    eng::Vec3 want = withPath ? eng::Vec3(2, -1, 0) : eng::Vec3();
    EXPECT_TRUE(eng::SamePosition(rally->position(), want)) << withPath;
  }
}

TEST(BarracksScenario, Level1BarracksSoldiersHoldTheRoad) {
  int soldiers = 0, fighting = 0;
  bool builtHeard = false, strikeHeard = false;
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_barracks.txt", "", [&](eng::World& w, eng::Assets&) {
    soldiers = static_cast<int>(w.FindObjectsOfType<KnightController>().size());
    for (auto* e : w.FindObjectsOfType<EnemyController>())
      if (e->StartAttack && e->_KnightToFight) ++fighting;
    // Sounds can be checked only if the world plays into a recorder; otherwise both flags stay
    // false and the test fails.
    if (auto* rec = dynamic_cast<eng::RecordingAudioSink*>(&w.audio()))
      for (auto& e : rec->events) {
        // rfind with position 0 tests for a prefix, so any numbered variant of the building sound
        // counts.
        builtHeard |= e.clip.rfind("tower_barrack_built_", 0) == 0;
        strikeHeard |= e.clip == "enemy_strike";
      }
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(builtHeard) << "a barracks is built with its own sound, as every tower is";
  EXPECT_TRUE(strikeHeard) << "enemies striking back at soldiers are heard";
  EXPECT_NE(r.json.find("\"towers\":{\"Barrack\":1}"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
  EXPECT_GE(soldiers, 2) << r.json;
  // Soldiers killed some of the first wave (the bounty raised the gold
  // above what the build left) or are fighting now.
  auto money = r.json.find("\"money\":");
  ASSERT_NE(money, std::string::npos);
  // The 8 skips \"money\": with its quotes and colon, and stoi stops at the first character that
  // is not a digit. The kills below are read the same way, as that key has the same length.
  int gold = std::stoi(r.json.substr(money + 8));
  EXPECT_TRUE(gold > 250 - 70 || fighting > 0) << r.json;
  // All three still stand, and together they have killed a few already.
  EXPECT_NE(r.json.find("\"KnightController\":3}"), std::string::npos) << r.json;
  auto kills = r.json.find("\"kills\":");
  ASSERT_NE(kills, std::string::npos);
  EXPECT_GE(std::stoi(r.json.substr(kills + 8)), 3) << r.json;
}

}  // namespace
