// A tower's range: a trigger area on a child of the tower that reports
// attackers entering and leaving it to the tower's enemy list. Range
// upgrades scale this child.
#pragma once
#include "platform/engine.h"
#include "towers/tower_enemies.h"

namespace towers {

class ZoneArea : public eng::Behaviour {
  ENG_COMPONENT(ZoneArea)
  // No template values. The object carries a trigger collider; the owner is
  // the tower behaviour on the parent object.
  static void Reflect(eng::Reflector<ZoneArea>&) {}

  void Start() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;

 private:
  eng::Ref<TowerEnemies> _owner;
};

}  // namespace towers
