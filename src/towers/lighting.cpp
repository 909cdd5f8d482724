/*
 * Attacks with lightning that jumps from attacker to attacker. Update only starts the cooldown and
 * sets the Fire trigger; the firing clip then calls FindNearEnemy, which copies enemies into
 * enemies2 and moves links one by one into enemyNearest, and InStance_Light1, which sends bolts
 * along that list and, when isAreaLight is set, adds the area strike. The chain is kept between
 * the two events, so their order matters: striking first would use the previous chain. Abilities
 * bought through OnAbility only store levels, which the next attack reads.
 */
#include "towers/lighting.h"

#include <algorithm>

#include "audio/sound_players.h"
#include "game/template_paths.h"
#include "battle/enemy_controller.h"
#include "projectiles/lightning.h"
#include "towers/tower_common.h"

namespace towers {

namespace {

constexpr float kSortFactor = 15;
// Value of number meaning that no attacker was found within reach; otherwise number is an index
// into enemies2.
constexpr int kNoCandidate = 100;
constexpr int kArtilleryPage = 2;

using List = std::vector<eng::Ref<eng::GameObject>>;

void Clean(List& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return !e; }), list.end());
}

bool Holds(const List& list, const eng::Ref<eng::GameObject>& o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}

// Erasing keeps the others in order, which the tie rule of FindInEnemies2 depends on.
void Drop(List& list, const eng::Ref<eng::GameObject>& o) {
  auto it = std::find(list.begin(), list.end(), o);
  if (it != list.end()) list.erase(it);
}

}  // namespace

void Lighting::Reflect(eng::Reflector<Lighting>& r) {
  r.field("pos", &Lighting::pos);
  r.field("Dame", &Lighting::Dame);
  r.field("cowdown", &Lighting::cowdown);
  r.field("morelight", &Lighting::morelight);
  r.field("numberTime", &Lighting::numberTime);
  r.field("effects", &Lighting::effects);
  r.field("isAreaLight", &Lighting::isAreaLight);
  r.field("Area_dame1", &Lighting::Area_dame1);
  r.field("Area_dame2", &Lighting::Area_dame2);
  r.field("Area_dame3", &Lighting::Area_dame3);
  r.method("SetShootingFalse", &Lighting::SetShootingFalse);
  r.method("FindNearEnemy", &Lighting::FindNearEnemy);
  r.method("InStance_Light1", &Lighting::InStance_Light1);
}

void Lighting::Validate(eng::LoadContext& ctx) const {
  if (cowdown <= 0) ctx.Fail("cowdown must be above 0");
  if (numberTime < 1) ctx.Fail("numberTime must be at least 1 (the tower's own bolt)");
  if (!pos) ctx.Fail("pos must be set");
  if (!gameObject()->FindChild("Zone")) ctx.Fail("the tower needs a child 'Zone'");
  if (!gameObject()->GetComponent<eng::Animator>()) ctx.Fail("the tower needs an Animator that fires the bolts");
  for (size_t i = 0; i < effects.size(); ++i)
    if (!effects[i] || !effects[i]->GetComponent<projectiles::Light_Area>())
      ctx.Fail("effects[" + std::to_string(i) + "] must carry a Light_Area");
}

void Lighting::Start() {
  _anim = gameObject()->GetComponent<eng::Animator>();
  // It has no info page: the artillery page the upgrade left open would
  // show the old tower's numbers.
  if (eng::GameObject* info = eng::TheWorld().Find("Canvas_Info"))
    if (auto* canvas = info->GetComponent<eng::Canvas>(); canvas && canvas->enabled())
      HideInfoPage(canvas, kArtilleryPage);
  SetSortingOrder();
  audio::SoundTower::Play(&audio::SoundTower::CannonTower);
}

void Lighting::SetSortingOrder() {
  int order = battle::EnemyController::SortingOrderFor(gameObject()->position().y, kSortFactor);
  auto* sprite = gameObject()->GetComponent<eng::SpriteRenderer>();
  if (!sprite)
    if (eng::GameObject* body = gameObject()->FindChild("Body")) sprite = body->GetComponent<eng::SpriteRenderer>();
  if (sprite) sprite->sortingOrder = order;
}

// ---------------------------------------------------------------- every frame

void Lighting::CleanLists() {
  RemoveNull();
  Clean(enemies2);
  Clean(enemyNearest);
}

// The battle's end does not stop it.
void Lighting::Update() {
  CleanLists();
  if (enemies.empty() || isShooting) return;
  isShooting = true;
  Invoke("SetShootingFalse", cowdown);
  if (_anim) _anim->SetTrigger("Fire");
}

void Lighting::SetShootingFalse() { isShooting = false; }

// ---------------------------------------------------------------- the chain

void Lighting::FindNearEnemy() {
  // Works on a copy, because links are dropped from it as they are chosen, while enemies must stay
  // whole for the next attack.
  enemies2 = enemies;
  enemyNearest.clear();
  if (enemies2.empty()) return;  // the last target stays as it was
  target = nearTarget = enemies2.front();
  // The head leaves the candidates at once; at distance 0 from itself it would otherwise win the
  // first search.
  Drop(enemies2, nearTarget);
  enemyNearest.push_back(nearTarget);
  if (levelLight_ == 2) numberTime = 4;
  else if (levelLight_ == 1) numberTime = 3;
  if (numberTime < 2) return;
  for (int i = 1; i < numberTime; ++i) {
    // FindInEnemies2 changes number only on a hit, so a result left from the previous pass must be
    // wiped first.
    number = kNoCandidate;
    FindInEnemies2();
    if (enemies2.empty()) continue;
    // A failed search leaves nearTarget on the last link, which is already listed.
    if (Holds(enemyNearest, nearTarget)) return;  // no link within reach: the chain stops here
    enemyNearest.push_back(nearTarget);
    Drop(enemies2, nearTarget);
  }
}

// Of two candidates at the same distance the earlier listed wins.
void Lighting::FindInEnemies2() {
  // Empty references go before the search, so the index found stays right for enemies2 and each
  // entry can be asked for its position.
  CleanLists();
  if (enemies2.empty() || !nearTarget) return;
  eng::Vec2 from = nearTarget->position().xy();
  float best = kLinkReach;
  for (size_t i = 0; i < enemies2.size(); ++i) {
    float d = (enemies2[i]->position().xy() - from).length();
    // The strict test leaves out an attacker exactly 1 unit away. With distances 0.9, 0.6 and 0.6,
    // best falls to 0.6 and number ends at 1.
    if (d < best) {
      best = d;
      number = static_cast<int>(i);
    }
  }
  if (number != kNoCandidate) nearTarget = enemies2[number];
}

// ---------------------------------------------------------------- the strike

void Lighting::InStance_Light1() {
  audio::SoundTower::Play(&audio::SoundTower::Light);
  Bolt(pos ? pos->position() : gameObject()->position(), target.get());
  if (isAreaLight) AreaStrike();
  // Links A, B, C give bolts A to B and B to C, after the tower's own to A. If B is destroyed and
  // Update has cleaned the list since, the bolt runs from A to C.
  for (size_t i = 0; i + 1 < enemyNearest.size(); ++i) {
    eng::GameObject *from = enemyNearest[i].get(), *to = enemyNearest[i + 1].get();
    if (from && to) Bolt(from->position(), to);
  }
}

// A bolt without a target removes itself unseen (Light).
void Lighting::Bolt(eng::Vec3 from, eng::GameObject* to) {
  eng::GameObject* bolt = eng::TheWorld().Instantiate(paths::LightningBolt.path(), from);
  if (!bolt) return;
  if (auto* light = bolt->GetComponent<projectiles::Light>()) {
    light->Target = to;
    light->dame = Dame;
  }
}

void Lighting::AreaStrike() {
  // Any other level keeps Area_Dame_ as it was, 0 at first.
  if (levelArea_ == 1) Area_Dame_ = Area_dame1;
  else if (levelArea_ == 2) Area_Dame_ = Area_dame2;
  else if (levelArea_ == 3) Area_Dame_ = Area_dame3;
  for (auto& e : effects)
    if (e) e->SetActive(true);
  eng::Vec2 at = gameObject()->position().xy();
  // Asks the physics world rather than enemies, so the reach is 2 units around the tower whatever
  // the size of its range zone.
  for (eng::Collider2D* c : eng::TheWorld().physics().OverlapCircleAll(at, kAreaRadius)) {
    eng::GameObject* o = c->gameObject();
    if (o->tag != "Enemy") continue;
    if (auto* enemy = o->GetComponent<battle::EnemyController>()) enemy->TakeDamePhysic(Area_Dame_);
  }
}

// ---------------------------------------------------------------- menu and abilities

void Lighting::OnMouseDown() {
  // The first tap creates the menu; later ones only switch it on and off.
  if (!Interface) {
    OpenTowerMenu(gameObject(), paths::LightningMenu.path(), Interface);
    return;
  }
  Interface->SetActive(!Interface->activeSelf());
}

bool Lighting::Sells(std::string_view ability) const { return ability == "Chain" || ability == "Area"; }

void Lighting::OnAbility(std::string_view ability, int level) {
  if (ability == "Chain") {
    levelLight_ = level;
  } else if (ability == "Area") {
    isAreaLight = true;
    levelArea_ = level;
  }
}

}  // namespace towers
