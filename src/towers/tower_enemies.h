// What the four shooting towers share: the attackers in range, in order of
// arrival, fed by the tower's range zone and targeted from the front.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace towers {

class TowerEnemies : public eng::Behaviour {
 public:
  static constexpr const char* TypeName = "TowerEnemies";
  std::vector<eng::Ref<eng::GameObject>> enemies;

  // Appends unless already listed.
  void AddEnemy(eng::GameObject* enemy);
  // Removes if listed. Destroyed entries are left for RemoveNull.
  void RemoveEnemy(eng::GameObject* enemy);
  // Drops entries whose objects are gone (each tower's per-frame clean-up).
  void RemoveNull();
  // Archer and mage towers also hold flying attackers.
  virtual bool TakesFlying() const = 0;
};

}  // namespace towers
