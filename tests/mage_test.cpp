// The mage tower: the 0.2-s targeting tick, the witch's cast and the shot of
// each level, perks, range displays, the info panel and the tower menu.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "game/scenario.h"
#include "projectiles/homing.h"
#include "projectiles/lightning.h"
#include "test_world.h"
#include "tower_test_fixture.h"
#include "towers/mage.h"

using testing_world::TestWorld;
using towers::Mage;

namespace {

// Puts mage towers and enemies into a test world, lets time run and compares the shots that appear
// with what the level, perks and targets call for. Run looks for balls and rays as time passes and
// hands them to Note, which stores each one once in casts; the tests then read casts. Enemies are
// handed over through AddEnemy, so the tests decide who arrives first. The last tests use the
// game's own templates and a whole scenario in place of the fixtures.
constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/MageFx";

// A shot as it leaves: what, where, when, at what, with what.
struct Cast {
  std::string name;
  eng::Vec3 from;
  // World time when the shot was first seen, so it can lag the cast by a frame.
  double at;
  // Kept for comparison only; the enemy may be gone by the time a test reads it.
  eng::GameObject* target;
  int dame;
};

class MageTower : public TowerTest {
 protected:
  MageTower() : TowerTest(kFixtures) {}

  Mage* Tower(int level, eng::Vec3 at = {}) { return PlaceTower<Mage>("Mage/Mage", level, at); }
  // Runs `seconds` and records every ball and ray made meanwhile.
  void Run(float seconds) {
    RunFor(seconds, [&] {
      for (auto* b : t->FindObjectsOfType<projectiles::Ball>()) Note(b->gameObject(), b->target.get(), b->dame);
      for (auto* l : t->FindObjectsOfType<projectiles::Light>()) Note(l->gameObject(), l->Target.get(), l->dame);
    });
  }
  void Note(eng::GameObject* o, eng::GameObject* target, int dame) {
    // A shot is seen again as long as it flies. Index and generation identify it, and a second
    // insert fails, so position, target and damage stay as they were at first sight.
    eng::ObjectKey k = o->key();
    if (!seen.insert({k.index, k.gen}).second) return;
    casts.push_back({o->name, o->position(), t->time().time, target, dame});
  }
  // Page 3 of the info panel is the mage's.
  std::string Row(int r) { return PageRow(3, r); }
  bool InfoShown() { return Info()->enabled(); }
  // Aims half a unit above the tower's origin.
  void TapTower(Mage* m) { t.TapWorld(m->gameObject()->position().xy() + eng::Vec2{0, 0.5f}); }

  // The test framework makes a new fixture object for each test, so both containers start empty; a
  // test that runs several cases clears casts itself.
  std::vector<Cast> casts;
  std::set<std::pair<uint32_t, uint32_t>> seen;
};

// Balls leave from the upper casting point; a target level with the tower
// counts as above.
TEST_F(MageTower, WitchCastsUpOrDownAndTheBallLeavesAfterTheCast) {
  struct Case {
    float y;
    const char* state;
    double delay;
  } cases[] = {{1, "Up", 0.35}, {0, "Up", 0.35}, {-1, "Down", 0.4}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.y);
    casts.clear();
    Mage* m = Tower(0);
    eng::GameObject* foe = Enemy({1.5f, c.y, 0});
    m->AddEnemy(foe);
    double added = t->time().time;
    // Longer than the 0.2 s tick and shorter than the quickest cast of 0.35 s, so the witch is
    // caught in mid-cast. The next 0.4 s bring the total to 0.65 s, past the latest ball at 0.2 +
    // 0.4, and still within the cool-down, so one ball is all there can be.
    Run(0.25f);
    auto* witch = m->gameObject()->FindChild("Witch")->GetComponent<eng::Animator>();
    EXPECT_EQ(witch->stateName(), c.state);
    EXPECT_EQ(m->gameObject()->GetComponent<eng::Animator>()->stateName(), "Fire");
    Run(0.4f);
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].name, "Ball");
    EXPECT_NEAR(casts[0].at - added, c.delay, 0.2 + 1.0 / 60) << "tick up to 0.2 s late, then the cast";
    EXPECT_TRUE(eng::SamePosition(casts[0].from, {0.4f, 0.5f, 0}));
    EXPECT_EQ(casts[0].target, foe);
    EXPECT_EQ(casts[0].dame, 10);
    // Tower and enemy go before the next case, and the frame lets the removal take effect, so that
    // no shot of theirs gets into the next count.
    eng::Destroy(m->gameObject());
    eng::Destroy(foe);
    t.Frame();
  }
}

TEST_F(MageTower, OneShotPerCoolDownAtTheFirstArrival) {
  Mage* m = Tower(0);
  eng::GameObject* first = Enemy({2, 1, 0});
  eng::GameObject* nearer = Enemy({0.5f, 1, 0});
  m->AddEnemy(first);
  m->AddEnemy(nearer);
  // At the slowest the first ball leaves at 0.2 + 0.35 = 0.55 s and the others 1.2 s apart, at
  // 1.75 and 2.95 s: three fit into 3.1 s.
  Run(3.1f);  // cool-down 1 s, the tick may add up to 0.2 s each time
  ASSERT_GE(casts.size(), 3u);
  ASSERT_LE(casts.size(), 4u);
  // The second enemy is closer, so choosing by distance would show here.
  for (auto& c : casts) EXPECT_EQ(c.target, first);
  for (size_t i = 1; i < casts.size(); ++i) EXPECT_GE(casts[i].at - casts[i - 1].at, 1 - 1e-3);
}

TEST_F(MageTower, AShotMadeAfterTheListEmptiedIsDestroyedAndNothingStartsWhileFinishing) {
  Mage* m = Tower(0);
  eng::GameObject* foe = Enemy({1, 1, 0});
  m->AddEnemy(foe);
  t.Frames(2);  // the attack has started
  // Taken off the list between the start of the cast and the release, so the ball is made with
  // nobody left to aim at.
  m->RemoveEnemy(foe);
  Run(0.5f);
  ASSERT_EQ(casts.size(), 0u) << "destroyed in the frame it was made";
  EXPECT_TRUE(t->FindObjectsOfType<projectiles::Ball>().empty());

  // Lets the cool-down run out, so that isFinishing is what holds the tower back in the next part.
  t.Seconds(1);
  battle::Manager::isFinishing = true;
  m->AddEnemy(foe);
  Run(2);
  EXPECT_TRUE(casts.empty());
}

TEST_F(MageTower, LevelThreeCastsRaysOfBothLooksAndLevelFourItsOwnBall) {
  Mage* ray = Tower(3);
  eng::GameObject* foe = Enemy({1, 1, 0});
  ray->AddEnemy(foe);
  // Long enough for many casts, as both looks must turn up among them.
  Run(12);
  std::map<std::string, int> looks;
  for (auto& c : casts) {
    ++looks[c.name];
    EXPECT_EQ(c.target, foe);
    EXPECT_TRUE(eng::SamePosition(c.from, {0, 1, 0})) << "rays start at pos_laze";
  }
  // Checked before the next line, because looks[...] there would add a missing name and change the
  // size.
  EXPECT_EQ(looks.size(), 2u) << "Laze1 and Laze2 both appear";
  EXPECT_EQ(looks["Laze1"] + looks["Laze2"], static_cast<int>(casts.size())) << "no balls at level 3";
  // The ray tower has to go, or its shots would be recorded among those of the top level.
  eng::Destroy(ray->gameObject());
  t.Frame();

  casts.clear();
  Mage* top = Tower(4, {5, 0, 0});
  top->AddEnemy(Enemy({6, 1, 0}));
  Run(0.8f);
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].name, "Mage_bullet");
}

// The fixture's top level: 10 a shot, the ray's levels add 5, then 12.
TEST_F(MageTower, TheTopLevelsStrongerRayCastsRaysWithTheBoughtLevelsDamage) {
  Mage* top = Tower(4, {5, 0, 0});
  EXPECT_TRUE(top->Sells("Ray"));
  EXPECT_FALSE(top->Sells("Golem")) << "no summoner on the fixture";
  top->Buy("Ray", 2, "Ray");
  top->AddEnemy(Enemy({6, 1, 0}));
  Run(0.8f);
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_NE(casts[0].name, "Mage_bullet");
  // 22, not 27: the second level's 12 takes the place of the first level's 5.
  EXPECT_EQ(casts[0].dame, 10 + 12);
  EXPECT_EQ(casts[0].from, top->pos_laze->position());
}

TEST_F(MageTower, PerksRaiseDamageAndTheRangeArea) {
  struct Case {
    std::vector<int> perks;
    // Nodes 2, 4 and 5 together add 15 to the base 10; node 1 touches the area alone.
    int dame;
    float areaScale;
  } cases[] = {
      {{}, 10, 1},
      {{2, 4, 5}, 25, 1},
      {{1}, 10, 1.1f},
      {{3}, 10, 1},  // lowers upgrade prices only
  };
  for (auto& c : cases) {
    // Clears all five nodes first, since the store keeps what the previous case bought. The tower
    // is placed after this because its numbers already include the perks when Tower returns.
    for (int node = 1; node <= 5; ++node) progress::Set(progress::PerkKey(progress::Branch::Mage, node), 0);
    for (int node : c.perks) progress::Set(progress::PerkKey(progress::Branch::Mage, node), 1);
    Mage* m = Tower(0);
    EXPECT_EQ(m->dame, c.dame);
    eng::Vec3 s = m->gameObject()->FindChild("Mage")->localScale();
    EXPECT_FLOAT_EQ(s.x, c.areaScale);
    EXPECT_FLOAT_EQ(s.y, c.areaScale);
    // Only the scaled area has its z flattened to 0; without the perk z is left unchecked.
    if (c.areaScale != 1) {
      EXPECT_EQ(s.z, 0);
    }
    eng::Destroy(m->gameObject());
    t.Frame();
  }
}

TEST_F(MageTower, RangeDisplaysAreMadeHiddenAndTheCurrentOneIsTinted) {
  Mage* m = Tower(0);
  ASSERT_TRUE(m->CurrentZone);
  ASSERT_TRUE(m->NextZone);
  EXPECT_FALSE(m->CurrentZone->activeSelf());
  EXPECT_FALSE(m->NextZone->activeSelf());
  EXPECT_EQ(m->CurrentZone->parent(), m->gameObject());
  EXPECT_EQ(m->CurrentZone->position().z, 1);
  // A lowered red channel is the sign of the tint; the next zone keeps its full red.
  EXPECT_LT(m->CurrentZone->GetComponent<eng::SpriteRenderer>()->color.r, 1);
  EXPECT_EQ(m->NextZone->GetComponent<eng::SpriteRenderer>()->color.r, 1);
  m->ShowNextZone(true);
  EXPECT_TRUE(m->NextZone->activeSelf());

  Mage* top = Tower(4, {5, 0, 0});  // no Zone4 or Zone5 in the fixtures
  EXPECT_FALSE(top->NextZone);
}

TEST_F(MageTower, TapFillsTheMagePageAndTogglesTheMenu) {
  Mage* m = Tower(0);
  TapTower(m);
  t.Frame();
  EXPECT_TRUE(InfoShown());
  EXPECT_TRUE(Page(3)->activeSelf());
  EXPECT_FALSE(Page(0)->activeSelf());
  EXPECT_EQ(Row(0), "10");
  EXPECT_EQ(Row(1), "Medium");
  EXPECT_EQ(Row(2), "Short");
  // Looked up by name under the tower, since the menu is made as a child of it.
  ASSERT_NE(m->gameObject()->FindChild("MageInterface"), nullptr);
  EXPECT_TRUE(m->CurrentZone->activeSelf());

  TapTower(m);
  t.Seconds(0.25f);
  EXPECT_EQ(m->gameObject()->FindChild("MageInterface"), nullptr) << "levels 0 to 2 rebuild their menu";
  EXPECT_FALSE(InfoShown());
  EXPECT_FALSE(m->CurrentZone->activeSelf());

  Mage* top = Tower(3, {5, 0, 0});
  TapTower(top);
  t.Frame();
  eng::GameObject* menu = top->gameObject()->FindChild("MageInterface");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Row(2), "Great");
  TapTower(top);
  t.Seconds(0.25f);
  // Comparing pointers tells a hidden menu from one that was destroyed and built again.
  EXPECT_EQ(top->gameObject()->FindChild("MageInterface"), menu) << "kept, only hidden";
  EXPECT_FALSE(menu->activeSelf());
  TapTower(top);
  t.Frame();
  EXPECT_TRUE(menu->activeSelf());
}

// The upgrade button finds the mage by its kind and switches its displays.
TEST_F(MageTower, ItsUpgradeButtonShowsTheNextRangeAndBuysTheNextLevel) {
  battle::Manager::money = 100;
  Mage* m = Tower(0, {1, -1, 0});
  TapTower(m);
  eng::GameObject* button = m->gameObject()->FindChild("MageInterface/Upgrade");
  ASSERT_NE(button, nullptr);
  // The first tap on the button only previews: the next zone shows and the money stays. The second
  // tap pays 10 of the 100 and replaces the tower.
  t.TapWorld(button->position().xy());
  EXPECT_TRUE(m->NextZone->activeSelf());
  EXPECT_EQ(battle::Manager::money, 100);

  // Upgrading destroys this tower and makes another, so m must not be used after the second tap;
  // the Ref tells that it is gone.
  eng::Ref<eng::GameObject> old(m->gameObject());
  t.TapWorld(button->position().xy());
  t.Frame();
  EXPECT_FALSE(old);
  EXPECT_EQ(battle::Manager::money, 90);
  auto fresh = t->FindObjectsOfType<Mage>();
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(fresh[0]->Mage_index, 1);
  EXPECT_EQ(fresh[0]->gameObject()->position(), eng::Vec3(1, -1, 0));
  // The panel opened by the tap now reads the new level's numbers.
  ASSERT_TRUE(InfoShown());
  EXPECT_EQ(Row(0), std::to_string(fresh[0]->dame));
}

TEST_F(MageTower, InfoPanelClosesOnAPressOnTheRoadOrOnEmptyGround) {
  Mage* m = Tower(0);
  for (eng::Vec2 where : {eng::Vec2{-6, -3}, eng::Vec2{-3, 3}}) {  // the road, then nothing
    // Opened again on each pass, since the tap before has closed it.
    m->EnableUI_Infomation();
    ASSERT_TRUE(InfoShown());
    t.TapWorld(where);
    t.Frame();
    EXPECT_FALSE(InfoShown()) << where.x;
    EXPECT_FALSE(Page(3)->activeSelf());
  }
  m->EnableUI_Infomation();
  t.TapWorld({6, -3});  // a rock: neither case
  t.Frame();
  EXPECT_TRUE(InfoShown());

  // Held on the road without a press this frame: the archer would close.
  eng::PointerState held;
  // Held, with no press set. The pointer is put in directly because TapWorld would count as a
  // press.
  held.held = true;
  held.view = t.EnsureCamera()->WorldToView({-6, -3});
  t->SetPointer(held);
  t->Step(1.f / 60);
  EXPECT_TRUE(InfoShown());
}

// The game's own templates: each level casts its own shot, and it lands.
TEST(MageContent, EachLevelCastsItsShotAndHurtsABrute) {
  TestWorld t(TD_ASSETS_DIR);
  battle::Manager::isFinishing = false;
  // Compared as prefixes, so "Laze" accepts either look of the ray.
  const char* expected[] = {"Ball", "Ball", "Ball", "Laze", "Mage_bullet"};
  for (int level = 0; level < 5; ++level) {
    SCOPED_TRACE(level);
    eng::GameObject* tower = t->Instantiate("Mage/Mage" + std::to_string(level), {0, 0, 0});
    eng::GameObject* brute = t->Instantiate("Enemy/Brute", {1.2f, 0.8f, 0});
    t.Frame();
    brute->setPosition({1.2f, 0.8f, 0});
    auto* foe = brute->GetComponent<battle::EnemyController>();
    // The brute must neither walk out of range nor change the distance, while it can still be
    // hurt.
    foe->setEnabled(false);  // stands still
    auto* m = tower->GetComponent<Mage>();
    m->AddEnemy(brute);
    std::string shot;
    // Up to 90 frames, stopping at the first shot, so the second that follows is time for that one
    // to land.
    for (int i = 0; i < 90 && shot.empty(); ++i) {
      t.Frame();
      if (auto b = t->FindObjectsOfType<projectiles::Ball>(); !b.empty()) shot = b[0]->gameObject()->name;
      if (auto l = t->FindObjectsOfType<projectiles::Light>(); !l.empty()) shot = l[0]->gameObject()->name;
    }
    EXPECT_EQ(shot.substr(0, std::string(expected[level]).size()), expected[level]);
    t.Seconds(1);
    // Damage less the brute's magic resistance, taken off once; a second hit in that time would
    // fail here.
    EXPECT_EQ(foe->currentHeal, foe->maxHeal - (m->dame - foe->ResistanMagic)) << "one shot through resistance";
    eng::Destroy(tower);
    eng::Destroy(brute);
    t.Frame();
  }
}

// Nothing but the mages can kill in this run, so every gold piece over the
// 50 left after building is their bounty.
TEST(MageScenario, TwoMagesInLevel1KillEnemiesOfTheFirstWave) {
  int menus = 0, mages = 0;
  bool magePage = false;
  // Looks at the world as the scenario leaves it. If the info canvas is not found, magePage stays
  // false and the last check fails.
  auto r = game::RunScenarioFile(TD_TEST_SCENARIOS "/level1_mage.txt", "", [&](eng::World& w, eng::Assets&) {
    for (auto* m : w.FindObjectsOfType<Mage>()) {
      ++mages;
      if (m->gameObject()->FindChild("MageInterface")) ++menus;
    }
    if (eng::GameObject* info = w.Find("Canvas_Info")) magePage = info->GetChild(3)->activeSelf();
  });
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.json.find("\"towers\":{\"Mage\":2}"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"life\":20"), std::string::npos) << r.json;
  auto money = r.json.find("\"money\":");
  ASSERT_NE(money, std::string::npos);
  // The 8 skips "money": with its quotes and colon; stoi then stops at the first character that is
  // no digit. The bound is 50 + 3 * 6 = 68.
  EXPECT_GE(std::stoi(r.json.substr(money + 8)), 50 + 3 * 6) << "at least three scouts' bounty: " << r.json;
  EXPECT_EQ(mages, 2);
  EXPECT_EQ(menus, 1) << "the last tap opened the first tower's menu";
  EXPECT_TRUE(magePage);
}

TEST(MageLabels, RangeByLevel) {
  EXPECT_EQ(Mage::RangeLabel(0), "Short");
  EXPECT_EQ(Mage::RangeLabel(1), "Average");
  EXPECT_EQ(Mage::RangeLabel(2), "Long");
  // The two top levels share a label.
  EXPECT_EQ(Mage::RangeLabel(3), "Great");
  EXPECT_EQ(Mage::RangeLabel(4), "Great");
}

}  // namespace
