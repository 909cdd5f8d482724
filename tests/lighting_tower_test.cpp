// The lightning tower: the chain of bolts, the area strike, the chain and
// area levels, and its menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "battle/manager.h"
#include "game/scenario.h"
#include "projectiles/lightning.h"
#include "tower_test_fixture.h"
#include "towers/lighting.h"
#include "towers/tower_common.h"

using towers::Lighting;

namespace {

constexpr const char* kFixtures = TD_TEST_FIXTURES "/templates/CannonFx";

// Fixture tower: 5 per bolt every second, chains of 3, area damage 2, 3, 4;
// the clip searches at 0.1 s and strikes at 0.2 s; its bolt starts at
// (0, 1.5) from the tower; its zone reaches 1.2 (walkers are 0.3 round).
class LightningTower : public TowerTest {
 protected:
  LightningTower() : TowerTest(kFixtures) {}

  Lighting* Tower(eng::Vec3 at = {}) {
    eng::GameObject* o = t->Instantiate("Cannon/Cannon4", at);
    t.Frame();
    return o->GetComponent<Lighting>();
  }
  battle::EnemyController* Walker(eng::Vec3 at) {
    return t->Instantiate("Fx/Walker", at)->GetComponent<battle::EnemyController>();
  }
  float Hurt(battle::EnemyController* e) { return e->maxHeal - e->currentHeal; }
  // Runs `seconds`, noting every bolt when it is made.
  void Run(float seconds) {
    RunFor(seconds, [&] {
      for (auto* l : t->FindObjectsOfType<projectiles::Light>()) {
        bool known = false;
        for (auto& b : bolts) known = known || b.bolt == l->gameObject();
        if (!known) bolts.push_back({l->gameObject(), l->gameObject()->position(), l->Target.get()});
      }
    });
  }

  struct Bolt {
    eng::Ref<eng::GameObject> bolt;
    eng::Vec3 from;
    eng::GameObject* to;
  };
  std::vector<Bolt> bolts;
};

TEST_F(LightningTower, OneAttackerTakesOneBoltFromTheTowerAndTheAreaStrikeWhenBought) {
  Lighting* l = Tower();
  battle::EnemyController* foe = Walker({1, 0, 0});
  Run(0.5f);
  ASSERT_EQ(bolts.size(), 1u);
  EXPECT_EQ(bolts[0].from, eng::Vec3(0, 1.5f, 0));
  EXPECT_EQ(bolts[0].to, foe->gameObject());
  EXPECT_EQ(Hurt(foe), 5);

  l->Buy("Area", 2, "Area");
  Run(1);
  EXPECT_EQ(bolts.size(), 2u);
  EXPECT_EQ(Hurt(foe), 5 + 5 + 3) << "bolt, bolt and the level-2 area damage";
  EXPECT_EQ(l->Area_Dame(), 3);
  for (const char* flash : {"Flash1", "Flash2"}) EXPECT_TRUE(l->gameObject()->FindChild(flash)->activeSelf()) << flash;
}

TEST_F(LightningTower, ThreeInARowAreChainedBoltByBoltEachHurtOnce) {
  Tower();
  // The first to arrive is at the far end of the row.
  battle::EnemyController* first = Walker({-0.8f, 0.5f, 0});
  t.Frames(2);
  battle::EnemyController* second = Walker({0, 0.5f, 0});
  battle::EnemyController* third = Walker({0.8f, 0.5f, 0});
  Run(0.5f);
  ASSERT_EQ(bolts.size(), 3u);
  EXPECT_EQ(bolts[0].to, first->gameObject());
  EXPECT_EQ(bolts[1].from, first->gameObject()->position());
  EXPECT_EQ(bolts[1].to, second->gameObject());
  EXPECT_EQ(bolts[2].from, second->gameObject()->position());
  EXPECT_EQ(bolts[2].to, third->gameObject());
  for (auto* e : {first, second, third}) EXPECT_EQ(Hurt(e), 5);
}

// Chain lengths by the template's numberTime and the bought chain level.
// In the row the walkers stand 0.6 apart; the straggler is in range but
// more than a unit from all of them. In the broken row a 1.1 gap follows
// the second walker.
TEST_F(LightningTower, TheChainHasItsLengthAndStopsAtTheFirstGap) {
  const std::vector<eng::Vec2> row = {{19.3f, 0.5f}, {19.9f, 0.5f}, {20.5f, 0.5f}, {21.1f, 0.5f}, {20.5f, -1}};
  const std::vector<eng::Vec2> broken = {{19.3f, 0.5f}, {20.1f, 0.5f}, {21.2f, 0.5f}};
  struct Case {
    const std::vector<eng::Vec2>* layout;
    int numberTime, chain;
    size_t bolts;
  } cases[] = {{&row, 1, 0, 1}, {&row, 3, 0, 3}, {&row, 3, 1, 3}, {&row, 3, 2, 4},
               {&row, 1, 2, 4}, {&broken, 3, 2, 2}};
  for (const Case& c : cases) {
    bolts.clear();
    Lighting* l = Tower({20, 0, 0});
    l->numberTime = c.numberTime;
    if (c.chain) l->Buy("Chain", c.chain, "Chain");
    l->isShooting = true;  // holds the first attack until all have arrived
    std::vector<eng::GameObject*> foes;
    for (eng::Vec2 p : *c.layout) {
      foes.push_back(Walker({p.x, p.y, 0})->gameObject());
      t.Frames(2);  // a physics step between arrivals
    }
    l->isShooting = false;
    Run(0.5f);
    EXPECT_EQ(l->enemies.size(), c.layout->size()) << "all in range";
    ASSERT_EQ(bolts.size(), c.bolts) << c.numberTime << " " << c.chain;
    for (size_t i = 0; i < bolts.size(); ++i) EXPECT_EQ(bolts[i].to, foes[i]) << i;
    for (auto* o : foes) eng::Destroy(o);
    eng::Destroy(l->gameObject());
    t.Frame();
  }
}

TEST_F(LightningTower, TheAreaStrikeReachesTwoUnitsOutsideTheZoneButNeverFliers) {
  Lighting* l = Tower();
  l->Buy("Area", 1, "Area");
  battle::EnemyController* inZone = Walker({1, 0, 0});
  battle::EnemyController* outside = Walker({1.8f, 0, 0});
  battle::EnemyController* far = Walker({2.5f, 0, 0});
  auto* flier = t->Instantiate("Fx/Flier", {0, 1, 0})->GetComponent<battle::FlyController>();
  Run(0.5f);
  EXPECT_EQ(l->enemies.size(), 1u) << "only the first walker is in range";
  EXPECT_EQ(Hurt(inZone), 5 + 2);
  EXPECT_EQ(Hurt(outside), 2);
  EXPECT_EQ(Hurt(far), 0);
  EXPECT_EQ(flier->currentHeal, flier->maxHeal);
}

TEST_F(LightningTower, ALinkGoneBetweenSearchAndStrikeGetsNoBoltAndStartsNone) {
  Lighting* l = Tower();
  l->isShooting = true;
  battle::EnemyController* first = Walker({-0.8f, 0.5f, 0});
  t.Frames(2);
  battle::EnemyController* second = Walker({0, 0.5f, 0});
  battle::EnemyController* third = Walker({0.8f, 0.5f, 0});
  t.Frames(2);
  l->isShooting = false;
  Run(0.15f);  // the chain is built, the strike not yet made
  eng::Destroy(second->gameObject());
  eng::Vec3 gone = second->gameObject()->position();
  Run(0.3f);
  // The chain closes up over the lost link.
  ASSERT_EQ(bolts.size(), 2u);
  EXPECT_EQ(bolts[0].to, first->gameObject());
  EXPECT_EQ(bolts[1].to, third->gameObject());
  for (auto& b : bolts) EXPECT_NE(b.from, gone);
}

TEST_F(LightningTower, ItKeepsStrikingAfterTheBattleEnds) {
  Tower();
  battle::Manager::isFinishing = true;
  battle::EnemyController* foe = Walker({1, 0, 0});
  Run(2.5f);
  EXPECT_EQ(bolts.size(), 3u) << "at 0.2, 1.2 and 2.2 s";
  EXPECT_EQ(Hurt(foe), 15);
}

TEST_F(LightningTower, ATapMakesItsMenuOnceAndThenShowsOrHidesIt) {
  towers::ShowInfoPage(Info(), 2, nullptr);  // the artillery page, up during the upgrade
  Lighting* l = Tower({0, 0, 0});
  EXPECT_FALSE(Info()->enabled()) << "no stale artillery numbers";
  t.TapWorld({0, 0.5f});
  ASSERT_TRUE(l->menu());
  eng::GameObject* menu = l->menu();
  EXPECT_EQ(menu->parent(), l->gameObject());
  t.TapWorld({0, 0.5f});
  EXPECT_FALSE(menu->activeSelf());
  t.TapWorld({0, 0.5f});
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_EQ(l->menu(), menu);
  EXPECT_FALSE(Info()->enabled()) << "no info panel";
}

}  // namespace

// The shipped game, tapped as a player would: a cannon raised to the
// lightning tower buys its abilities from its menu.
TEST(LightningScenario, TheChainAndTheAreaStrikeAreBoughtFromTheTowerMenu) {
  struct Case {
    const char* script;
    int chain, area;
  } cases[] = {{"/lightning_chain.txt", 2, 0}, {"/lightning_area.txt", 0, 1}};
  for (const Case& c : cases) {
    int chain = -1, area = -1;
    bool areaOn = false;
    auto r = game::RunScenarioFile(std::string(TD_TEST_SCENARIOS) + c.script, "", [&](eng::World& w, eng::Assets&) {
      if (auto* l = w.FindObjectOfType<Lighting>()) {
        chain = l->levelLight();
        area = l->levelArea();
        areaOn = l->isAreaLight;
      }
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;
    EXPECT_NE(r.json.find("\"life\":20"), std::string::npos) << c.script << r.json;
    EXPECT_EQ(chain, c.chain) << c.script;
    EXPECT_EQ(area, c.area) << c.script;
    EXPECT_EQ(areaOn, c.area > 0) << c.script;
  }
}
