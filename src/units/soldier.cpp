#include "units/soldier.h"

#include <algorithm>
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
constexpr float kBlowTime = 1;
constexpr float kRegenDelay = 3, kRegenRate = 4;
constexpr float kDeathLinger = 1;
constexpr int kIdle = 0, kWalk = 1, kStrike = 2, kDeath = 3;

bool Perk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Barrack, node)); }

float FlatDistance(eng::Vec3 a, eng::Vec3 b) { return (a.xy() - b.xy()).length(); }

battle::EnemyController* EnemyOf(const eng::Ref<eng::GameObject>& o) {
  return o ? o->GetComponent<battle::EnemyController>() : nullptr;
}

// Claimed by nobody, or by a unit that is gone.
bool Unclaimed(const eng::GameObject* enemy) {
  auto* e = enemy ? enemy->GetComponent<battle::EnemyController>() : nullptr;
  return e && !e->_KnightToFight;
}
}  // namespace

void KnightController::Reflect(eng::Reflector<KnightController>& r) {
  r.field("dame", &KnightController::dame);
  r.field("armor", &KnightController::armor);
  r.field("moveSpeed", &KnightController::moveSpeed);
  r.field("maxHeal", &KnightController::maxHeal);
  r.field("timerespawn", &KnightController::timerespawn);
  r.field("radius", &KnightController::radius);
  r.method("GiveDame", &KnightController::GiveDame);
  r.method("setISAttackingfalse", &KnightController::setISAttackingfalse);
  r.method("UpdateTarget", &KnightController::UpdateTarget);
}

void KnightController::Validate(eng::LoadContext& ctx) const { battle::RequireMaxHeal(maxHeal, ctx); }

void KnightController::Awake() {
  eng::GameObject* self = gameObject();
  slider = self->FindChild("HealBar/slider");
  _anim = self->GetComponent<eng::Animator>();
  _sprite = battle::OwnSprite(self);
}

void KnightController::Start() {
  InvokeRepeating("UpdateTarget", 0, kSearchInterval);
  currentHeal = maxHeal;
  eng::GameObject* parent = gameObject()->parent();
  _barrack = parent ? parent->GetComponent<Barrack>() : nullptr;
  UpgradeProperty();
}

void KnightController::UpgradeProperty() {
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

void KnightController::SetChange(int v) {
  if (_anim) _anim->SetInteger("Change", v);
}

bool KnightController::OnSpot() const { return eng::SamePosition(gameObject()->position(), positionFlag); }

// ---------------------------------------------------------------- search

void KnightController::UpdateTarget() {
  if (isDead) return;
  if (!target) MustReturn = false;
  if (!allowMove) return;
  MustReturn = false;
  RefreshList();
  RemoveNull();
  eng::GameObject* self = gameObject();
  // An enemy this soldier already holds stays its target.
  for (auto& e : ListEnemy) {
    if (!e) return;
    if (auto* code = EnemyOf(e); code && code->_KnightToFight.get() == self) {
      SetTarget(e);
      MustReturn = true;
      return;
    }
  }
  if (ListEnemy.size() == 1) {
    isAttacking = false;
    if (!ListEnemy[0]) return;
    SetTarget(ListEnemy[0]);
    if (Unclaimed(ListEnemy[0].get())) _target->_KnightToFight = self;
    return;
  }
  if (ListEnemy.size() == 2) {
    if (!ListEnemy[0] || !ListEnemy[1]) return;
    isAttacking = false;
    RemoveNull();
    if (TakeFirstUnclaimed() || target) return;
    SetTarget(ListEnemy[1]);
    MustReturn = true;
    return;
  }
  if (ListEnemy.size() >= 3) {
    RemoveNull();
    isAttacking = false;
    if (ListEnemy.size() < 3 || !ListEnemy[0] || !ListEnemy[1] || !ListEnemy[2]) return;
    if (TakeFirstUnclaimed() || target) return;
    SetTarget(ListEnemy[eng::Random::Range(0, 3)]);
    MustReturn = true;
  }
}

void KnightController::RefreshList() {
  eng::Vec3 pos = gameObject()->position();
  for (auto* o : eng::TheWorld().FindGameObjectsWithTag("Enemy")) {
    auto* code = o->GetComponent<battle::EnemyController>();
    bool out = FlatDistance(o->position(), pos) > radius || (code && code->currentHeal <= 0);
    auto at = std::find(ListEnemy.begin(), ListEnemy.end(), eng::Ref<eng::GameObject>(o));
    if (out) {
      if (at != ListEnemy.end()) ListEnemy.erase(at);
    } else if (at == ListEnemy.end()) {
      ListEnemy.emplace_back(o);
    }
  }
}

// Of two dead entries side by side the second survives until a later pass.
void KnightController::RemoveNull() {
  for (size_t i = 0; i < ListEnemy.size(); ++i)
    if (!ListEnemy[i]) ListEnemy.erase(ListEnemy.begin() + static_cast<long>(i));
}

void KnightController::SetTarget(const eng::Ref<eng::GameObject>& enemy) {
  target = enemy;
  _target = EnemyOf(enemy);
}

bool KnightController::TakeFirstUnclaimed() {
  for (auto& e : ListEnemy) {
    if (!e || !Unclaimed(e.get())) continue;
    SetTarget(e);
    _target->_KnightToFight = gameObject();
    MustReturn = true;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- every frame

void KnightController::Update() {
  if (battle::Manager::isFinishing) return;
  eng::GameObject* self = gameObject();
  if (_sprite) _sprite->sortingOrder = battle::EnemyController::SortingOrderFor(self->position().y, kSortFactor);
  if (isDead) return;
  if (target) {
    Fight();
    return;
  }
  if (!OnSpot()) return;  // the barracks walks it back
  if (!isAttacking) SetChange(kIdle);
  allowMove = true;
  RegendHeal();
}

void KnightController::Fight() {
  eng::GameObject* self = gameObject();
  if (OnSpot()) allowMove = true;
  eng::Vec3 pos = self->position(), enemy = target->position();
  if (FlatDistance(pos, enemy) > kLeash) {
    target = nullptr;  // the enemy keeps its claim; it walks on regardless
    return;
  }
  CheckFlipWith(target.get());
  float facing = self->localScale().x;
  if (facing != 1 && facing != -1) return;
  eng::Vec3 stand{enemy.x - kStandOff * facing, enemy.y, 0};
  if (!eng::SamePosition(pos, stand) && allowMove) {
    eng::Vec2 gap = stand.xy() - pos.xy();
    float step = moveSpeed * eng::DeltaTime(), dist = gap.length();
    eng::Vec2 next = dist <= step ? stand.xy() : pos.xy() + gap * (step / dist);
    self->setPosition({next.x, next.y, 0});
    // A blow under way keeps its picture, so its GiveDame still fires.
    if (!isAttacking) SetChange(kWalk);
    if (std::fabs(next.x - enemy.x) > kReachX || std::fabs(next.y - enemy.y) > kReachY) return;
  }
  AttackEnemy();
}

void KnightController::AttackEnemy() {
  if (isAttacking) return;
  isAttacking = true;
  audio::SoundTower::Play(&audio::SoundTower::KnightFight);
  if (_target && !_target->StartAttack) _target->StartAttack = true;
  SetChange(kStrike);
  Invoke("setISAttackingfalse", kBlowTime);
}

void KnightController::setISAttackingfalse() {
  isAttacking = false;
  SetChange(kIdle);
}

void KnightController::GiveDame() {
  if (!_target) return;
  _target->TakeDamePhysic(dame);
  if (_target->currentHeal <= 0) {
    target = nullptr;
    _target = nullptr;
  }
}

void KnightController::CheckFlipWith(const eng::GameObject* other) {
  if (other) battle::FaceToward(gameObject(), other->position());
}

// Once 3 s of idle time have gathered since health was last full, 4 hp/s.
void KnightController::RegendHeal() {
  timeregend += eng::DeltaTime();
  if (timeregend < kRegenDelay) return;
  if (currentHeal > 0 && currentHeal < maxHeal) {
    currentHeal += kRegenRate * eng::DeltaTime();
    if (slider) slider->setLocalScale({currentHeal / maxHeal, 1, 1});
  } else if (currentHeal >= maxHeal) {
    currentHeal = maxHeal;
    if (slider) slider->setLocalScale({1, 1, 1});
    timeregend = 0;
  }
}

// ---------------------------------------------------------------- damage

void KnightController::TakeDame(int _dame) {
  if (currentHeal > 0) {
    currentHeal -= battle::DameAfter(_dame, armor);
    battle::ShowHeal(slider.get(), gameObject(), currentHeal, maxHeal);
    if (currentHeal > 0) return;
  }
  Die();
}

// No guard: a blow in the last second asks again, and the barracks' slot
// check makes the extra request harmless.
void KnightController::Die() {
  isDead = true;
  if (_barrack) _barrack->StartRespawn(timerespawn);
  SetChange(kDeath);
  eng::Destroy(gameObject(), kDeathLinger);
}

}  // namespace units
