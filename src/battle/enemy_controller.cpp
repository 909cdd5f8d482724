#include "battle/enemy_controller.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_players.h"
#include "battle/manager.h"

namespace battle {

namespace {
constexpr float kSortFactor = 15;
constexpr float kDestinationReach = 100;  // farther destinations are not considered
constexpr float kStraightBand = 0.2f;
constexpr float kBarScale = 0.3f;
// "Change" values while walking, and dying.
constexpr int kSideways = 0, kWalkUp = 1, kWalkDown = 2, kDying = 6;
constexpr float kDeathLinger = 1;  // seconds the body stays for its death
}  // namespace

int DameAfter(int dame, int reduction) {
  // A blow weaker than the armour glances off; it must never heal.
  return std::max(0, dame - reduction);
}

void ShowHeal(eng::GameObject* slider, const eng::GameObject* unit, float currentHeal, float maxHeal) {
  if (!slider) return;
  if (currentHeal > 0) {
    eng::Vec3 own = unit->localScale();
    slider->setLocalScale({(1 / maxHeal) * currentHeal, own.y, own.z});
  } else {
    slider->setLocalScale({0, 1, 1});
  }
}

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
}

// The health bar divides by maxHeal.
void EnemyController::Validate(eng::LoadContext& ctx) const {
  if (maxHeal <= 0) {
    eng::FieldScope f(ctx, "maxHeal");
    ctx.Fail("maxHeal must be above 0");
  }
}

void EnemyController::Start() {
  eng::GameObject* self = gameObject();
  _sprite = self->GetComponent<eng::SpriteRenderer>();
  if (!_sprite && self->childCount() > 0) _sprite = self->GetChild(0)->GetComponent<eng::SpriteRenderer>();
  StartAttack = false;
  currentHeal = maxHeal;
  slider = self->FindChild("HealBar/slider");
  _anim = self->GetComponentInChildren<eng::Animator>();
  if (_anim) _anim->SetInteger("Change", kSideways);
  FindPath();
}

void EnemyController::FindPath() { ShiftedDestinations(Path.get(), Paths, Paths_Pos); }

int EnemyController::SortingOrderFor(float y, float factor) {
  int r = eng::RoundToInt((y - 1) * factor);
  return std::clamp(std::abs(50 - r), 1, 150);
}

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
  if (isDead) return;
  if (!StartAttack) MoveToPath();
}

void EnemyController::MoveToPath() {
  eng::GameObject* self = gameObject();
  eng::Vec3 pos = self->position();
  float best = kDestinationReach;
  for (auto& p : Paths_Pos) {
    float d = (p.xy() - pos.xy()).length();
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
  CheckFlip(PointToMove);

  eng::Vec2 gap = PointToMove.xy() - pos.xy();
  float step = eng::DeltaTime() * movespeed;
  float dist = gap.length();
  eng::Vec2 next = dist <= step ? PointToMove.xy() : pos.xy() + gap * (step / dist);
  eng::Vec3 moved(next.x, next.y, 0);
  self->setPosition(moved);

  if (!Paths_Pos.empty() && eng::SamePosition(moved, Paths_Pos.back())) {
    if (auto* m = Manager::_instance.get()) m->TakeHeart();
    eng::Destroy(self);
    return;
  }
  if (_anim) _anim->SetInteger("Change", WalkChange(moved, PointToMove));
}

void EnemyController::CheckFlip(eng::Vec3 point) {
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

void EnemyController::TakeDamePhysic(int _dame) {
  if (currentHeal <= 0) return;
  audio::Sound_Enemy::Play(&audio::Sound_Enemy::Hurt);
  TakeHit(DameAfter(_dame, Armor));
}

void EnemyController::TakeDamageMagic(int _dame) {
  if (currentHeal <= 0) return;
  TakeHit(DameAfter(_dame, ResistanMagic));
}

void EnemyController::TakeHit(int dealt) {
  currentHeal -= dealt;
  ShowHeal(slider.get(), gameObject(), currentHeal, maxHeal);
  if (currentHeal <= 0) Die();
}

void EnemyController::Die() {
  audio::Sound_Enemy::Play(&audio::Sound_Enemy::Die);
  if (_anim) _anim->SetInteger("Change", kDying);
  isDead = true;
  if (!bloodEffect.empty() && blood_pos) eng::TheWorld().Instantiate(bloodEffect, blood_pos->position());
  Manager::money += coin;
  if (auto* m = Manager::_instance.get()) m->setcoin();
  eng::Destroy(gameObject(), kDeathLinger);
}

}  // namespace battle
