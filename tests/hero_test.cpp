// Heroes: the close-range hero's dodge, self-heals, the archer's shots,
// close fight and green volley, reach limits, the move marker, enemies
// fighting a hero, and the respawn.
#include <gtest/gtest.h>

#include <vector>

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "battle/spawn_level.h"
#include "projectiles/parabol.h"
#include "test_world.h"
#include "units/hero.h"
#include "units_test_fixture.h"

using battle::EnemyController;
using units::CLick_to_move;
using units::Hero;

namespace {

// Steps of a hundredth of a second let the tests stop closely on either side of a timer's end.
constexpr float kDt = 0.01f;

// The animator's number for the picture shown. The tests below meet 4 for a dodge, 5 for a
// self-heal, 6 for death and 0 when none of these has been set.
int Change(const Hero* h) { return h->gameObject()->GetComponent<eng::Animator>()->GetInteger("Change"); }

// Seeds the generator so that its next Range(0, top) gives `want`.
void NextRollGives(int want, int top) {
  // Tries seeds in turn until one fits, so `want` must lie in [0, top); with any other value the
  // search has no end.
  for (uint64_t seed = 1;; ++seed) {
    eng::Random::InitState(seed);
    if (eng::Random::Range(0, top) != want) continue;
    // The trial draw has moved the generator on, so it is seeded again to make the next caller get
    // that same number. Any other draw made before the roll under test would use it up.
    eng::Random::InitState(seed);
    return;
  }
}

class HeroTest : public UnitsTest {
 protected:
  Hero* Fighter(eng::Vec3 at = {}) { return Make("Hero/Fighter", at); }
  Hero* Archer(eng::Vec3 at = {}) { return Make("Hero/Archer", at); }
  Hero* Make(const char* path, eng::Vec3 at) {
    Hero* h = t->Instantiate(path, at)->GetComponent<Hero>();
    t.Frame(kDt);  // set up: its post is where it stands
    return h;
  }
  // Only the walking is taken away: the enemy can still be targeted, claimed and drawn into a
  // fight.
  EnemyController* Standing(eng::Vec3 at) {
    EnemyController* e = Grunt(at);
    e->movespeed = 0;
    return e;
  }
  std::vector<projectiles::Parabol*> Shots() { return t->FindObjectsOfType<projectiles::Parabol>(); }
  // A trigger box with the tag the move marker accepts as a place for the hero. With centre (3, 0)
  // and size (2, 1) it covers x from 2 to 4 and y from -0.5 to 0.5, so (3, 0.2) is taken and (0,
  // 3) refused.
  eng::GameObject* Area(eng::Vec2 at, eng::Vec2 size) {
    eng::GameObject* a = t->CreateObject("Road");
    a->tag = "LimitSpell";
    a->setPosition({at.x, at.y, 0});
    auto* box = a->AddComponent<eng::BoxCollider2D>();
    box->size = size;
    box->isTrigger = true;
    return a;
  }
};

TEST_F(HeroTest, TheFighterDodgesAboutOneBlowInTenAndTheArcherNever) {
  struct Case {
    const char* path;
    // One blow in ten of 500 is about 50 dodges. The band from 30 to 75 leaves room for chance,
    // while the archer's has none.
    int low, high;
  } cases[] = {{"Hero/Fighter", 30, 75}, {"Hero/Archer", 0, 0}};
  for (auto c : cases) {
    Hero* h = Make(c.path, {5, 5, 0});
    // Enough health for 500 blows, yet small enough for a float to show the loss of a single
    // point.
    h->maxHeal = h->currentHeal = 1e6f;
    int dodged = 0;
    for (int i = 0; i < 500; ++i) {
      float before = h->currentHeal;
      // One point more than the armour makes a blow that lands cost exactly 1. With damage no
      // higher than the armour, unchanged health would no longer tell a dodge from a hit.
      h->TakeDame(h->armor + 1);
      if (h->currentHeal == before) {
        ++dodged;
        EXPECT_EQ(Change(h), 4);
        EXPECT_TRUE(h->attacking());
      }
    }
    EXPECT_GE(dodged, c.low) << c.path;
    EXPECT_LE(dodged, c.high) << c.path;
    if (dodged == 0) continue;
    t.Seconds(1.05f);  // a dodge holds the hero's own blows for a second
    EXPECT_FALSE(h->attacking()) << c.path;
  }
}

TEST_F(HeroTest, AHitTakesOffWhatGetsPastTheArmourAndNeverHeals) {
  Hero* h = Archer({5, 5, 0});  // archers never dodge
  h->currentHeal = 100;
  h->TakeDame(h->armor + 7);
  EXPECT_FLOAT_EQ(h->currentHeal, 93);
  // Armour above the damage gives a difference of -1, which must count as no damage instead of
  // raising health to 94.
  h->TakeDame(h->armor - 1);
  EXPECT_FLOAT_EQ(h->currentHeal, 93);
}

// The heal roll is 5 of [0, 7) for a shot and 9 of [0, 11) for a blow.
TEST_F(HeroTest, ASelfHealRollSpendsTheBlowOrShotAndNeverPassesMaxHeal) {
  // The rows cover no wound, a wound smaller than the heal and, for the archer, one larger: 80
  // missing gets 50 back, 20 missing gets just 20. The enemy stands at 0.6 to draw a shot and at
  // 0.2 to draw a blow.
  struct Case {
    const char* path;
    eng::Vec3 enemy;
    int roll, top;
    float wound;  // health below maxHeal before the roll
    float healed;
  } cases[] = {
      {"Hero/Archer", {0.6f, 0, 0}, 5, 7, 0, 0},
      {"Hero/Archer", {0.6f, 0, 0}, 5, 7, 20, 20},
      {"Hero/Archer", {0.6f, 0, 0}, 5, 7, 80, 50},
      {"Hero/Fighter", {0.2f, 0, 0}, 9, 11, 0, 0},
      {"Hero/Fighter", {0.2f, 0, 0}, 9, 11, 30, 30},
  };
  for (auto c : cases) {
    testing_world::TestWorld w(TD_TEST_FIXTURES "/templates/UnitsFx");
    Hero* h = w->Instantiate(c.path, {})->GetComponent<Hero>();
    w->Instantiate("Enemy/Grunt", c.enemy)->GetComponent<EnemyController>()->movespeed = 0;
    w.Frame(kDt);  // set up; the first search finds the enemy
    h->currentHeal = h->maxHeal - c.wound;
    // Seeded after the set-up frame and directly before the frame that acts, since the hero's roll
    // has to be the very next draw.
    NextRollGives(c.roll, c.top);
    w.Frame(kDt);  // the shot or blow
    EXPECT_FLOAT_EQ(h->currentHeal, h->maxHeal - c.wound + c.healed) << c.path << " wound " << c.wound;
    // A hero at full health still spends the roll but does not show the healing picture.
    EXPECT_EQ(Change(h), c.healed > 0 ? 5 : 0) << c.path << " wound " << c.wound;
    EXPECT_TRUE(h->shooting() || h->attacking()) << "the roll is spent either way";
    w.Seconds(0.5f);
    EXPECT_TRUE(w->FindObjectsOfType<projectiles::Parabol>().empty()) << "a heal looses no arrow";
  }
}

TEST_F(HeroTest, TheArcherShootsEveryColdownAndTakesOverAnEnemyThatComesClose) {
  Hero* h = Archer();
  EnemyController* e = Standing({0.5f, 0, 0});
  eng::GameObject* soldier = t->CreateObject("Soldier");
  // The enemy already has an opponent, which makes it visible whether the hero takes over the
  // claim: it must not from afar, and must once the enemy is close.
  e->_KnightToFight = soldier;
  int shots = 0;
  bool was = false;
  // Stops just short of three full waits. Shots fall at about 0, 1 and 2 times the coldown, and
  // the fourth would fall at 3 times.
  for (float time = 0; time < 3 * h->coldown - 0.05f; time += kDt) {
    t.Frame(kDt);
    // Counts the moments shooting() turns true, because it stays true over several frames of one
    // shot.
    if (h->shooting() && !was) ++shots;
    was = h->shooting();
  }
  EXPECT_EQ(shots, 3);
  EXPECT_EQ(e->_KnightToFight.get(), soldier) << "shooting claims nothing";
  e->gameObject()->setPosition({0.25f, 0, 0});
  t.Seconds(0.25f);
  EXPECT_EQ(e->_KnightToFight.get(), h->gameObject());
  EXPECT_EQ(h->_target.get(), e);
  t.Seconds(2.5f);  // the last shot's end resets the first blow's picture
  EXPECT_TRUE(e->StartAttack) << "it fights the archer at close range";
  EXPECT_LT(e->currentHeal, e->maxHeal);
}

TEST_F(HeroTest, AFlierIsShotFromAfarButNeitherShotNorStruckUpClose) {
  // One distance on each side of 0.3, below which the archer fights by hand. The flier becomes the
  // target at both, but only the far one draws a shot.
  for (float d : {0.6f, 0.2f}) {
    testing_world::TestWorld w(TD_TEST_FIXTURES "/templates/UnitsFx");
    Hero* h = w->Instantiate("Hero/Archer", {})->GetComponent<Hero>();
    auto* bat = w->Instantiate("Enemy/Bat", {d, 0, 0})->GetComponent<battle::FlyController>();
    w.Seconds(0.5f);
    EXPECT_EQ(h->target.get(), bat->gameObject()) << d;
    EXPECT_EQ(h->shooting(), d > 0.3f) << d;
    if (d < 0.3f) {
      w.Seconds(2);
      EXPECT_FLOAT_EQ(bat->currentHeal, bat->maxHeal);
      EXPECT_FALSE(h->attacking());
    }
  }
}

TEST_F(HeroTest, AGreenVolleyAlsoAimsAtTheSecondListedWithThreeInSight) {
  for (int n : {2, 3}) {
    testing_world::TestWorld w(TD_TEST_FIXTURES "/templates/UnitsFx");
    Hero* h = w->Instantiate("Hero/Archer", {})->GetComponent<Hero>();
    h->allowMove = true;
    for (int i = 0; i < n; ++i)
      w->Instantiate("Enemy/Grunt", {0.5f + 0.1f * i, 0, 0})->GetComponent<EnemyController>()->movespeed = 0;
    w.Frame(kDt);
    ASSERT_EQ(h->ListEnemy.size(), static_cast<size_t>(n));
    // Ordinary arrows from the first frame are cleared away, and the frame after it lets their
    // removal take effect. A new one may still be loosed, hence the check of the name below.
    for (auto* s : w->FindObjectsOfType<projectiles::Parabol>()) w->Destroy(s->gameObject());
    w.Frame(kDt);
    // Called directly, so the test need not wait for the hero to choose a volley by itself.
    h->InstacnceGreenArrow();
    std::vector<eng::GameObject*> aimed;
    for (auto* s : w->FindObjectsOfType<projectiles::Parabol>())
      if (s->gameObject()->name == "GreenArrow") aimed.push_back(s->target.get());
    // Order counts in this comparison: the current target comes first, then the entry at index 1
    // of the sight list. With two in sight one arrow is expected, with three there are two.
    std::vector<eng::GameObject*> want{h->target.get()};
    if (n >= 3) want.push_back(h->ListEnemy[1].get());
    EXPECT_EQ(aimed, want) << n << " in sight";
  }
}

TEST_F(HeroTest, ATargetIsKeptUpToTheReachAndDroppedBeyond) {
  struct Case {
    const char* path;
    float distance;
    // Each pair closes in on the limit: the archer's reach ends between 1.2 and 1.25, the
    // fighter's between 1.0 and 1.05.
    bool kept;
  } cases[] = {{"Hero/Archer", 1.2f, true}, {"Hero/Archer", 1.25f, false},
               {"Hero/Fighter", 1.0f, true}, {"Hero/Fighter", 1.05f, false}};
  for (auto c : cases) {
    testing_world::TestWorld w(TD_TEST_FIXTURES "/templates/UnitsFx");
    Hero* h = w->Instantiate(c.path, {})->GetComponent<Hero>();
    w.Frame(kDt);
    h->radius = 0;  // the search must not give the target back
    auto* e = w->Instantiate("Enemy/Grunt", {c.distance, 0, 0})->GetComponent<EnemyController>();
    e->movespeed = 0;
    // Set by hand, as the search is switched off; the next frame then decides only whether to keep
    // the target.
    h->target = e->gameObject();
    w.Frame(kDt);
    EXPECT_EQ(static_cast<bool>(h->target), c.kept) << c.path << " at " << c.distance;
  }
}

TEST_F(HeroTest, TheMarkerWaitsOverARefusedPlaceAndSendsTheHeroFromItsFight) {
  t.EnsureCamera();
  Area({3, 0}, {2, 1});
  Hero* h = Fighter();
  EnemyController* e = Standing({0.2f, 0, 0});
  // Time enough for the two to meet and start fighting, so that the order below has a real fight
  // to break off.
  t.Seconds(1.5f);
  ASSERT_EQ(e->_KnightToFight.get(), h->gameObject());
  ASSERT_TRUE(e->StartAttack);

  t.TapWorld(h->gameObject()->position().xy());
  eng::GameObject* marker = h->marker();
  ASSERT_TRUE(marker);
  auto* click = marker->GetComponent<CLick_to_move>();
  t.Frame(kDt);  // its set-up

  t.TapWorld({0, 3});
  EXPECT_TRUE(click->X->activeSelf()) << "the sign shows over a refused place";
  t.Seconds(0.25f);
  EXPECT_FALSE(click->X->activeSelf());
  EXPECT_TRUE(click->move) << "the marker waits for another tap";
  // A second tap on the hero while a marker waits must not create another one.
  t.TapWorld(h->gameObject()->position().xy());
  EXPECT_EQ(t->FindObjectsOfType<CLick_to_move>().size(), 1u) << "one marker at a time";

  t.TapWorld({3, 0.2f});
  EXPECT_FALSE(click->move);
  EXPECT_NEAR(h->positionFlag.x, 3, 1e-4);
  EXPECT_NEAR(h->positionFlag.y, 0.2f, 1e-4);
  EXPECT_FALSE(h->target);
  // With this off the hero looks for no enemies while walking; it comes back on at the post, as
  // the last check shows.
  EXPECT_FALSE(h->allowMove);
  EXPECT_FALSE(e->_KnightToFight) << "the enemy is let go";
  t.Seconds(0.6f);
  // Either state will do: the marker may be hidden already or still be waiting for its removal at
  // the end of a frame.
  EXPECT_FALSE(marker->activeInHierarchy() && !marker->destroyPending()) << "gone half a second later";
  EXPECT_FALSE(e->StartAttack) << "the enemy walks on";

  // The straight way from the origin to (3, 0.2) passes x = 1.5 at y = 0.1, so the enemy stands
  // only 0.1 off it, well within fighting distance.
  e->gameObject()->setPosition({1.5f, 0.2f, 0});  // on the way
  t.Seconds(3.5f);
  EXPECT_TRUE(eng::SamePosition(h->gameObject()->position(), h->positionFlag));
  EXPECT_NE(e->_KnightToFight.get(), h->gameObject()) << "it ignored enemies on the way";
  EXPECT_TRUE(h->allowMove);
}

// A flier is no EnemyController, so letting go of it is checked apart from the walker in the test
// above.
TEST_F(HeroTest, AnArcherSentAwayFromAFlierDropsItAndWalksToItsPost) {
  t.EnsureCamera();
  Area({3, 0}, {2, 1});
  Hero* h = Archer();
  auto* bat = t->Instantiate("Enemy/Bat", {0.6f, 0, 0})->GetComponent<battle::FlyController>();
  t.Seconds(0.3f);
  ASSERT_EQ(h->target.get(), bat->gameObject());
  t.TapWorld(h->gameObject()->position().xy());
  t.Frame(kDt);
  t.TapWorld({3, 0});
  EXPECT_FALSE(h->target);
  EXPECT_TRUE(h->MustReturn);
  EXPECT_FALSE(h->allowMove);
  t.Seconds(3.5f);
  EXPECT_TRUE(eng::SamePosition(h->gameObject()->position(), h->positionFlag));
}

TEST_F(HeroTest, APressOnAnInterfaceButtonIsNoPlaceForTheHero) {
  t.EnsureCamera();
  Area({3, 0}, {2, 1});
  eng::GameObject* ui = t->CreateObject("UI");
  ui->AddComponent<eng::Canvas>();
  eng::GameObject* b = t->CreateObject("Button", ui);
  b->setPosition({3, 0, 0});
  // The button covers x from 2.5 to 3.5, right over a place the area would accept, so the refusal
  // can only come from the button.
  b->AddComponent<eng::Button>()->size = {1, 1};
  Hero* h = Fighter();
  t.TapWorld(h->gameObject()->position().xy());
  t.Frame(kDt);
  t.TapWorld({3, 0});
  EXPECT_EQ(h->positionFlag, eng::Vec3(0, 0, 0));
  // The press is ignored, not taken as a cancel: the marker goes on waiting for a place.
  EXPECT_TRUE(h->marker()->GetComponent<CLick_to_move>()->move);
}

TEST_F(HeroTest, EnemiesStrikeAndShootAHeroThatClaimedThem) {
  Hero* h = Archer({50, 50, 0});
  h->allowMove = false;
  h->positionFlag = {60, 60, 0};  // neither searches nor fights back
  EnemyController* melee = Standing({50.2f, 50, 0});
  EnemyController* archer = Standing({52, 50, 0});
  t.Frame(kDt);  // their set-up
  // The claim and the start of the fight are set by hand, because this hero does no searching that
  // would set them.
  melee->_KnightToFight = h->gameObject();
  melee->StartAttack = true;
  t.Seconds(0.6f);
  EXPECT_FLOAT_EQ(h->currentHeal, h->maxHeal - (melee->Dame - h->armor));
  // The first enemy is released so that the second measurement holds the arrow's damage alone.
  melee->_KnightToFight = nullptr;

  float before = h->currentHeal;
  archer->isRange = true;
  archer->_KnightToFight = h->gameObject();
  archer->StartAttack = true;
  t.Seconds(0.95f);  // one shot: the next comes a second after the first
  EXPECT_FLOAT_EQ(h->currentHeal, before - (archer->Dame - h->armor)) << "its arrow landed";
}

TEST_F(HeroTest, ADeadHeroIsPlacedAgainAfterItsRespawnTime) {
  // The loader places a hero only for a saved key that is set. Key, prefab list, point and level
  // must all be in place before the first frame runs it.
  t.store().SetInt("Hero1", 1);
  eng::GameObject* point = t->CreateObject("HeroPoint");
  point->setPosition({1, 1, 0});
  auto* loader = t->CreateObject("SpawnLevel")->AddComponent<battle::SpawnLevel>();
  loader->HeroPref = {{"Hero/Fighter"}};
  loader->_pos_Hero = {point};
  battle::SpawnLevel::level = 1;
  t.Frame(kDt);
  t.Frame(kDt);
  Hero* first = t->FindObjectOfType<Hero>();
  ASSERT_TRUE(first);
  // Copied now, because the first hero is destroyed before the wait ends. A fighter may dodge, so
  // the blows that follow repeat until one kills.
  const float respawn = static_cast<float>(first->timerespawn);
  while (!first->dead()) first->TakeDame(100000);
  EXPECT_EQ(Change(first), 6);
  EXPECT_NEAR(loader->HeroDueIn(), respawn, 0.02f);
  t.Seconds(1.05f);
  EXPECT_FALSE(t->FindObjectOfType<Hero>()) << "the body goes after a second";
  // Together with the 1.05 seconds already spent this ends 0.05 after the respawn is due: for a
  // wait of 10 seconds, 1.05 and then 9.
  t.Seconds(respawn - 1.05f + 0.05f);
  Hero* second = t->FindObjectOfType<Hero>();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->gameObject()->position(), eng::Vec3(1, 1, 0));
  EXPECT_FLOAT_EQ(loader->HeroDueIn(), 0);
}

}  // namespace
