/*
 * Sends a ground enemy to a random gate while it is inactive, then wakes it after a wait. The
 * trigger handler hides the unit, places it at the exit, hands it the gate's path and starts
 * Reappear, which reactivates it. Validate requires each gate to have an exit and a path with
 * waypoints.
 */
#include "battle/teleport.h"

#include <string>

#include "battle/enemy_controller.h"

namespace battle {

namespace {
constexpr float kTransit = 2;  // seconds between vanishing and coming out
const char* const kGlow = "Glow";

void Glow(eng::GameObject* o) {
  if (!o) return;
  if (auto* anim = o->GetComponent<eng::Animator>()) anim->SetTrigger(kGlow);
}
}  // namespace

void TelePortEnemy::Reflect(eng::Reflector<TelePortEnemy>& r) { r.field("_gate", &TelePortEnemy::_gate); }

void TelePortEnemy::Validate(eng::LoadContext& ctx) const {
  eng::FieldScope f(ctx, "_gate");
  if (_gate.empty()) ctx.Fail("a teleporter needs at least one gate");
  for (size_t i = 0; i < _gate.size(); ++i) {
    // The nested scopes point at the faulty entry, such as [1] within _gate for the second gate.
    eng::FieldScope fi(ctx, "[" + std::to_string(i) + "]");
    if (!_gate[i].gate) ctx.Fail("a gate needs its exit object");
    if (!_gate[i].Path || _gate[i].Path->childCount() == 0) ctx.Fail("a gate needs a Path with at least one waypoint");
  }
}

void TelePortEnemy::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::GameObject* unit = other->gameObject();
  if (unit->tag != "Enemy" || _gate.empty()) return;
  auto* enemy = unit->GetComponent<EnemyController>();
  if (!enemy) return;
  unit->SetActive(false);
  // Every exit equally likely: the draw's top is exclusive.
  const Gate& exit = _gate[eng::Random::Range(0, static_cast<int>(_gate.size()))];
  if (exit.gate) unit->setPosition(exit.gate->position());
  enemy->Path = exit.Path;
  enemy->FindPath();
  Glow(gameObject());
  StartCoroutine(Reappear(unit, exit.gate));
}

eng::Routine TelePortEnemy::Reappear(eng::Ref<eng::GameObject> enemy, eng::Ref<eng::GameObject> exit) {
  co_await eng::Wait(kTransit);
  // The enemy may have been destroyed during the wait; then nothing comes out and the exit does
  // not glow.
  if (!enemy) co_return;
  enemy->SetActive(true);
  Glow(exit.get());
}

}  // namespace battle
