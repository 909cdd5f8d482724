/*
 * Keeps attackers unique and in order of arrival; removing one never reorders the rest.
 */
#include "towers/tower_enemies.h"

#include <algorithm>

namespace towers {

void TowerEnemies::AddEnemy(eng::GameObject* enemy) {
  if (!enemy) return;
  eng::Ref<eng::GameObject> r(enemy);
  if (std::find(enemies.begin(), enemies.end(), r) == enemies.end()) enemies.push_back(r);
}

void TowerEnemies::RemoveEnemy(eng::GameObject* enemy) {
  if (!enemy) return;
  eng::Ref<eng::GameObject> r(enemy);
  auto it = std::find(enemies.begin(), enemies.end(), r);
  if (it != enemies.end()) enemies.erase(it);
}

void TowerEnemies::RemoveNull() {
  // A destroyed object's Ref tests false, and remove_if preserves the survivors' order, so the
  // front stays the earliest arrival.
  enemies.erase(std::remove_if(enemies.begin(), enemies.end(), [](const auto& e) { return !e; }), enemies.end());
}

}  // namespace towers
