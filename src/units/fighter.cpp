#include "units/fighter.h"

#include <algorithm>

namespace units {

namespace {
constexpr float kRegenDelay = 3, kRegenRate = 4;
constexpr float kDodgePause = 1;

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

void Fighter::FindParts() {
  eng::GameObject* self = gameObject();
  slider = self->FindChild("HealBar/slider");
  _anim = self->GetComponent<eng::Animator>();
  _sprite = battle::OwnSprite(self);
}

void Fighter::SetChange(int v) {
  if (_anim) _anim->SetInteger("Change", v);
}

bool Fighter::OnSpot() const { return eng::SamePosition(gameObject()->position(), positionFlag); }

// ---------------------------------------------------------------- search

void Fighter::Search() {
  RefreshList();
  RemoveNull();
  eng::GameObject* self = gameObject();
  // An enemy this fighter already holds stays its target.
  for (auto& e : ListEnemy) {
    if (!e) return;
    if (auto* code = EnemyOf(e); code && code->_KnightToFight.get() == self) {
      SetTarget(e);
      MustReturn = true;
      return;
    }
  }
  if (ListEnemy.size() == 1) {
    if (!ListEnemy[0]) return;
    SetTarget(ListEnemy[0]);
    if (Unclaimed(ListEnemy[0].get())) _target->_KnightToFight = self;
    return;
  }
  if (ListEnemy.size() == 2) {
    if (!ListEnemy[0] || !ListEnemy[1]) return;
    RemoveNull();
    if (TakeFirstUnclaimed() || target) return;
    SetTarget(ListEnemy[1]);
    MustReturn = true;
    return;
  }
  if (ListEnemy.size() >= 3) {
    RemoveNull();
    if (ListEnemy.size() < 3 || !ListEnemy[0] || !ListEnemy[1] || !ListEnemy[2]) return;
    if (TakeFirstUnclaimed() || target) return;
    SetTarget(ListEnemy[eng::Random::Range(0, 3)]);
    MustReturn = true;
  }
}

void Fighter::RefreshList() {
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
void Fighter::RemoveNull() {
  for (size_t i = 0; i < ListEnemy.size(); ++i)
    if (!ListEnemy[i]) ListEnemy.erase(ListEnemy.begin() + static_cast<long>(i));
}

void Fighter::SetTarget(const eng::Ref<eng::GameObject>& enemy) {
  target = enemy;
  _target = EnemyOf(enemy);
}

bool Fighter::TakeFirstUnclaimed() {
  for (auto& e : ListEnemy) {
    if (!e || !Unclaimed(e.get())) continue;
    SetTarget(e);
    _target->_KnightToFight = gameObject();
    MustReturn = true;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- fighting

eng::Vec3 Fighter::StepToward(eng::Vec3 to, float speed) {
  eng::GameObject* self = gameObject();
  eng::Vec2 from = self->position().xy(), gap = to.xy() - from;
  float step = speed * eng::DeltaTime(), dist = gap.length();
  eng::Vec2 next = dist <= step ? to.xy() : from + gap * (step / dist);
  self->setPosition({next.x, next.y, 0});
  return self->position();
}

// Only the blow's end clears `isAttacking`: search passes never cut a blow
// short, so a fighter that has not claimed its enemy strikes no more often
// than one that has, and its strike clip reaches GiveDame.
void Fighter::BeginBlow(float length) {
  isAttacking = true;
  blowDealt = false;
  CancelInvoke("setISAttackingfalse");
  Invoke("setISAttackingfalse", length);
}

// Once per blow, however often a long blow loops its clip.
void Fighter::GiveDame() {
  if (!_target || !isAttacking || blowDealt) return;
  blowDealt = true;
  _target->TakeDamePhysic(dame);
  if (_target->currentHeal <= 0) {
    target = nullptr;
    _target = nullptr;
  }
}

void Fighter::CheckFlipWith(const eng::GameObject* other) {
  if (other) battle::FaceToward(gameObject(), other->position());
}

bool Fighter::Wound(int _dame) {
  currentHeal -= battle::DameAfter(_dame, armor);
  battle::ShowHeal(slider.get(), gameObject(), currentHeal, maxHeal);
  return currentHeal > 0;
}

bool Fighter::DodgeOrWound(int _dame, bool canDodge, int dodgeChange) {
  if (canDodge && eng::Random::Range(0, 10) == 5) {
    isAttacking = true;
    Invoke("setISAttackingfalse", kDodgePause);
    SetChange(dodgeChange);
    return true;
  }
  return Wound(_dame);
}

// Once 3 s of idle time have gathered since health was last full, 4 hp/s.
void Fighter::RegendHeal() {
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

}  // namespace units
