// What the scenario runner reports about the battle in the scene.
#pragma once
#include <map>
#include <string>

#include "platform/world.h"

namespace game {

struct BattleStatus {
  std::string outcome = "running";  // won, lost or running
  int money = 0;
  int life = 0;
  int wave = 0;
  int maxWave = 0;
  int enemies = 0;                  // alive on the field
  std::map<std::string, int> towers;  // standing towers by kind
};

BattleStatus ReadBattleStatus(eng::World& world);

}  // namespace game
