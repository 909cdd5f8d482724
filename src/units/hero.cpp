/*
 * Drives a hero that the player sends about, either a melee fighter or an archer, and the marker
 * that takes the order. A click on the hero arms `waclick`, the release creates the marker, and
 * the marker's next accepted press and release writes the new post into the hero's positionFlag. A
 * repeating search pass, chosen once in set-up, supplies `target`; each frame the hero fights that
 * target or walks back to its post. `allowMove` links the two halves: while it is false the search
 * rests, and reaching the post sets it true again.
 */
#include "units/hero.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_players.h"
#include "battle/fly_controller.h"
#include "battle/manager.h"
#include "battle/spawn_level.h"
#include "game/template_paths.h"
#include "presentation/camera.h"
#include "projectiles/parabol.h"

namespace units {

namespace {
constexpr float kSearchInterval = 0.2f;
constexpr float kSortFactor = 20;
constexpr float kArcherLeash = 1.2f, kFighterLeash = 1;  // a target farther than this is let go
constexpr float kCloseRange = 0.3f;                      // the archer fights rather than shoots
constexpr float kStandOff = 0.2f;
constexpr float kReachX = 0.2f, kReachY = 0.1f;
constexpr float kTolerance = 0.00001f;  // as for "positions equal"
constexpr float kSelfHeal = 50;
constexpr float kDeathLinger = 1;
constexpr int kIdle = 0, kWalk = 1, kBlowOrShot = 2, kBlow = 3, kDodgeOrVolley = 4, kHeal = 5, kDeath = 6;
constexpr int kPageFighter = 4, kPageArcher = 5;

float FlatDistance(eng::Vec3 a, eng::Vec3 b) { return (a.xy() - b.xy()).length(); }

// An arrow copied at the bow, aimed at `target` with `dame`; without a
// target it removes itself.
void Loose(const eng::CodePath& path, eng::Vec3 at, eng::GameObject* target, int dame) {
  eng::GameObject* arrow = eng::TheWorld().Instantiate(path.path(), at);
  auto* shot = arrow ? arrow->GetComponent<projectiles::Parabol>() : nullptr;
  if (!shot) return;
  // The target can be lost between the start of a shot and the arrow's release, for instance when
  // Fight lets it go beyond the leash.
  if (!target) {
    eng::Destroy(arrow);
    return;
  }
  shot->target = target;
  shot->Dame = dame;
}

// The info panel's hero pages, 4 and 5.
void ShowHeroPage(eng::Canvas* canvas, int page) {
  if (!canvas) return;
  canvas->setEnabled(true);
  eng::GameObject* info = canvas->gameObject();
  // Exactly the child at `page` is left active, so opening one hero's page closes whatever page
  // was open before.
  for (int i = 0; i < info->childCount(); ++i) info->GetChild(i)->SetActive(i == page);
}

// A press that panned the map ends in a release that is no place.
bool DraggedTheView() {
  eng::Camera* cam = eng::TheWorld().mainCamera();
  auto* drag = cam ? cam->gameObject()->GetComponent<presentation::CameraDrag>() : nullptr;
  return drag && drag->draggedView();
}

void HideHeroPages() {
  eng::GameObject* info = eng::TheWorld().Find("Canvas_Info");
  if (!info) return;
  if (auto* canvas = info->GetComponent<eng::Canvas>()) canvas->setEnabled(false);
  // The child count is checked because a panel with fewer children has no such page to hide.
  for (int page : {kPageFighter, kPageArcher})
    if (info->childCount() > page) info->GetChild(page)->SetActive(false);
}
}  // namespace

void Hero::Reflect(eng::Reflector<Hero>& r) {
  ReflectFighter(r);
  r.field("coldown", &Hero::coldown);
  r.field("_click", &Hero::_click);
  r.field("isRange", &Hero::isRange);
  r.field("Pos_arrow", &Hero::Pos_arrow);
  r.method("UpdateTarget", &Hero::UpdateTarget);
  r.method("UpdateTarget2", &Hero::UpdateTarget2);
  r.method("setISAttackingfalse", &Hero::setISAttackingfalse);
  r.method("SetIsShootingFalse", &Hero::SetIsShootingFalse);
  r.method("InstanceArrow", &Hero::InstanceArrow);
  r.method("InstacnceGreenArrow", &Hero::InstacnceGreenArrow);
}

void Hero::Validate(eng::LoadContext& ctx) const {
  battle::RequireMaxHeal(maxHeal, ctx);
  if (_click.empty()) {
    eng::FieldScope f(ctx, "_click");
    ctx.Fail("the hero needs its move marker template");
  }
  if (coldown <= 0) {
    eng::FieldScope f(ctx, "coldown");
    ctx.Fail("coldown must be above 0");
  }
  if (isRange && !Pos_arrow) {
    eng::FieldScope f(ctx, "Pos_arrow");
    ctx.Fail("an archer hero needs the point its arrows start from");
  }
}

void Hero::Start() {
  if (eng::GameObject* info = eng::TheWorld().Find("Canvas_Info")) _canvas = info->GetComponent<eng::Canvas>();
  FindParts();
  // The starting place is the first post, so the hero stands there until it is sent elsewhere.
  positionFlag = gameObject()->position();
  currentHeal = maxHeal;
  // The choice is made once: changing isRange later would not switch the pass.
  InvokeRepeating(isRange ? "UpdateTarget2" : "UpdateTarget", 0, kSearchInterval);
}

// ---------------------------------------------------------------- search

// The soldiers' pass; it runs on after death, which changes nothing since
// a dead hero neither moves nor strikes.
void Hero::UpdateTarget() {
  if (!target) MustReturn = false;
  // A hero pulled out of a fight by an order does not search until it arrives; otherwise it would
  // pick up enemies on the way and turn from its path.
  if (!allowMove) return;
  MustReturn = false;
  Search();
}

void Hero::UpdateTarget2() {
  if (isDead) return;
  if (!target) MustReturn = false;
  if (!allowMove) return;
  MustReturn = false;
  RefreshSight();
  RemoveNull();
  // New sightings are added at the back, so the front is the one longest in sight and the archer
  // stays on it until it leaves `radius` or is gone. `_target` is not set here; Fight sets it once
  // the enemy is close enough for blows.
  if (!ListEnemy.empty()) target = ListEnemy.front();
}

// Ground enemies and fliers alike, whatever their health.
void Hero::RefreshSight() {
  eng::Vec3 pos = gameObject()->position();
  for (const char* tag : {"Enemy", "Fly"}) {
    for (auto* o : eng::TheWorld().FindGameObjectsWithTag(tag)) {
      eng::Ref<eng::GameObject> ref(o);
      auto at = std::find(ListEnemy.begin(), ListEnemy.end(), ref);
      if (FlatDistance(o->position(), pos) <= radius) {
        if (at == ListEnemy.end()) ListEnemy.push_back(ref);
      } else if (at != ListEnemy.end()) {
        ListEnemy.erase(at);
      }
    }
  }
}

// ---------------------------------------------------------------- every frame

void Hero::Update() {
  if (battle::Manager::isFinishing) {
    if (_anim) _anim->setEnabled(false);
    return;
  }
  eng::GameObject* self = gameObject();
  if (_sprite) _sprite->sortingOrder = battle::EnemyController::SortingOrderFor(self->position().y, kSortFactor);
  if (isDead) return;
  // Select arms this on the press, so the release of that same click brings out the marker and the
  // place needs a press of its own. An existing marker is kept rather than doubled.
  if (waclick && eng::Input::GetMouseButtonUp()) {
    waclick = false;
    if (!click) click = eng::TheWorld().InstantiateInPlace(_click.path);
  }
  if (!target) {
    // isShooting is left as it is, so an archer that loses its target still waits out `coldown`
    // before the next shot.
    isAttacking = false;
    if (OnSpot()) {
      SetChange(kIdle);
      // Idle time gathers only here, standing at the post without a target.
      RegendHeal();
      allowMove = true;
      return;
    }
    WalkToPost();
    SetChange(kWalk);
    return;
  }
  Fight();
}

void Hero::WalkToPost() {
  battle::FaceToward(gameObject(), positionFlag);
  StepToward(positionFlag, moveSpeed);
}

void Hero::Fight() {
  eng::GameObject* self = gameObject();
  // The step toward the post comes before the distance is measured, so the leash is judged from
  // where the hero now stands.
  if (OnSpot()) {
    allowMove = true;
  } else if (!allowMove) {
    WalkToPost();
    SetChange(kWalk);
  }
  float d = FlatDistance(self->position(), target->position());
  if (d > (isRange ? kArcherLeash : kFighterLeash)) {
    target = nullptr;
    return;
  }
  CheckFlipWith(target.get());
  // An archer shoots from above 0.3 up to 1.2: at 0.8 it shoots, at exactly 0.3 it goes on to the
  // close fight below.
  if (isRange && d > kCloseRange) {
    if (isShooting) return;
    isShooting = true;
    CheckFlipWith(target.get());
    // Scheduled before the roll in Shoot, so a heal, even one that does nothing at full health,
    // costs the same wait as a shot.
    Invoke("SetIsShootingFalse", coldown);
    Shoot();
    return;
  }
  if (isRange) {
    // Right up close the archer fights, taking the enemy over from any
    // other claimer; a flier that close is out of both bow and blade.
    if (target->GetComponent<battle::FlyController>()) return;
    if (auto* enemy = target->GetComponent<battle::EnemyController>()) {
      // GiveDame strikes `_target`, which the archer's search pass does not fill in, so without
      // this its blows would do nothing.
      _target = enemy;
      if (enemy->_KnightToFight.get() != self) enemy->_KnightToFight = self;
    }
  }
  float facing = self->localScale().x;
  if (facing != 1 && facing != -1) return;
  eng::Vec3 pos = self->position(), enemy = target->position();
  // Same height as the enemy and 0.2 to the side: with facing -1 and an enemy at x = 3 the hero
  // makes for x = 3.2.
  eng::Vec3 stand{enemy.x - kStandOff * facing, enemy.y, 0};
  if (!eng::SamePosition(pos, stand) && allowMove) {
    eng::Vec3 next = StepToward(stand, moveSpeed);
    // A blow under way keeps its picture, so its GiveDame still fires.
    if (!isAttacking) SetChange(kWalk);
    // The reach equals the stand-off, both 0.2, so rounding alone could put a hero on its stand
    // point just out of reach; the tolerance absorbs that.
    if (std::fabs(next.x - enemy.x) > kReachX + kTolerance || std::fabs(next.y - enemy.y) > kReachY + kTolerance)
      return;
  }
  AttackEnemy();
}

// ---------------------------------------------------------------- blows and shots

void Hero::Shoot() {
  // Of seven equal rolls two give the volley picture, one a heal and four the plain shot. Only the
  // picture is set here; the arrows are created by InstanceArrow and InstacnceGreenArrow.
  int r = eng::Random::Range(0, 7);
  if (r == 2 || r == 3)
    SetChange(kDodgeOrVolley);
  else if (r == 5)
    HealSelf();
  else
    SetChange(kBlowOrShot);
}

void Hero::AttackEnemy() {
  if (isAttacking) return;
  audio::SoundTower::Play(&audio::SoundTower::KnightFight);
  // Holds off the next blow for `coldown` whatever the roll below gives, a heal included.
  BeginBlow(coldown);
  if (_target && !_target->StartAttack) _target->StartAttack = true;
  int r = eng::Random::Range(0, 11);
  if (r >= 4 && r <= 6)
    SetChange(isRange ? kBlow : kBlowOrShot);
  else if (r == 9)
    HealSelf();
  else
    SetChange(kBlow);
}

void Hero::HealSelf() {
  if (currentHeal >= maxHeal) return;  // the roll is spent for nothing
  SetChange(kHeal);
  // Capped at the maximum: with 500 as the maximum, 400 becomes 450 and 480 becomes 500.
  currentHeal = std::min(currentHeal + kSelfHeal, maxHeal);
  battle::ShowHeal(slider.get(), gameObject(), currentHeal, maxHeal);
}

void Hero::setISAttackingfalse() {
  // If the hero is still walking up to its enemy, Fight puts the walk picture back on a later
  // frame, now that no blow holds it.
  isAttacking = false;
  SetChange(kIdle);
}

void Hero::SetIsShootingFalse() {
  isShooting = false;
  SetChange(kIdle);
}

void Hero::InstanceArrow() {
  audio::SoundTower::Play(&audio::SoundTower::ShootArrow);
  if (Pos_arrow) Loose(paths::Arrow, Pos_arrow->position(), target.get(), dame);
}

// One arrow at the target, and with three or more in sight a second one
// at the next listed.
void Hero::InstacnceGreenArrow() {
  audio::SoundTower::Play(&audio::SoundTower::ShootArrow);
  if (!Pos_arrow) return;
  eng::Vec3 at = Pos_arrow->position();
  Loose(paths::GreenArrow, at, target.get(), dame);
  // The search pass makes the front entry the target, so index 1 is a different enemy. The list
  // may be a pass old; an entry whose enemy is gone gives null, and Loose then removes the arrow.
  if (ListEnemy.size() >= 3) Loose(paths::GreenArrow, at, ListEnemy[1].get(), dame);
}

// ---------------------------------------------------------------- damage

void Hero::TakeDame(int _dame) {
  // The dodge is for melee heroes; an archer's blows always wound. A hero with no health left
  // skips the roll.
  if (currentHeal > 0 && DodgeOrWound(_dame, !isRange, kDodgeOrVolley)) return;
  Die();
}

void Hero::Die() {
  // The body stays for a second and can be hit again; without this guard each further blow would
  // ask for another hero.
  if (isDead) return;
  SetChange(kDeath);
  isDead = true;
  if (auto* loader = battle::SpawnLevel::_instace.get()) loader->InstanceHero(timerespawn);
  eng::Destroy(gameObject(), kDeathLinger);
}

// ---------------------------------------------------------------- sending

void Hero::OnMouseDown() { Select(); }

void Hero::Select() {
  ShowHeroPage(_canvas.get(), isRange ? kPageArcher : kPageFighter);
  waclick = true;
}

// ---------------------------------------------------------------- marker

void CLick_to_move::Reflect(eng::Reflector<CLick_to_move>& r) {
  r.field("X", &CLick_to_move::X);
  r.method("Disactive", &CLick_to_move::Disactive);
}

void CLick_to_move::Validate(eng::LoadContext& ctx) const {
  if (!X) {
    eng::FieldScope f(ctx, "X");
    ctx.Fail("the marker needs its sign for a refused place");
  }
  if (!gameObject()->GetComponent<eng::Collider2D>()) ctx.Fail("the marker needs a trigger collider");
}

void CLick_to_move::Start() {
  _hero = eng::TheWorld().FindObjectOfType<Hero>();
  _sprite = battle::OwnSprite(gameObject());
  // The marker stays unseen, its animation stopped, until Accept shows it at the chosen place.
  if (_sprite) _sprite->shown = false;
  _anim = gameObject()->GetComponentInChildren<eng::Animator>();
  if (_anim) _anim->setEnabled(false);
}

void CLick_to_move::Update() {
  if (!move) return;
  if (eng::Input::GetMouseButtonDown()) {
    // A power's marker has the press: the player took the power instead,
    // and its place is not the hero's.
    if (eng::TheWorld().pointerHeld()) {
      eng::Destroy(gameObject());
      return;
    }
    // Remembered until the release, so that letting go of a button is not taken as choosing a
    // place.
    pressOnButton_ = eng::TheWorld().ButtonAt(eng::Input::viewPosition()) != nullptr;
    if (!pressOnButton_) {
      MoveTo(eng::Input::worldPosition());
      HideHeroPages();
    }
  }
  // The press has already moved the marker; the release decides. It is tested after the press so
  // that both can count in one frame.
  if (!eng::Input::GetMouseButtonUp()) return;
  if (pressOnButton_ || DraggedTheView()) {
    pressOnButton_ = false;
    return;
  }
  // `active` means the marker touches at least one "LimitSpell" area. A refused place shows the
  // sign for 0.2 s and leaves the marker ready for another try.
  if (active) {
    Accept();
  } else if (X) {
    X->SetActive(true);
    Invoke("Disactive", 0.2f);
  }
}

// The areas under the new place are looked up at once: the next physics
// step may come a frame late, after the release.
void CLick_to_move::MoveTo(eng::Vec2 point) {
  eng::GameObject* self = gameObject();
  self->setPosition({point.x, point.y, 0});
  areas_.clear();
  auto* own = self->GetComponent<eng::CircleCollider2D>();
  // The radius is scaled and made positive: 0.5 at a scale of -0.4 reaches 0.2. Without a circle
  // collider the reach is 0.
  float reach = own ? own->radius * std::fabs(self->localScale().x) : 0;
  for (auto* c : eng::TheWorld().physics().OverlapCircleAll(point, reach))
    if (c->gameObject()->tag == "LimitSpell") areas_.emplace_back(c->gameObject());
  active = !areas_.empty();
}

void CLick_to_move::Accept() {
  // Ends input handling at once, since the marker lives on for half a second and a further click
  // must not move it.
  move = false;
  if (Hero* hero = _hero.get()) {
    hero->positionFlag = gameObject()->position();
    // The enemy's claim is cleared so that other fighters find it unclaimed, and the search is
    // held until the hero arrives. A hero without a target keeps its allowMove, so it may still
    // find enemies on the way.
    if (hero->target) {
      if (auto* enemy = hero->target->GetComponent<battle::EnemyController>()) enemy->_KnightToFight = nullptr;
      hero->target = nullptr;
      hero->MustReturn = true;
      hero->allowMove = false;
    }
  }
  if (_sprite) _sprite->shown = true;
  if (_anim) _anim->setEnabled(true);
  eng::Destroy(gameObject(), 0.5f);
}

void CLick_to_move::Disactive() {
  if (X) X->SetActive(false);
}

void CLick_to_move::OnTriggerEnter2D(eng::Collider2D* other) {
  eng::GameObject* area = other->gameObject();
  if (area->tag != "LimitSpell") return;
  eng::Ref<eng::GameObject> ref(area);
  // MoveTo may have listed this area already; a second entry is avoided.
  if (std::find(areas_.begin(), areas_.end(), ref) == areas_.end()) areas_.push_back(ref);
  active = true;
}

void CLick_to_move::OnTriggerExit2D(eng::Collider2D* other) {
  eng::Ref<eng::GameObject> ref(other->gameObject());
  areas_.erase(std::remove(areas_.begin(), areas_.end(), ref), areas_.end());
  // Areas can overlap: leaving one of two keeps the place valid, and only an empty list refuses
  // it.
  active = !areas_.empty();
}

}  // namespace units
