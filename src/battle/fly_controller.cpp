/*
 * Moves a flier from one destination to the next until the last one costs lives, and takes its
 * hits until health runs out. Start fills the health and calls FindPath, which fills Paths_Pos, so
 * Path has to be set by then. Each frame MoveToPath picks the nearest remaining point, steps
 * toward it, and drops it once reached. Both damage methods apply their own reduction and meet in
 * TakeHit, which redraws the bar and calls Die at 0.
 */
#include "battle/fly_controller.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"

namespace battle {

namespace {
constexpr float kSortFactor = 15;
constexpr float kStraightBand = 0.2f;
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
  r.field("lifeCost", &FlyController::lifeCost);
}

void FlyController::Validate(eng::LoadContext& ctx) const {
  RequireMaxHeal(maxHeal, ctx);
  RequireLifeCost(lifeCost, ctx);
}

void FlyController::Start() {
  eng::GameObject* self = gameObject();
  _sprite = OwnSprite(self);
  currentHeal = maxHeal;
  slider = self->FindChild("HealBar/slider");
  _anim = self->GetComponentInChildren<eng::Animator>();
  if (_anim) _anim->SetInteger("Change", kSideways);
  FindPath();
}

void FlyController::FindPath() {
  ShiftedDestinations(Path.get(), Paths, Paths_Pos);
  // The memo describes the old list, and one refilled in place could still pass for it, so the
  // search starts afresh.
  nearest_ = {};
}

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
  ChooseDestination(Paths_Pos, pos, false, PointToMove, &nearest_);
  if (eng::SamePosition(pos, PointToMove)) {
    RemoveReached(Paths_Pos, PointToMove);
    return;
  }
  CheckFlipWith(PointToMove);

  eng::Vec3 gap = PointToMove - pos;
  float step = eng::DeltaTime() * movespeed;
  float dist = gap.magnitude();
  // Landing exactly on the point prevents overshoot and lets the next frame's SamePosition check
  // drop it. At speed 2 and a 0.1 s frame the step is 0.2, so a gap of 3 shrinks by a fifteenth.
  eng::Vec3 moved = dist <= step ? PointToMove : pos + gap * (step / dist);
  self->setPosition(moved);
  if (ArriveAtGoal(self, Paths_Pos, moved, lifeCost)) return;
  if (_anim) _anim->SetInteger("Change", FlyChange(moved, PointToMove));
}

void FlyController::CheckFlipWith(eng::Vec3 point) { FaceToward(gameObject(), point); }

// Fliers make no hurt sound, whatever hits them.
void FlyController::TakeDamePhysic(int _dame) {
  // This also covers the second the body lingers: another hit would otherwise run Die again and
  // count a second kill.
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
  // Keeps Update from calling MoveToPath, so the falling body cannot reach the goal and take
  // lives.
  isDead = true;
  ++Manager::kills;
  eng::Destroy(gameObject(), kDeathLinger);
}

}  // namespace battle
