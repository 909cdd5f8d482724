// What the shooting-tower tests share: a fixture world with its field,
// towers placed by level, bare enemies, the info panel's rows, and the
// perk-grown range zone.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "battle/manager.h"
#include "test_world.h"

class TowerTest : public ::testing::Test {
 protected:
  explicit TowerTest(const char* fixtures) : t(fixtures) {
    battle::Manager::isFinishing = false;
    t.EnsureCamera();
    field = t->Instantiate("Fx/Field", {});
  }
  ~TowerTest() override { battle::Manager::isFinishing = false; }

  // "Archer/Archer" + level, set up by one frame.
  template <class T>
  T* PlaceTower(const std::string& pathPrefix, int level, eng::Vec3 at) {
    eng::GameObject* o = t->Instantiate(pathPrefix + std::to_string(level), at);
    t.Frame();
    return o->GetComponent<T>();
  }
  // Something tagged nothing, for towers' lists filled by hand.
  eng::GameObject* Enemy(eng::Vec3 at) {
    eng::GameObject* o = t->CreateObject("Enemy");
    o->setPosition(at);
    return o;
  }
  // Runs `seconds`, calling `each` after every frame.
  void RunFor(float seconds, const std::function<void()>& each) {
    double end = t->time().time + seconds - 1e-6;
    while (t->time().time < end) {
      t.Frame();
      each();
    }
  }
  eng::Canvas* Info() { return t->Find("Canvas_Info")->GetComponent<eng::Canvas>(); }
  eng::GameObject* Page(int i) { return t->Find("Canvas_Info")->GetChild(i); }
  // Row r (0 damage, 1 speed, 2 range) of an info page.
  std::string PageRow(int page, int r) {
    return Page(page)->GetChild(0)->GetChild(r)->GetChild(0)->GetComponent<eng::Text>()->text;
  }

  testing_world::TestWorld t;
  eng::GameObject* field = nullptr;
};

// A range perk grows the tower's "Zone" child (z set to 0); the range
// displays are copied afterwards and stay unscaled.
template <class Tower>
void ExpectZoneGrowth(eng::GameObject* tower, float grow, const std::string& what) {
  eng::Vec3 zone = tower->FindChild("Zone")->localScale();
  EXPECT_FLOAT_EQ(zone.x, 1 + grow) << what;
  EXPECT_FLOAT_EQ(zone.y, 1 + grow) << what;
  EXPECT_EQ(zone.z, grow > 0 ? 0 : 1) << what;
  auto* t = tower->GetComponent<Tower>();
  EXPECT_EQ(t->CurrentZone->localScale(), eng::Vec3(1, 1, 1)) << what;
  EXPECT_EQ(t->NextZone->localScale(), eng::Vec3(1, 1, 1)) << what;
}
