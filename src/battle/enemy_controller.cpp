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

eng::SpriteRenderer* OwnSprite(eng::GameObject* unit) {
  if (auto* s = unit->GetComponent<eng::SpriteRenderer>()) return s;
  return unit->childCount() > 0 ? unit->GetChild(0)->GetComponent<eng::SpriteRenderer>() : nullptr;
}

void RequireMaxHeal(float maxHeal, eng::LoadContext& ctx) {
  if (maxHeal > 0) return;
  eng::FieldScope f(ctx, "maxHeal");
  ctx.Fail("maxHeal must be above 0");
}

bool ChooseDestination(const std::vector<eng::Vec3>& destinations, eng::Vec3 pos, bool flat, eng::Vec3& point) {
  float best = kDestinationReach;
  bool found = false;
  for (auto& p : destinations) {
    float d = flat ? (p.xy() - pos.xy()).length() : (p - pos).magnitude();
    if (d <= best) {
      best = d;
      point = p;
      found = true;
    }
  }
  return found;
}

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
  eng::GameObject* bar = unit->FindChild("HealBar");
  if (point.x >= x && facing == -1) {
    unit->setLocalScale({1, 1, 1});
    if (bar) bar->setLocalScale({kBarScale, kBarScale, 1});
  } else if (point.x < x && facing == 1) {
    unit->setLocalScale({-1, 1, 1});
    if (bar) bar->setLocalScale({-kBarScale, kBarScale, 1});
  }
}

bool ArriveAtGoal(eng::GameObject* unit, const std::vector<eng::Vec3>& destinations, eng::Vec3 pos) {
  if (destinations.empty() || !eng::SamePosition(pos, destinations.back())) return false;
  if (auto* m = Manager::_instance.get()) m->TakeHeart();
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
}

void EnemyController::Validate(eng::LoadContext& ctx) const { RequireMaxHeal(maxHeal, ctx); }

void EnemyController::Start() {
  eng::GameObject* self = gameObject();
  _sprite = OwnSprite(self);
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
  ChooseDestination(Paths_Pos, pos, true, PointToMove);
  if (eng::SamePosition(pos, PointToMove)) {
    RemoveReached(Paths_Pos, PointToMove);
    return;
  }
  CheckFlip(PointToMove);

  eng::Vec2 gap = PointToMove.xy() - pos.xy();
  float step = eng::DeltaTime() * movespeed;
  float dist = gap.length();
  eng::Vec2 next = dist <= step ? PointToMove.xy() : pos.xy() + gap * (step / dist);
  eng::Vec3 moved(next.x, next.y, 0);
  self->setPosition(moved);
  if (ArriveAtGoal(self, Paths_Pos, moved)) return;
  if (_anim) _anim->SetInteger("Change", WalkChange(moved, PointToMove));
}

void EnemyController::CheckFlip(eng::Vec3 point) { FaceToward(gameObject(), point); }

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
