// Ground enemies walking their paths: destinations, arrival, the goal,
// facing, animation and drawing order, and freezing at the end of a battle.
#include <gtest/gtest.h>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle_test_fixture.h"
#include "test_world.h"

using battle::EnemyController;
using battle::Manager;
using eng::Vec3;
using testing_world::TestWorld;

namespace {

// Checks how an enemy chooses its next point, walks, turns, sorts its sprite, reaches the goal and
// stands still. Walker runs one frame in which the enemy fills `Paths_Pos` from its path with
// random shifts, and a test that needs exact positions passes `dests` to replace that list. The
// enemy walks to the nearest entry and drops it after arriving, while reaching the last entry of
// the list counts as the goal and removes the enemy. Tests that only look at the animation or
// drawing order set the time scale to 0, which keeps the step running without movement.
class EnemyWalk : public BattleTest {
 protected:
  EnemyWalk() : BattleTest(false) {}

  // A walker (speed 1) at `at` on a path, set up; then its destinations
  // are replaced by `dests` when given, to take the random shifts away.
  EnemyController* Walker(Vec3 at, eng::GameObject* path, std::vector<Vec3> dests = {}) {
    eng::GameObject* o = t->Instantiate("Battle/Walker", at);
    auto* e = o->GetComponent<EnemyController>();
    e->Path = path;
    t.Frame(kDt);
    if (!dests.empty()) {
      // The setup frame fills this list, so fixed destinations can go in only afterwards. That
      // frame may also have moved the walker, so it is put back.
      e->Paths_Pos = dests;
      o->setPosition(at);
    }
    return e;
  }
  int Change(EnemyController* e) { return e->_anim->GetInteger("Change"); }
  Vec3 Pos(EnemyController* e) { return e->gameObject()->position(); }

};

TEST_F(EnemyWalk, EachEnemyShiftsEveryWaypointItsOwnWay) {
  eng::GameObject* path = MakePath({{0, 0, 0}, {3, 1, 0}, {6, -2, 0}});
  EnemyController* a = Walker({-1, 0, 0}, path);
  EnemyController* b = Walker({-1, 0, 0}, path);
  for (auto* e : {a, b}) {
    ASSERT_EQ(e->Paths.size(), 3u);
    ASSERT_EQ(e->Paths_Pos.size(), 3u);
    EXPECT_EQ(e->currentHeal, e->maxHeal);
    EXPECT_EQ(e->slider.get(), e->gameObject()->FindChild("HealBar/slider"));
    for (int i = 0; i < 3; ++i) {
      Vec3 shift = e->Paths_Pos[i] - path->GetChild(i)->position();
      // A waypoint at (3, 1) may become x 3.05 to 3.1 and y 1.05 to 1.3. The 1e-6 absorbs float
      // rounding from adding the shift and subtracting it again.
      EXPECT_GE(shift.x, 0.05f - 1e-6f);
      EXPECT_LE(shift.x, 0.1f + 1e-6f);
      EXPECT_GE(shift.y, 0.05f - 1e-6f);
      EXPECT_LE(shift.y, 0.3f + 1e-6f);
      EXPECT_EQ(shift.z, 0);
    }
  }
  EXPECT_NE(a->Paths_Pos, b->Paths_Pos);
}

TEST_F(EnemyWalk, HeadsForTheNearestDestinationWithinReach) {
  // The tie shows that an equal distance replaces the earlier choice. In the depth case 1.5 beats
  // 2 only because z is left out, since the second point is 50 deep.
  struct Case {
    const char* what;
    std::vector<Vec3> dests;
    Vec3 expect;
  } cases[] = {
      {"nearest", {{5, 0, 0}, {1, 0, 0}, {9, 0, 0}}, {1, 0, 0}},
      {"a later entry wins a tie", {{1, 0, 0}, {-1, 0, 0}, {0, 3, 0}}, {-1, 0, 0}},
      {"depth does not count", {{2, 0, 0}, {1.5f, 0, 50}}, {1.5f, 0, 50}},
      {"nothing within 100 keeps the old one", {{150, 0, 0}}, {0, 4, 0}},
  };
  eng::GameObject* path = MakePath({{0, 0, 0}});
  for (auto& c : cases) {
    EnemyController* e = Walker({0, 0, 0}, path, c.dests);
    // A known old target, so that the case with nothing in reach can show that it is kept and
    // still walked to.
    e->PointToMove = {0, 4, 0};
    e->gameObject()->setPosition({0, 0, 0});
    t.Frame(kDt);
    EXPECT_EQ(e->PointToMove, c.expect) << c.what;
    // One frame at speed 1 covers kDt units; dividing by the length makes the direction a unit
    // vector.
    eng::Vec2 toward = c.expect.xy() * (kDt / c.expect.xy().length());
    EXPECT_NEAR(Pos(e).x, toward.x, 1e-6f) << c.what;
    EXPECT_NEAR(Pos(e).y, toward.y, 1e-6f) << c.what;
    EXPECT_EQ(Pos(e).z, 0) << c.what;
    eng::Destroy(e->gameObject());
  }
}

TEST_F(EnemyWalk, LandsOnADestinationThenStandsStillForAFrameAsItIsDropped) {
  eng::GameObject* path = MakePath({{0, 0, 0}});
  EnemyController* e = Walker({0, 0, 0}, path, {{0.01f, 0, 0}, {5, 5, 0}, {9, 0, 0}});
  t.Frame(kDt);
  EXPECT_EQ(Pos(e), Vec3(0.01f, 0, 0));  // not past it
  // Arriving does not drop the destination in the same frame; the next step does that and spends
  // itself without moving.
  EXPECT_EQ(e->Paths_Pos.size(), 3u);

  t.Frame(kDt);
  EXPECT_EQ(Pos(e), Vec3(0.01f, 0, 0));
  ASSERT_EQ(e->Paths_Pos.size(), 2u);
  EXPECT_EQ(e->Paths_Pos[0], Vec3(5, 5, 0));

  t.Frame(kDt);
  EXPECT_NE(Pos(e), Vec3(0.01f, 0, 0));
  // From (0.01, 0) the two points left are about 7.06 and 8.99 away, so the nearer one is next.
  EXPECT_EQ(e->PointToMove, Vec3(5, 5, 0));
}

TEST_F(EnemyWalk, TheGoalCostsItsLivesAndRemovesTheEnemyWithoutBounty) {
  eng::GameObject* path = MakePath({{0, 0, 0}});
  for (int cost : {1, 3}) {
    // The goal is nearer than the other waypoint, so the enemy skips that one.
    EnemyController* e = Walker({0, 0, 0}, path, {{3, 0, 0}, {0.5f, 0, 0}});
    e->lifeCost = cost;
    eng::Ref<eng::GameObject> ref(e->gameObject());
    int money = Manager::money, life = Manager::life;
    // At speed 1 the goal, 0.5 units away, is not reached after 0.48 s but has been after 0.53 s.
    t.Seconds(0.48f, kDt);
    EXPECT_TRUE(ref);
    EXPECT_EQ(Manager::life, life);
    t.Seconds(0.05f, kDt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Manager::life, life - cost);
    EXPECT_EQ(Manager::money, money);
  }
}

TEST_F(EnemyWalk, WalksUpOrDownOnlyOutsideTheLastFifthOfAUnit) {
  // `Change` is 2 for down, 1 for up and 0 otherwise. Height must differ by more than 0.2, so 0.25
  // counts and 0.2 does not, while the sideways offset may be up to and including 0.2.
  struct Case {
    Vec3 at, dest;
    int change;
  } cases[] = {
      {{0, 1, 0}, {0, 0, 0}, 2},      {{0, 0.25f, 0}, {0, 0, 0}, 2}, {{0, 0.2f, 0}, {0, 0, 0}, 0},
      {{0, -1, 0}, {0, 0, 0}, 1},     {{0.2f, -1, 0}, {0, 0, 0}, 1}, {{0.25f, -1, 0}, {0, 0, 0}, 0},
      {{-0.1f, 3, 0}, {0, 0, 0}, 2},  {{2, 0, 0}, {0, 0, 0}, 0},
  };
  eng::GameObject* path = MakePath({{0, 0, 0}});
  EnemyController* e = Walker({0, 0, 0}, path);
  t->time().timeScale = 0;  // the step computes "Change" without moving
  for (auto c : cases) {
    e->gameObject()->setPosition(c.at);
    // The far second entry keeps the tested one from being last, which would make it the goal and
    // remove the enemy.
    e->Paths_Pos = {c.dest, {50, 50, 0}};
    t.Frame(kDt);
    EXPECT_EQ(Change(e), c.change) << c.at.x << ", " << c.at.y;
  }

  // And walking straight down for real: 2 until the last 0.2 units.
  t->time().timeScale = 1;
  e->gameObject()->setPosition({0, 1, 0});
  e->Paths_Pos = {{0, 0, 0}, {50, 50, 0}};
  for (int i = 0; i < 70 && Pos(e).y > 0; ++i) {
    t.Frame(kDt);
    // Both sides are read after the frame, so `Change` must agree with the height after the move,
    // not before it.
    EXPECT_EQ(Change(e), Pos(e).y > 0.2f ? 2 : 0) << "at y " << Pos(e).y;
  }
  EXPECT_EQ(Pos(e).y, 0);
}

TEST_F(EnemyWalk, TurnsOnlyBetweenTheTwoFacingsAndFlipsItsHealthBar) {
  eng::GameObject* path = MakePath({{0, 0, 0}});
  EnemyController* e = Walker({0, 0, 0}, path);
  eng::GameObject* self = e->gameObject();
  eng::GameObject* bar = self->FindChild("HealBar");
  self->setPosition({0, 0, 0});
  // The enemy stands at x 0, so the sign of `pointX` is the side to face. On a turn to the left
  // the bar gets -0.3, which under the parent's -1 comes out as +0.3, so the bar is not mirrored
  // on screen.
  struct Case {
    float scaleBefore;
    float pointX;
    Vec3 scale, barScale;
  } cases[] = {
      {1, -1, {-1, 1, 1}, {-0.3f, 0.3f, 1}},
      {-1, 0, {1, 1, 1}, {0.3f, 0.3f, 1}},  // straight ahead counts as right
      {-1, 2, {1, 1, 1}, {0.3f, 0.3f, 1}},
      {1, 2, {1, 1, 1}, {0.5f, 0.5f, 1}},       // already right: untouched
      {0.8f, -2, {0.8f, 1, 1}, {0.5f, 0.5f, 1}},  // not exactly 1: untouched
  };
  for (auto c : cases) {
    self->setLocalScale({c.scaleBefore, 1, 1});
    // A turn sets the bar to 0.3 in size, so 0.5 surviving proves that no turn took place.
    bar->setLocalScale({0.5f, 0.5f, 1});
    e->CheckFlip({c.pointX, 0.5f, 0});
    EXPECT_EQ(self->localScale(), c.scale) << c.scaleBefore << " toward " << c.pointX;
    EXPECT_EQ(bar->localScale(), c.barScale) << c.scaleBefore << " toward " << c.pointX;
  }
}

TEST_F(EnemyWalk, DrawingOrderFollowsHeight) {
  // The values fit 50 - 15 * (y - 1), with the product rounded half to even, the sign dropped and
  // the result held between 1 and 150. So y 5 gives 50 - 60 = -10 and thus 10, y -10 gives 215 and
  // thus 150, and y 4.34375 gives 0 and thus 1.
  struct Case {
    float y;
    int order;
  } cases[] = {{1, 50}, {5, 10}, {-3, 110}, {9, 70}, {-10, 150}, {4.34375f, 1}, {2.5f, 28}, {1.5f, 42}};
  eng::GameObject* path = MakePath({{0, 0, 0}});
  EnemyController* e = Walker({0, 0, 0}, path);
  t->time().timeScale = 0;
  for (auto c : cases) {
    e->gameObject()->setPosition({0, c.y, 0});
    t.Frame(kDt);
    EXPECT_EQ(e->_sprite->sortingOrder, c.order) << "y " << c.y;  // 22.5 rounds to 22, 7.5 to 8
  }
}

TEST_F(EnemyWalk, StandsWhenFightingDeadOrTheBattleIsOver) {
  eng::GameObject* path = MakePath({{0, 0, 0}});
  for (const char* why : {"StartAttack", "isDead", "isFinishing"}) {
    EnemyController* e = Walker({0, 3, 0}, path, {{5, 3, 0}});
    std::string w = why;
    if (w == "StartAttack") {
      e->StartAttack = true;
      e->_KnightToFight = t->CreateObject("Claimer");  // without one it walks on
    }
    if (w == "isDead") e->isDead = true;
    if (w == "isFinishing") Manager::isFinishing = true;
    // The setup frame near y 3 left a drawing order of 20, and y 1 calls for 50, so the order
    // shows whether the step still ran after the move.
    e->gameObject()->setPosition({0, 1, 0});
    t.Frames(10, kDt);
    EXPECT_EQ(Pos(e), Vec3(0, 1, 0)) << why;
    EXPECT_EQ(e->_anim->enabled(), w != "isFinishing") << why;
    // The drawing order still follows the enemy unless the battle is over.
    EXPECT_EQ(e->_sprite->sortingOrder, w == "isFinishing" ? 20 : 50) << why;
    // The flag is static and would otherwise outlast this enemy and hold up later ones.
    Manager::isFinishing = false;
    eng::Destroy(e->gameObject());
    t.Frame(kDt);
  }
}

}  // namespace
