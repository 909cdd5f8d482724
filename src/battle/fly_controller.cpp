#include "battle/fly_controller.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"

namespace battle {

namespace {
constexpr float kSortFactor = 15;
constexpr float kDestinationReach = 100;  // farther destinations are not considered
constexpr float kStraightBand = 0.2f;
constexpr float kBarScale = 0.3f;
// "Change" values.
constexpr int kSideways = 0, kFlyUp = 1, kFlyDown = 2, kDying = 3;
constexpr float kDeathLinger = 1;  // seconds the body stays for its fall
}  // namespace

void FlyController::Reflect(eng::Reflector<FlyController>& r) {
  r.field("maxHeal", &FlyController::maxHeal);
  r.field("movespeed", &FlyController::movespeed);
  r.field("Armor", &FlyController::Armor);
  r.field("ResistanMagic", &FlyController::ResistanMagic);
  r.field("Path", &FlyController::Path);
}

// The health bar divides by maxHeal.
void FlyController::Validate(eng::LoadContext& ctx) const {
  if (maxHeal <= 0) {
    eng::FieldScope f(ctx, "maxHeal");
    ctx.Fail("maxHeal must be above 0");
  }
}

void FlyController::Start() {
  eng::GameObject* self = gameObject();
  _sprite = self->GetComponent<eng::SpriteRenderer>();
  if (!_sprite && self->childCount() > 0) _sprite = self->GetChild(0)->GetComponent<eng::SpriteRenderer>();
  currentHeal = maxHeal;
  slider = self->FindChild("HealBar/slider");
  _anim = self->GetComponentInChildren<eng::Animator>();
  if (_anim) _anim->SetInteger("Change", kSideways);
  FindPath();
}

void FlyController::FindPath() { ShiftedDestinations(Path.get(), Paths, Paths_Pos); }

int FlyController::FlyChange(eng::Vec3 pos, eng::Vec3 dest) {
  // Unlike a walker, a flier keeps its up or down picture right to the point.
  if (std::fabs(pos.x - dest.x) > kStraightBand) return kSideways;
  return pos.y >= dest.y ? kFlyDown : kFlyUp;
}

void FlyController::Update() {
  if (Manager::isFinishing) {
    if (_anim) _anim->setEnabled(false);
    return;
  }
  if (_sprite) _sprite->sortingOrder = EnemyController::SortingOrderFor(gameObject()->position().y, kSortFactor);
  if (!isDead) MoveToPath();
}

void FlyController::MoveToPath() {
  eng::GameObject* self = gameObject();
  eng::Vec3 pos = self->position();
  float best = kDestinationReach;
  for (auto& p : Paths_Pos) {
    float d = (p - pos).magnitude();
    if (d <= best) {
      best = d;
      PointToMove = p;
    }
  }
  if (eng::SamePosition(pos, PointToMove)) {
    auto reached = std::find_if(Paths_Pos.begin(), Paths_Pos.end(),
                                [&](eng::Vec3 p) { return eng::SamePosition(p, PointToMove); });
    if (reached != Paths_Pos.end()) Paths_Pos.erase(reached);
    return;
  }
  CheckFlipWith(PointToMove);

  eng::Vec3 gap = PointToMove - pos;
  float step = eng::DeltaTime() * movespeed;
  float dist = gap.magnitude();
  eng::Vec3 moved = dist <= step ? PointToMove : pos + gap * (step / dist);
  self->setPosition(moved);

  if (!Paths_Pos.empty() && eng::SamePosition(moved, Paths_Pos.back())) {
    if (auto* m = Manager::_instance.get()) m->TakeHeart();
    eng::Destroy(self);
    return;
  }
  if (_anim) _anim->SetInteger("Change", FlyChange(moved, PointToMove));
}

void FlyController::CheckFlipWith(eng::Vec3 point) {
  eng::GameObject* self = gameObject();
  float x = self->position().x;
  float facing = self->localScale().x;
  eng::GameObject* bar = self->FindChild("HealBar");
  if (point.x >= x && facing == -1) {
    self->setLocalScale({1, 1, 1});
    if (bar) bar->setLocalScale({kBarScale, kBarScale, 1});
  } else if (point.x < x && facing == 1) {
    self->setLocalScale({-1, 1, 1});
    if (bar) bar->setLocalScale({-kBarScale, kBarScale, 1});
  }
}

// Fliers make no hurt sound, whatever hits them.
void FlyController::TakeDamePhysic(int _dame) {
  if (currentHeal <= 0) return;
  TakeHit(DameAfter(_dame, Armor));
}

void FlyController::TakeDamageMagic(int _dame) {
  if (currentHeal <= 0) return;
  TakeHit(DameAfter(_dame, ResistanMagic));
}

void FlyController::TakeHit(int dealt) {
  currentHeal -= dealt;
  ShowHeal(slider.get(), gameObject(), currentHeal, maxHeal);
  if (currentHeal <= 0) Die();
}

void FlyController::Die() {
  audio::Sound_Enemy::Play(&audio::Sound_Enemy::Die);
  if (_anim) _anim->SetInteger("Change", kDying);
  isDead = true;
  eng::Destroy(gameObject(), kDeathLinger);
}

}  // namespace battle
