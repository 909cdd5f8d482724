// What the soldier and enemy-fight tests share: the units fixture world,
// a path whose goal lies far to the left, and grunts put on it.
#pragma once
#include <gtest/gtest.h>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "test_world.h"

class UnitsTest : public ::testing::Test {
 protected:
  UnitsTest() : t(TD_TEST_FIXTURES "/templates/UnitsFx") {
    battle::Manager::isFinishing = false;
    path = t->CreateObject("Path");
    t->CreateObject("Goal", path)->setPosition({-30, 0, 0});
  }
  battle::EnemyController* Grunt(eng::Vec3 at) {
    auto* e = t->Instantiate("Enemy/Grunt", at)->GetComponent<battle::EnemyController>();
    e->Path = path;
    return e;
  }

  testing_world::TestWorld t;
  eng::GameObject* path = nullptr;
};
