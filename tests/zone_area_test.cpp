// Range zones: which attackers a tower's zone lists, and when it drops them.
#include <gtest/gtest.h>

#include "battle/enemy_controller.h"
#include "test_world.h"
#include "towers/tower_enemies.h"
#include "towers/zone_area.h"

using eng::GameObject;
using eng::Vec3;
using testing_world::TestWorld;

namespace {

constexpr float kDt = 0.02f;

// A tower that only keeps the list: archer and mage towers take fliers,
// artillery and lightning towers do not.
class ListTower : public towers::TowerEnemies {
  ENG_COMPONENT(ListTower)
  static void Reflect(eng::Reflector<ListTower>&) {}
  bool flying = false;
  bool TakesFlying() const override { return flying; }
};

class ZoneTest : public ::testing::Test {
 protected:
  // A tower at the origin with a zone of radius 1 on a child.
  ListTower* Tower(bool flying) {
    GameObject* o = t->CreateObject("Tower");
    auto* tower = o->AddComponent<ListTower>();
    tower->flying = flying;
    GameObject* zone = t->CreateObject("Zone", o);
    zone->layer = eng::kIgnoreRaycastLayer;
    auto* area = zone->AddComponent<eng::CircleCollider2D>();
    area->isTrigger = true;
    area->radius = 1;
    zone->AddComponent<towers::ZoneArea>();
    return tower;
  }
  GameObject* Attacker(const char* path, Vec3 at) {
    GameObject* o = t->Instantiate(path, at);
    t.Frame(kDt);
    return o;
  }
  static bool Lists(ListTower* tower, GameObject* o) {
    int n = 0;
    for (auto& e : tower->enemies) n += e == o;
    return n == 1;
  }

  TestWorld t;
};

TEST_F(ZoneTest, GroundEnemiesAreListedWhileAliveFliersOnlyByTowersThatTakeThem) {
  for (bool flying : {true, false}) {
    ListTower* tower = Tower(flying);
    GameObject* walker = Attacker("Shots/Target", {5, 0, 0});
    GameObject* flier = Attacker("Shots/Flier", {5, 1, 0});
    GameObject* dying = Attacker("Shots/Target", {5, -1, 0});
    dying->GetComponent<battle::EnemyController>()->currentHeal = 0;
    GameObject* stranger = t->CreateObject("Soldier");
    stranger->tag = "Knight";
    stranger->AddComponent<eng::CircleCollider2D>()->radius = 0.3f;
    stranger->setPosition({5, 2, 0});

    for (GameObject* o : {walker, flier, dying, stranger}) o->setPosition({0.5f, o->position().y * 0.2f, 0});
    t.Frame(kDt);
    EXPECT_TRUE(Lists(tower, walker)) << "flying " << flying;
    EXPECT_EQ(Lists(tower, flier), flying);
    EXPECT_FALSE(Lists(tower, dying));
    EXPECT_EQ(tower->enemies.size(), flying ? 2u : 1u);

    for (GameObject* o : {walker, flier}) o->setPosition({5, 0, 0});
    t.Frame(kDt);
    EXPECT_TRUE(tower->enemies.empty()) << "flying " << flying;
    for (GameObject* o : {walker, flier, dying, stranger, tower->gameObject()}) eng::Destroy(o);
    t.Frame(kDt);
  }
}

TEST_F(ZoneTest, AnEnemyIsListedOnceTakenOffWhenItEntersDeadAndKeptWhenItDiesInside) {
  ListTower* tower = Tower(false);
  GameObject* walker = Attacker("Shots/Target", {0.5f, 0, 0});
  auto* enemy = walker->GetComponent<battle::EnemyController>();
  ASSERT_TRUE(Lists(tower, walker));
  auto* zone = tower->gameObject()->GetChild(0)->GetComponent<towers::ZoneArea>();
  auto* body = walker->GetComponent<eng::Collider2D>();
  zone->OnTriggerEnter2D(body);  // again, without leaving
  EXPECT_EQ(tower->enemies.size(), 1u);

  enemy->currentHeal = 0;
  zone->OnTriggerEnter2D(body);
  EXPECT_TRUE(tower->enemies.empty());

  enemy->currentHeal = 20;
  zone->OnTriggerEnter2D(body);
  enemy->TakeDamePhysic(50);  // dies inside: no leave event, still listed
  t.Frame(kDt);
  EXPECT_TRUE(Lists(tower, walker));
  t.Seconds(1.1f, kDt);  // the body is gone; nothing live of it is left listed
  tower->RemoveNull();
  EXPECT_TRUE(tower->enemies.empty());
}

}  // namespace
