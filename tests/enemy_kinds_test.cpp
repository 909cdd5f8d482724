// The shipped ground enemies as the battle uses them: each walks a road
// showing its own side, up and down steps, and dies into its fallen pose,
// paying its bounty; the bosses outlast and outweigh every other kind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "test_world.h"

using battle::EnemyController;
using battle::Manager;
using eng::GameObject;
using testing_world::TestWorld;

namespace {

// Plays the ground enemies of one table from the asset directory and checks their walking
// pictures, their death and the strength of the bosses. Spawn creates an enemy by name, gives it a
// path of its own from Road and runs one frame so that it is set up before a test reads it. Sprite
// reads the picture its body shows, which is compared with names built from the lower-cased kind.
// A kind added to the table therefore needs a matching object and the six step pictures and one
// dead picture named after it.
constexpr float kDt = 1.f / 30.f;

struct Kind {
  const char* name;  // Enemy/<name>, sprites enemy_<lower name>_*
  bool boss;
};
const Kind kKinds[] = {{"Scout", false},  {"Runner", false},  {"Brute", false},    {"Knight", false},
                       {"Hunter", false}, {"Shaman", false},  {"Wraith", false},   {"Troll", false},
                       {"Marauder", false}, {"Warlock", false}, {"Ironclad", false}, {"Hexguard", false},
                       {"Warlord", true},   {"DreadKing", true}};

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class EnemyKinds : public ::testing::Test {
 protected:
  EnemyKinds() {
    Manager::_instance = nullptr;
    // An enemy stands still while this static flag is set, so a value left by an earlier test
    // would stop the walks.
    Manager::isFinishing = false;
  }
  // A road east, north, east, then south to its goal.
  GameObject* Road() {
    GameObject* path = t->CreateObject("Path");
    path->tag = "Path";
    // Enemies head for the nearest remaining point, so the spacing keeps the order: from (1, 0)
    // the next point is 2.5 away and the goal about 3.16.
    for (eng::Vec3 p : {eng::Vec3{1, 0, 0}, {1, 2.5f, 0}, {4, 2.5f, 0}, {4, -1, 0}})
      t->CreateObject("Point", path)->setLocalPosition(p);
    return path;
  }
  EnemyController* Spawn(const char* kind) {
    GameObject* o = t->Instantiate(std::string("Enemy/") + kind, {-1, 0, 0});
    auto* e = o->GetComponent<EnemyController>();
    e->Path = Road();
    t.Frame(kDt);
    return e;
  }
  static std::string Sprite(EnemyController* e) {
    return e->gameObject()->FindChild("Body")->GetComponent<eng::SpriteRenderer>()->sprite.name;
  }

  TestWorld t{TD_ASSETS_DIR};
};

TEST_F(EnemyKinds, EachWalksItsRoadInItsOwnStepsToItsEnd) {
  for (const Kind& k : kKinds) {
    EnemyController* e = Spawn(k.name);
    eng::Ref<GameObject> ref(e->gameObject());
    const std::string prefix = "enemy_" + Lower(k.name) + "_";
    std::set<std::string> seen;
    // The limit is 1800 frames, or 60 s, for an enemy that never arrives. `ref` is tested before
    // each read because `e` dangles once the enemy is removed.
    for (int i = 0; ref && i < 60 * 30; ++i) {
      seen.insert(Sprite(e));
      t.Frame(kDt);
    }
    EXPECT_FALSE(ref) << k.name << " never reached the goal";
    for (const char* step : {"side_1", "side_2", "up_1", "up_2", "down_1", "down_2"})
      EXPECT_TRUE(seen.count(prefix + step)) << k.name << " never showed " << step;
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    for (const std::string& s : seen) EXPECT_EQ(s.rfind(prefix, 0), 0u) << k.name << " showed " << s;
  }
}

TEST_F(EnemyKinds, EachDiesIntoItsFallenPosePaysItsBountyAndGoes) {
  for (const Kind& k : kKinds) {
    EnemyController* e = Spawn(k.name);
    eng::Ref<GameObject> ref(e->gameObject());
    int money = Manager::money;
    // With 1 health left, a magic hit of resistance + 1 does 1 damage and kills at exactly 0,
    // whatever the kind's resistance.
    e->currentHeal = 1;
    e->TakeDamageMagic(e->ResistanMagic + 1);
    EXPECT_TRUE(e->isDead) << k.name;
    EXPECT_EQ(Manager::money, money + e->coin) << k.name;
    t.Frame(kDt);
    EXPECT_EQ(Sprite(e), "enemy_" + Lower(k.name) + "_dead") << k.name;
    t.Seconds(1.2f, kDt);
    EXPECT_FALSE(ref) << k.name;
  }
}

TEST_F(EnemyKinds, BossesOutlastAndOutweighEveryOtherKind) {
  float mostHealth = 0, slowest = 1e9f;
  std::vector<EnemyController*> bosses;
  for (const Kind& k : kKinds) {
    EnemyController* e = Spawn(k.name);
    if (k.boss) {
      bosses.push_back(e);
    } else {
      mostHealth = std::max(mostHealth, e->maxHeal);
      slowest = std::min(slowest, e->movespeed);
    }
  }
  // Compared only after the loop, when the highest health and lowest speed of all the ordinary
  // kinds are known.
  for (EnemyController* b : bosses) {
    const std::string& name = b->gameObject()->name;
    EXPECT_GE(b->maxHeal, 3 * mostHealth) << name;
    EXPECT_LT(b->movespeed, slowest) << name;
    EXPECT_GT(b->Armor, 0) << name;
    EXPECT_GT(b->ResistanMagic, 0) << name;
    EXPECT_GE(b->lifeCost, 10) << name;
  }
}

}  // namespace
