/*
 * Turns an arrow's contact with its chosen target into damage, and optionally into a poison cloud
 * attached to that target. Start copies target and damage from the parent's Parabol, the trigger
 * callback applies them, and the cloud then works on its own through its parent link. Which
 * controller the unit carries decides how it is hurt and how long the arrow remains.
 */
#include "projectiles/arrow_damage.h"

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "projectiles/parabol.h"
#include "units/golem.h"
#include "units/hero.h"
#include "units/soldier.h"

namespace projectiles {

namespace {
constexpr float kStaysInTheDead = 0.5f;  // an arrow that killed stays in the body
constexpr int kTicks = 3;
constexpr float kTickInterval = 1;
}  // namespace

// ---- Arrow_Dame

void Arrow_Dame::Reflect(eng::Reflector<Arrow_Dame>& r) {
  r.field("isPoison", &Arrow_Dame::isPoison);
  r.field("damepoison", &Arrow_Dame::damepoison);
  r.field("poisonEffect", &Arrow_Dame::poisonEffect);
}

void Arrow_Dame::Validate(eng::LoadContext& ctx) const {
  if (isPoison && poisonEffect.empty()) {
    eng::FieldScope f(ctx, "poisonEffect");
    ctx.Fail("isPoison is set but there is no poison effect template");
  }
}

// Read once: a later change to the Parabol's target or damage does not reach this object. Without
// a Parabol the target is left as it was, and while it is empty contacts do nothing.
void Arrow_Dame::Start() {
  eng::GameObject* arrow = gameObject()->parent();
  if (auto* shot = arrow ? arrow->GetComponent<Parabol>() : nullptr) {
    target = shot->target;
    dame = shot->Dame;
  }
}

void Arrow_Dame::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::GameObject* unit = other->gameObject();
  // Other units in the arrow's path are passed through without harm.
  if (!target || unit != target.get()) return;
  Hit(unit);
  // The arrow may stay for another half second after a kill, so its colliders go off now to keep
  // it from hurting the unit twice.
  for (auto* c : gameObject()->GetComponents<eng::Collider2D>()) c->setEnabled(false);
  if (isPoison) Poison(unit);
}

void Arrow_Dame::Hit(eng::GameObject* unit) {
  eng::GameObject* arrow = gameObject()->parent();
  // Destroying the parent takes the whole arrow; an object without one removes itself instead.
  if (!arrow) arrow = gameObject();
  // The arrow stays in a unit it killed until the body goes.
  auto remove = [arrow](float currentHeal) { eng::Destroy(arrow, currentHeal > 0 ? 0 : kStaysInTheDead); };
  // The first controller found takes the hit and ends the search. For enemies and fliers the
  // health is read after the damage: above 0 the arrow goes without delay, otherwise it stays 0.5
  // s.
  if (auto* enemy = unit->GetComponent<battle::EnemyController>()) {
    enemy->TakeDamePhysic(dame);
    remove(enemy->currentHeal);
    return;
  }
  // Allied units take the whole arrow at once.
  if (auto* knight = unit->GetComponent<units::KnightController>()) {
    knight->TakeDame(dame);
    eng::Destroy(arrow);
    return;
  }
  if (auto* golem = unit->GetComponent<units::Golem>()) {
    golem->TakeDame(dame);
    eng::Destroy(arrow);
    return;
  }
  if (auto* flier = unit->GetComponent<battle::FlyController>()) {
    flier->TakeDamePhysic(dame);
    remove(flier->currentHeal);
    return;
  }
  if (auto* hero = unit->GetComponent<units::Hero>()) {
    hero->TakeDame(dame);
    eng::Destroy(arrow);
  }
}

void Arrow_Dame::Poison(eng::GameObject* unit) {
  eng::GameObject* cloud = eng::TheWorld().Instantiate(poisonEffect, unit->position());
  if (!cloud) return;
  if (auto* poison = cloud->GetComponent<Poison_Effect>()) poison->Dame = damepoison;
  // Tick and UnitSprite find the poisoned unit only through this parent link.
  cloud->SetParent(unit);
}

// ---- Poison_Effect

void Poison_Effect::Reflect(eng::Reflector<Poison_Effect>& r) {
  r.field("Dame", &Poison_Effect::Dame);
  r.field("_color", &Poison_Effect::_color);
}

void Poison_Effect::Start() {
  StartCoroutine(Poisoning());
  if (auto* s = UnitSprite()) s->color = _color;
}

// Each wait comes before its tick, so damage falls at about 1, 2 and 3 seconds, and the tint and
// the cloud end together with the last tick.
eng::Routine Poison_Effect::Poisoning() {
  for (int i = 0; i < kTicks; ++i) {
    co_await eng::Wait(kTickInterval);
    Tick();
  }
  // Even while another poison still runs: the first to end clears the tint.
  if (auto* s = UnitSprite()) s->color = eng::Color::white();
  eng::Destroy(gameObject());
}

// Only enemies and fliers lose health; other units are merely tinted. The division is between
// integers: a Dame of 10 takes 3 per tick, 9 in all, and a Dame below 3 takes nothing.
void Poison_Effect::Tick() {
  eng::GameObject* unit = gameObject()->parent();
  if (!unit) return;
  if (auto* enemy = unit->GetComponent<battle::EnemyController>())
    enemy->TakeDamePhysic(Dame / kTicks);
  else if (auto* flier = unit->GetComponent<battle::FlyController>())
    flier->TakeDamePhysic(Dame / kTicks);
}

// A controller's own sprite reference comes first, then a renderer on the unit, then one on its
// first child. The result may be null, so callers check it.
eng::SpriteRenderer* Poison_Effect::UnitSprite() const {
  eng::GameObject* unit = gameObject()->parent();
  if (!unit) return nullptr;
  if (auto* enemy = unit->GetComponent<battle::EnemyController>(); enemy && enemy->_sprite) return enemy->_sprite.get();
  if (auto* flier = unit->GetComponent<battle::FlyController>(); flier && flier->_sprite) return flier->_sprite.get();
  if (auto* s = unit->GetComponent<eng::SpriteRenderer>()) return s;
  // Units carry their sprite on themselves or on their first child.
  if (unit->childCount() > 0) return unit->GetChild(0)->GetComponent<eng::SpriteRenderer>();
  return nullptr;
}

}  // namespace projectiles
