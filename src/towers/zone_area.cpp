/*
 * Turns trigger contacts into entries in and removals from the enemy list of the tower on the
 * parent object. The tags "Enemy" and "Fly" decide who counts, and without an owner both handlers
 * do nothing.
 */
#include "towers/zone_area.h"

#include "battle/enemy_controller.h"

namespace towers {

void ZoneArea::Start() {
  eng::GameObject* tower = gameObject()->parent();
  _owner = tower ? tower->GetComponent<TowerEnemies>() : nullptr;
}

void ZoneArea::OnTriggerEnter2D(eng::Collider2D* other) {
  TowerEnemies* owner = _owner.get();
  if (!owner) return;
  eng::GameObject* o = other->gameObject();
  if (o->tag == "Enemy") {
    auto* enemy = o->GetComponent<battle::EnemyController>();
    if (!enemy) return;
    // A dying enemy still has a body in the scene but is no target.
    if (enemy->currentHeal > 0)
      owner->AddEnemy(o);
    else
      owner->RemoveEnemy(o);
  } else if (o->tag == "Fly") {
    if (owner->TakesFlying()) owner->AddEnemy(o);
  }
}

void ZoneArea::OnTriggerExit2D(eng::Collider2D* other) {
  TowerEnemies* owner = _owner.get();
  if (!owner) return;
  eng::GameObject* o = other->gameObject();
  // Leaving needs no health test, and fliers are reported only to a tower that takes them.
  if (o->tag == "Enemy" || (o->tag == "Fly" && owner->TakesFlying())) owner->RemoveEnemy(o);
}

}  // namespace towers
