/*
 * Runs a soldier on two clocks: a timer looks for enemies through UpdateTarget, while Update acts
 * each frame on the target found, walking up and striking, or healing on its spot. The flag
 * allowMove links the two: without it there is no search and no step toward the enemy. TakeDame
 * ends in Die, which sets isDead to stop both and asks the barracks for a replacement.
 */
#include "units/soldier.h"

#include <cmath>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "units/barracks.h"

namespace units {

namespace {
constexpr float kSearchInterval = 0.2f;
constexpr float kSortFactor = 20;
constexpr float kLeash = 1;           // a target farther than this is let go
constexpr float kStandOff = 0.2f;     // soldiers strike from beside the enemy
constexpr float kReachX = 0.3f, kReachY = 0.2f;
constexpr float kDeathLinger = 1;
constexpr int kIdle = 0, kWalk = 1, kStrike = 2, kDeath = 3;

bool Perk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Barrack, node)); }
}  // namespace

void KnightController::Reflect(eng::Reflector<KnightController>& r) {
  ReflectFighter(r);
  r.field("coldown", &KnightController::coldown);
  // These names are how strings reach the methods, as "UpdateTarget" does in Start.
  r.method("setISAttackingfalse", &KnightController::setISAttackingfalse);
  r.method("UpdateTarget", &KnightController::UpdateTarget);
}

void KnightController::Validate(eng::LoadContext& ctx) const {
  battle::RequireMaxHeal(maxHeal, ctx);
  if (!(coldown > 0)) ctx.Fail("coldown: a blow needs a time above 0");
}

void KnightController::Awake() { FindParts(); }

void KnightController::Start() {
  InvokeRepeating("UpdateTarget", 0, kSearchInterval);
  currentHeal = maxHeal;
  eng::GameObject* parent = gameObject()->parent();
  _barrack = parent ? parent->GetComponent<Barrack>() : nullptr;
  UpgradeProperty();
}

void KnightController::UpgradeProperty() {
  // The health perks build on each other: with both, 100 becomes 110, then 132. Each refills
  // currentHeal, which Start has set from the lower maximum. A second call would add everything
  // again.
  if (Perk(1)) {
    maxHeal += maxHeal / 10;
    currentHeal = maxHeal;
  }
  if (Perk(2)) armor += 1;
  if (Perk(3)) timerespawn -= 2;
  if (Perk(4)) {
    maxHeal += maxHeal * 0.2f;
    currentHeal = maxHeal;
  }
  if (Perk(5)) dame += 2;
}

void KnightController::UpdateTarget() {
  if (isDead) return;
  // The return order ends once there is no target; with a target it lasts until allowMove is back.
  if (!target) MustReturn = false;
  if (!allowMove) return;
  MustReturn = false;
  Search();
}

// ---------------------------------------------------------------- every frame

void KnightController::Update() {
  if (battle::Manager::isFinishing) return;
  eng::GameObject* self = gameObject();
  // Done before the isDead check, so a dying soldier is still sorted among the others.
  if (_sprite) _sprite->sortingOrder = battle::EnemyController::SortingOrderFor(self->position().y, kSortFactor);
  if (isDead) return;
  if (target) {
    Fight();
    return;
  }
  if (!OnSpot()) return;  // the barracks walks it back
  if (!isAttacking) SetChange(kIdle);
  // Back on its spot the soldier may search again; UpdateTarget does nothing until this is set.
  allowMove = true;
  RegendHeal();
}

void KnightController::Fight() {
  eng::GameObject* self = gameObject();
  if (OnSpot()) allowMove = true;
  eng::Vec3 pos = self->position(), enemy = target->position();
  if ((pos.xy() - enemy.xy()).length() > kLeash) {
    target = nullptr;  // the enemy keeps its claim; it walks on regardless
    return;
  }
  CheckFlipWith(target.get());
  float facing = self->localScale().x;
  if (facing != 1 && facing != -1) return;
  // The place to stand is on the soldier's own side: for an enemy at x 5, facing 1 gives 4.8 and
  // facing -1 gives 5.2. CheckFlipWith has to run first.
  eng::Vec3 stand{enemy.x - kStandOff * facing, enemy.y, 0};
  if (!eng::SamePosition(pos, stand) && allowMove) {
    eng::Vec3 next = StepToward(stand, moveSpeed);
    // A blow under way keeps its picture, so its GiveDame still fires.
    if (!isAttacking) SetChange(kWalk);
    // The blow may start before the exact place is reached, once within 0.3 across and 0.2 up or
    // down.
    if (std::fabs(next.x - enemy.x) > kReachX || std::fabs(next.y - enemy.y) > kReachY) return;
  }
  AttackEnemy();
}

void KnightController::AttackEnemy() {
  if (isAttacking) return;
  BeginBlow(coldown);
  audio::SoundTower::Play(&audio::SoundTower::KnightFight);
  // Makes the enemy stop and fight back; later blows find it already set.
  if (_target && !_target->StartAttack) _target->StartAttack = true;
  SetChange(kStrike);
}

void KnightController::setISAttackingfalse() {
  isAttacking = false;
  SetChange(kIdle);
}

// ---------------------------------------------------------------- damage

void KnightController::TakeDame(int _dame) {
  // Wound returns true while the soldier lives on.
  if (currentHeal > 0 && Wound(_dame)) return;
  Die();
}

// No guard: a blow in the last second asks again, and the barracks' slot
// check makes the extra request harmless.
void KnightController::Die() {
  isDead = true;
  if (_barrack) _barrack->StartRespawn(timerespawn);
  SetChange(kDeath);
  // The delay leaves the death clip a second to be seen.
  eng::Destroy(gameObject(), kDeathLinger);
}

}  // namespace units
