/*
 * Runs an enemy from its first step to its death. Start builds a list of shifted waypoints; Update
 * then walks along it or, while StartAttack is set, fights the unit in _KnightToFight. Attacks are
 * spread over time by calls invoked by name, with isAttacking holding back the next one. Damage
 * comes in through the two TakeDam methods, meets in TakeHit and ends in Die, which pays the
 * coins. The free functions keep no state of their own and work on the unit and lists they are
 * given.
 */
#include "battle/enemy_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "game/template_paths.h"
#include "presentation/feedback.h"
#include "projectiles/parabol.h"
#include "units/golem.h"
#include "units/hero.h"
#include "units/soldier.h"

namespace battle {

namespace {
constexpr float kSortFactor = 15;
constexpr float kDestinationReach = 100;  // farther destinations are not considered
// Sideways gap up to which a walk still counts as straight up or down.
constexpr float kStraightBand = 0.2f;
constexpr float kBarScale = 0.3f;
// "Change" values while walking, and dying.
constexpr int kSideways = 0, kWalkUp = 1, kWalkDown = 2, kDying = 6;
constexpr float kDeathLinger = 1;  // seconds the body stays for its death
const eng::Vec3 kGoldGainLift{0, 0.7f, 0};  // the "+N" starts above the body
// Fighting allied units.
constexpr int kStrike = 4, kShoot = 5;
constexpr float kCloseReach = 0.3f;  // a ranged enemy strikes rather than shoots
// Both are counted from the start of an attack. kBlowLands must stay the smaller, so that a blow
// is dealt before the next attack may begin.
constexpr float kBlowLands = 0.5f, kRecovery = 1;
constexpr float kKnightSearch = 1, kKnightSight = 10;
constexpr float kFirstLaunch = 0.1f;
}  // namespace

// With a reduction of 8, a hit of 12 deals 4 and a hit of 5 deals 0.
int DameAfter(int dame, int reduction) {
  // A blow weaker than the armour glances off; it must never heal.
  return std::max(0, dame - reduction);
}

// Scales the bar's x to the share of health left: 30 of 120 gives 0.25. maxHeal must be above 0,
// which RequireMaxHeal demands at load. The y and z come from the unit's scale, not the slider's.
void ShowHeal(eng::GameObject* slider, const eng::GameObject* unit, float currentHeal, float maxHeal) {
  if (!slider) return;
  if (currentHeal > 0) {
    eng::Vec3 own = unit->localScale();
    slider->setLocalScale({(1 / maxHeal) * currentHeal, own.y, own.z});
  } else {
    // A killing blow can take health below zero, which would otherwise give the bar a negative
    // width.
    slider->setLocalScale({0, 1, 1});
  }
}

// Rebuilds both lists in child order, so the last child is the goal that ArriveAtGoal tests for. A
// null path leaves both lists empty.
void ShiftedDestinations(eng::GameObject* path, std::vector<eng::Ref<eng::GameObject>>& waypoints,
                         std::vector<eng::Vec3>& destinations) {
  waypoints.clear();
  destinations.clear();
  if (!path) return;
  for (auto* waypoint : path->children()) waypoints.push_back(waypoint);
  for (auto& waypoint : waypoints) {
    // Each unit keeps its own offsets so a crowd does not follow one line.
    float dx = eng::Random::Range(0.05f, 0.1f);  // x first: the draws stay in a fixed order
    float dy = eng::Random::Range(0.05f, 0.3f);
    destinations.push_back(waypoint->position() + eng::Vec3(dx, dy, 0));
  }
}

// Looks on the unit, then on its first child only; the result may be null.
eng::SpriteRenderer* OwnSprite(eng::GameObject* unit) {
  if (auto* s = unit->GetComponent<eng::SpriteRenderer>()) return s;
  return unit->childCount() > 0 ? unit->GetChild(0)->GetComponent<eng::SpriteRenderer>() : nullptr;
}

void RequireMaxHeal(float maxHeal, eng::LoadContext& ctx) {
  if (maxHeal > 0) return;
  eng::FieldScope f(ctx, "maxHeal");
  ctx.Fail("maxHeal must be above 0");
}

void RequireLifeCost(int lifeCost, eng::LoadContext& ctx) {
  if (lifeCost >= 1) return;
  eng::FieldScope f(ctx, "lifeCost");
  ctx.Fail("lifeCost must be at least 1");
}

// Finds the destination nearest to pos and returns false when none is within reach. The memo saves
// the full scan while the last choice must still be nearest: having moved m since the scan, the
// unit can be at most m closer to any other point. With a runner-up at 5 and a move of 1, the
// others are at least 4 away, so a choice now at 3 stands.
bool ChooseDestination(const std::vector<eng::Vec3>& destinations, eng::Vec3 pos, bool flat, eng::Vec3& point,
                       DestinationMemo* memo) {
  auto distance = [flat](eng::Vec3 a, eng::Vec3 b) { return flat ? (a.xy() - b.xy()).length() : (a - b).magnitude(); };
  // Well above the rounding of the distances compared.
  constexpr float kMargin = 1e-3f;
  // The memo counts only for the same storage, size and value. Erasing a reached point changes the
  // size and so forces a new scan.
  if (memo && memo->list == destinations.data() && memo->size == destinations.size() &&
      memo->chosen < destinations.size() && destinations[memo->chosen] == memo->value) {
    float d = distance(memo->value, pos);
    if (d + kMargin < kDestinationReach && d + kMargin < memo->runnerUp - distance(pos, memo->from)) {
      point = memo->value;
      return true;
    }
  }
  float best = kDestinationReach;
  size_t chosen = SIZE_MAX;
  for (size_t i = 0; i < destinations.size(); ++i) {
    float d = distance(destinations[i], pos);
    // Because of <=, a point at exactly the reach is accepted, and of two equally near points the
    // later in the list wins.
    if (d <= best) {
      best = d;
      chosen = i;
    }
  }
  if (chosen == SIZE_MAX) {
    // Here point keeps the value the caller passed in.
    if (memo) *memo = {};
    return false;
  }
  point = destinations[chosen];
  if (memo) {
    // With a single destination this stays infinite, so the memo holds until the reach is
    // exceeded.
    float runnerUp = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < destinations.size(); ++i)
      if (i != chosen) runnerUp = std::min(runnerUp, distance(destinations[i], pos));
    *memo = {destinations.data(), destinations.size(), chosen, pos, point, runnerUp};
  }
  return true;
}

// Erases the first match only; a second waypoint at the same place stays in the list.
bool RemoveReached(std::vector<eng::Vec3>& destinations, eng::Vec3 point) {
  auto reached = std::find_if(destinations.begin(), destinations.end(),
                              [&](eng::Vec3 p) { return eng::SamePosition(p, point); });
  if (reached == destinations.end()) return false;
  destinations.erase(reached);
  return true;
}

void FaceToward(eng::GameObject* unit, eng::Vec3 point) {
  float x = unit->position().x;
  float facing = unit->localScale().x;
  if (point.x >= x && facing == -1) {
    unit->setLocalScale({1, 1, 1});
    if (eng::GameObject* bar = unit->FindChild("HealBar")) bar->setLocalScale({kBarScale, kBarScale, 1});
  } else if (point.x < x && facing == 1) {
    unit->setLocalScale({-1, 1, 1});
    if (eng::GameObject* bar = unit->FindChild("HealBar")) bar->setLocalScale({-kBarScale, kBarScale, 1});
  }
}

// Must run before RemoveReached takes the last point away, since it compares with the list's end.
// Hearts are taken one call at a time, and the unit is destroyed even without a Manager. After
// true the caller should leave the unit alone.
bool ArriveAtGoal(eng::GameObject* unit, const std::vector<eng::Vec3>& destinations, eng::Vec3 pos, int lives) {
  if (destinations.empty() || !eng::SamePosition(pos, destinations.back())) return false;
  if (auto* m = Manager::_instance.get())
    for (int i = 0; i < lives; ++i) m->TakeHeart();
  eng::Destroy(unit);
  return true;
}

void EnemyController::Reflect(eng::Reflector<EnemyController>& r) {
  r.field("maxHeal", &EnemyController::maxHeal);
  r.field("Dame", &EnemyController::Dame);
  r.field("movespeed", &EnemyController::movespeed);
  r.field("Armor", &EnemyController::Armor);
  r.field("ResistanMagic", &EnemyController::ResistanMagic);
  r.field("searchvalue", &EnemyController::searchvalue);
  r.field("Path", &EnemyController::Path);
  r.field("isRange", &EnemyController::isRange);
  r.field("radius", &EnemyController::radius);
  r.field("bloodEffect", &EnemyController::bloodEffect);
  r.field("blood_pos", &EnemyController::blood_pos);
  r.field("coin", &EnemyController::coin);
  r.field("lifeCost", &EnemyController::lifeCost);
  // Invoke and InvokeRepeating use these three by name, so the strings must match those calls.
  r.method("FindKnight", &EnemyController::FindKnight);
  r.method("GiveDame", &EnemyController::GiveDame);
  r.method("SetAttackingFalse", &EnemyController::SetAttackingFalse);
}

void EnemyController::Validate(eng::LoadContext& ctx) const {
  RequireMaxHeal(maxHeal, ctx);
  RequireLifeCost(lifeCost, ctx);
}

void EnemyController::Start() {
  eng::GameObject* self = gameObject();
  _sprite = OwnSprite(self);
  StartAttack = false;
  currentHeal = maxHeal;
  slider = self->FindChild("HealBar/slider");
  _anim = self->GetComponentInChildren<eng::Animator>();
  if (_anim) _anim->SetInteger("Change", kSideways);
  FindPath();
  // A ranged enemy looks for targets itself, once a second.
  if (isRange) InvokeRepeating("FindKnight", 0, kKnightSearch);
}

void EnemyController::FindPath() {
  ShiftedDestinations(Path.get(), Paths, Paths_Pos);
  // The rebuilt list may reuse the old storage and size, so the memo is dropped explicitly.
  nearest_ = {};
}

// Lower units are drawn with a higher order: with factor 15, y = 3 gives 50 - 30 = 20 and y = -1
// gives 50 + 30 = 80. The result is held between 1 and 150.
int EnemyController::SortingOrderFor(float y, float factor) {
  int r = eng::RoundToInt((y - 1) * factor);
  return std::clamp(std::abs(50 - r), 1, 150);
}

// From (1, 3) to (1.1, 1) the x gap is 0.1 and the y gap 2, so the enemy walks down; toward (2, 1)
// it walks sideways.
int EnemyController::WalkChange(eng::Vec3 pos, eng::Vec3 dest) {
  bool straight = std::fabs(pos.x - dest.x) <= kStraightBand && std::fabs(pos.y - dest.y) > kStraightBand;
  if (!straight) return kSideways;
  return pos.y >= dest.y ? kWalkDown : kWalkUp;
}

void EnemyController::Update() {
  if (Manager::isFinishing) {
    if (_anim) _anim->setEnabled(false);
    return;
  }
  if (_sprite) _sprite->sortingOrder = SortingOrderFor(gameObject()->position().y, kSortFactor);
  // The body lingers after death and must neither walk nor fight.
  if (isDead) return;
  if (StartAttack)
    FightStep();
  else
    MoveToPath();
}

void EnemyController::MoveToPath() {
  eng::GameObject* self = gameObject();
  eng::Vec3 pos = self->position();
  // The result can be ignored: with nothing in reach, PointToMove keeps its value and the walk
  // goes on toward it. Distances are flat because each step writes z as 0.
  ChooseDestination(Paths_Pos, pos, true, PointToMove, &nearest_);
  // On the point already: it is dropped, and the next frame picks another.
  if (eng::SamePosition(pos, PointToMove)) {
    RemoveReached(Paths_Pos, PointToMove);
    return;
  }
  CheckFlip(PointToMove);

  eng::Vec2 gap = PointToMove.xy() - pos.xy();
  float step = eng::DeltaTime() * movespeed;
  float dist = gap.length();
  // Landing on the point when it is within one step avoids overshooting, and also avoids dividing
  // by a zero distance. At speed 2 and 0.02 seconds the step is 0.04, so a gap of 0.03 ends
  // exactly on the point.
  eng::Vec2 next = dist <= step ? PointToMove.xy() : pos.xy() + gap * (step / dist);
  eng::Vec3 moved(next.x, next.y, 0);
  self->setPosition(moved);
  // Checked right after the move, while the goal is still in the list.
  if (ArriveAtGoal(self, Paths_Pos, moved, lifeCost)) return;
  if (_anim) _anim->SetInteger("Change", WalkChange(moved, PointToMove));
}

// ---------------------------------------------------------------- fighting

void EnemyController::FightStep() {
  if (!_KnightToFight) {
    StartAttack = false;  // walks again from the next frame
    return;
  }
  if (isAttacking) return;
  if (isRange) {
    float d = (_KnightToFight->position().xy() - gameObject()->position().xy()).length();
    // A shooter gives up only beyond both distances. The next frame then finds no target and
    // clears StartAttack, and walking resumes the frame after.
    if (d > kCloseReach && d > radius) {
      _KnightToFight = nullptr;  // out of reach: walks on
      return;
    }
    isAttacking = true;
    if (d > kCloseReach)
      ShootKnight();
    else
      AttackKnight();
  } else {
    isAttacking = true;
    AttackKnight();
  }
  Invoke("SetAttackingFalse", kRecovery);
}

void EnemyController::SetAttackingFalse() { isAttacking = false; }

void EnemyController::AttackKnight() {
  if (_anim) _anim->SetInteger("Change", kStrike);
  Invoke("GiveDame", kBlowLands);
  if (_KnightToFight) CheckFlip(_KnightToFight->position());
}

// Lands even if this enemy died meanwhile, as long as its body is there.
void EnemyController::GiveDame() {
  // The target is read again because half a second has passed since the swing began, and it may be
  // gone.
  eng::GameObject* unit = _KnightToFight.get();
  if (!unit) return;
  float healthLeft;
  if (auto* knight = unit->GetComponent<units::KnightController>()) {
    knight->TakeDame(Dame);
    healthLeft = knight->currentHeal;
  } else if (auto* golem = unit->GetComponent<units::Golem>()) {
    golem->TakeDame(Dame);
    healthLeft = golem->currentHeal;
  } else if (auto* hero = unit->GetComponent<units::Hero>()) {
    hero->TakeDame(Dame);
    healthLeft = hero->currentHeal;
  } else {
    // A target of another kind takes no damage and makes no strike sound.
    return;
  }
  audio::Sound_Enemy::Play(&audio::Sound_Enemy::Strike);
  // Health is read after the hit, so a unit killed by this blow is released at once and the enemy
  // walks on.
  if (healthLeft <= 0) {
    _KnightToFight = nullptr;
    StartAttack = false;
  }
}

void EnemyController::ShootKnight() {
  // Needs a living target, which FightStep has checked just before.
  eng::GameObject* unit = _KnightToFight.get();
  CheckFlip(unit->position());
  if (_anim) _anim->SetInteger("Change", kShoot);
  eng::GameObject* arrow = eng::TheWorld().Instantiate(paths::Arrow.path(), gameObject()->position());
  auto* shot = arrow ? arrow->GetComponent<projectiles::Parabol>() : nullptr;
  if (!shot) return;
  audio::Sound_Enemy::Play(&audio::Sound_Enemy::Shoot);
  shot->target = unit;
  shot->Dame = Dame;
  shot->maxLaunch = getminSpeed();
}

float EnemyController::getminSpeed() const {
  if (!_KnightToFight) return kFirstLaunch;
  eng::Vec3 d = _KnightToFight->position() - gameObject()->position();
  // The offset runs from the enemy to the target, so d.x is negative for a unit on the left.
  return projectiles::LaunchSpeedFor(kFirstLaunch, searchvalue, d.x, d.y);
}

// The nearest unit in sight becomes the target even beyond reach; with none
// in sight the old target stays.
void EnemyController::FindKnight() {
  eng::Vec3 pos = gameObject()->position();
  float best = kKnightSight;
  eng::GameObject* found = nullptr;
  for (auto* unit : eng::TheWorld().FindGameObjectsWithTag("Knight")) {
    float d = (unit->position() - pos).magnitude();
    if (d < best) {
      best = d;
      found = unit;
    }
  }
  if (found) _KnightToFight = found;
  // With radius 3 and units at 5 and 8, the one at 5 becomes the target but no fight starts; that
  // waits until a search finds one nearer than 3.
  if (best < radius) StartAttack = true;
}

void EnemyController::CheckFlip(eng::Vec3 point) { FaceToward(gameObject(), point); }

void EnemyController::TakeDamePhysic(int _dame) {
  // Hits on a dying body are ignored, so Die cannot run twice and pay its coins again.
  if (currentHeal <= 0) return;
  audio::Sound_Enemy::Play(&audio::Sound_Enemy::Hurt);
  TakeHit(DameAfter(_dame, Armor));
}

void EnemyController::TakeDamageMagic(int _dame) {
  if (currentHeal <= 0) return;
  // Differs from a physical hit in using ResistanMagic and in playing no hurt sound.
  TakeHit(DameAfter(_dame, ResistanMagic));
}

void EnemyController::TakeHit(int dealt) {
  currentHeal -= dealt;
  // The bar is updated before the death check so that a killing blow empties it.
  ShowHeal(slider.get(), gameObject(), currentHeal, maxHeal);
  if (currentHeal <= 0) Die();
}

void EnemyController::Die() {
  audio::Sound_Enemy::Play(&audio::Sound_Enemy::Die);
  if (_anim) _anim->SetInteger("Change", kDying);
  isDead = true;
  ++Manager::kills;
  if (!bloodEffect.empty() && blood_pos) eng::TheWorld().Instantiate(bloodEffect, blood_pos->position());
  // The money is static and grows even without a Manager instance; setcoin is called only when
  // there is one.
  Manager::money += coin;
  if (auto* m = Manager::_instance.get()) m->setcoin();
  if (coin > 0) presentation::ShowNotice(paths::GoldGain.path(), gameObject()->position() + kGoldGainLift, coin);
  eng::Destroy(gameObject(), kDeathLinger);
}

}  // namespace battle
