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
  int kills = 0;                    // enemies killed this battle
  int scene = -1;                   // build index of the active scene
  int level = 0;                    // the chosen level
  std::map<std::string, int> towers;  // standing towers by kind
  std::map<std::string, int> units;   // live allied units by behaviour
};

BattleStatus ReadBattleStatus(eng::World& world);
// Only the outcome: won, lost or running (cheap enough for every frame).
const char* BattleOutcome();

}  // namespace game
