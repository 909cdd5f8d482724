/*
 * Runs an artillery tower that lobs one shell per attack at the first attacker in its list. Update
 * picks the target, starts the cooldown and sets the Fire trigger; the firing clip then calls
 * ShowImageBullet, which spawns the shell and hands it damage, target and launch speed, and
 * ReloadBullet. Both halves share target and the enemies list, which can change while the clip
 * plays, so the second half checks them again. Start must run first, since it finds the panel
 * rows, range displays and animator that the later methods use, and adds the perks to Dame.
 */
#include "towers/cannon.h"

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "game/template_paths.h"
#include "projectiles/parabol.h"
#include "towers/archer.h"
#include "towers/lighting.h"
#include "towers/tower_common.h"

namespace towers {

namespace {

constexpr float kSortFactor = 15;
constexpr float kZoneGrowth = 0.1f;
constexpr int kDamePerk1 = 5;
constexpr int kDamePerk5 = 10;
constexpr int kCannonPage = 2;
constexpr float kFirstSpeed = 3;  // shells are heavier than arrows

bool Perk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Cannon, node)); }

// Perks 1 and 5 add up: owning both gives 5 + 10 = 15 extra damage, owning neither gives 0.
int PerkDame() { return (Perk(1) ? kDamePerk1 : 0) + (Perk(5) ? kDamePerk5 : 0); }

}  // namespace

void Cannon::Reflect(eng::Reflector<Cannon>& r) {
  r.field("Index", &Cannon::Index);
  r.field("coldown", &Cannon::coldown);
  r.field("Dame", &Cannon::Dame);
  r.field("pos_bullet", &Cannon::pos_bullet);
  r.field("bulletImage", &Cannon::bulletImage);
  // Update passes SetShootingFalse to Invoke as a string, and the firing clip calls its events by
  // name, so a renamed method must change in those places too.
  r.method("SetShootingFalse", &Cannon::SetShootingFalse);
  r.method("ShowImageBullet", &Cannon::ShowImageBullet);
  r.method("ReloadBullet", &Cannon::ReloadBullet);
  r.method("EnableUI_Infomation", &Cannon::EnableUI_Infomation);
}

void Cannon::Validate(eng::LoadContext& ctx) const {
  if (Index < 0 || Index > 4) ctx.Fail("Index must be 0 to 4");
  if (coldown <= 0) ctx.Fail("coldown must be above 0");
  if (!gameObject()->FindChild("Zone")) ctx.Fail("the tower needs a child 'Zone'");
  if (!gameObject()->GetComponent<eng::Animator>()) ctx.Fail("the tower needs an Animator that fires the shells");
  if (!pos_bullet) ctx.Fail("pos_bullet must be set");
  for (const eng::CodePath* path : {&paths::CannonShell, &paths::CannonZone, &paths::CannonMenu})
    ctx.CheckTemplate((*path)(Index));
}

// ---------------------------------------------------------------- set-up

void Cannon::Start() {
  // Taken before the range displays, which share its name.
  eng::GameObject* zone = gameObject()->FindChild("Zone");
  if (eng::GameObject* info = eng::TheWorld().Find("Canvas_Info")) {
    _canvas = info->GetComponent<eng::Canvas>();
    eng::GameObject* page = info->childCount() > kCannonPage ? info->GetChild(kCannonPage) : nullptr;
    dametext = InfoRowText(page, 0);
    Speedtext = InfoRowText(page, 1);
    rangetext = InfoRowText(page, 2);
  }
  // An upgrade made while the panel was up shows the new level at once; its
  // damage before the perks, which come below.
  if (_canvas && _canvas->isActiveAndEnabled()) EnableUI_Infomation();
  next_index = Index + 1;
  CurrentZone = MakeRangeZone(gameObject(), paths::CannonZone(Index), true);
  std::string next = paths::CannonZone(next_index);
  // With no template for the next level, NextZone stays null and ShowNextZone does nothing.
  if (eng::TheWorld().TemplateExists(next)) NextZone = MakeRangeZone(gameObject(), next, false);
  _anim = gameObject()->GetComponent<eng::Animator>();
  audio::SoundTower::Play(&audio::SoundTower::CannonTower);
  ApplyPerks(zone);
  _sprite = gameObject()->GetComponent<eng::SpriteRenderer>();
  if (!_sprite)
    if (eng::GameObject* body = gameObject()->FindChild("Body")) _sprite = body->GetComponent<eng::SpriteRenderer>();
  SetSortingOrder();
}

void Cannon::ApplyPerks(eng::GameObject* zone) {
  // Adds to the template's value, so it must run once per tower; a second call would count the
  // perks twice.
  Dame += PerkDame();
  if (Perk(2) && zone) {
    eng::Vec3 s = zone->localScale();
    // The step is added, not multiplied: a zone of scale 1.5 grows to 1.6 in x and y.
    zone->setLocalScale({s.x + kZoneGrowth, s.y + kZoneGrowth, 0});
  }
}

void Cannon::SetSortingOrder() {
  int order = battle::EnemyController::SortingOrderFor(gameObject()->position().y, kSortFactor);
  if (_sprite) _sprite->sortingOrder = order;
  // The shell sits in the barrel, in front of the tower.
  if (bulletImage)
    if (auto* s = bulletImage->GetComponent<eng::SpriteRenderer>()) s->sortingOrder = order + 1;
}

// ---------------------------------------------------------------- every frame

void Cannon::Update() {
  // Stops new attacks at the battle's end; a clip already playing still releases its shell, as
  // ShowImageBullet makes no such test.
  if (battle::Manager::isFinishing) return;
  RemoveNull();
  // Unlike the archer, the target is chosen only when an attack starts.
  if (!enemies.empty() && !isShooting) {
    target = enemies.front();
    isShooting = true;
    // This timer alone frees the tower for the next attack, so attacks start at least coldown
    // seconds apart however long the clip runs.
    Invoke("SetShootingFalse", coldown);
    audio::SoundTower::Play(&audio::SoundTower::Cannon_Fire);
    if (_anim) _anim->SetTrigger("Fire");
  }
  InfoCloseTest();
}

void Cannon::SetShootingFalse() { isShooting = false; }

void Cannon::InfoCloseTest() {
  if (!eng::Input::GetMouseButtonDown()) return;
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  // A press on empty ground or on a LimitSpell collider closes the page; a press on anything else,
  // such as a tower, leaves it open.
  if (!hit || hit->gameObject()->tag == "LimitSpell") HideInfo();
}

void Cannon::HideInfo() { HideInfoPage(_canvas.get(), kCannonPage); }

// ---------------------------------------------------------------- shells

// The shell drawn in the barrel is the one that flies, so it goes with it.
void Cannon::ShowImageBullet() {
  if (bulletImage) bulletImage->SetActive(false);
  eng::Vec3 at = pos_bullet ? pos_bullet->position() : gameObject()->position();
  eng::GameObject* shell = eng::TheWorld().Instantiate(paths::CannonShell(Index), at);
  if (!shell) return;
  auto* shot = shell->GetComponent<projectiles::Parabol>();
  if (shot) shot->Dame = Dame;
  // The last attacker may have died or left between the trigger and this event; the fresh shell is
  // then removed unfired.
  if (enemies.empty()) {
    eng::Destroy(shell);
    return;
  }
  // Replaces a target destroyed during the clip. The front is tested too, since RemoveNull has not
  // run since the last Update.
  if (!target && enemies.front()) target = enemies.front();
  if (!shot) return;
  shot->target = target;
  shot->maxLaunch = LaunchSpeed();
}

void Cannon::ReloadBullet() {
  if (bulletImage) bulletImage->SetActive(true);
}

float Cannon::LaunchSpeed() const {
  // Without a live first attacker there is no distance to measure, so the search's starting speed
  // is returned.
  if (enemies.empty() || !enemies.front()) return kFirstSpeed;
  eng::Vec3 d = enemies.front()->position() - gameObject()->position();
  return projectiles::LaunchSpeedFor(kFirstSpeed, searchvalue, d.x, d.y);
}

// ---------------------------------------------------------------- info panel

std::string Cannon::RangeLabel(int index) { return index == 2 || index == 3 ? "Long" : "Average"; }

void Cannon::EnableUI_Infomation() {
  if (!_canvas) return;
  ShowInfoPage(_canvas.get(), kCannonPage, gameObject());
  if (dametext) dametext->text = std::to_string(Dame);
  if (Speedtext) Speedtext->text = kSpeedLabel;
  if (rangetext) rangetext->text = RangeLabel(Index);
}

// ---------------------------------------------------------------- tower menu

void Cannon::ShowCurrentZone(bool turn) {
  if (CurrentZone) CurrentZone->SetActive(turn);
}

// The lightning tower reads no perks.
std::string Cannon::DescribeLevel(const eng::GameObject& level) const {
  // Start has added the perks to this tower's own Dame but not to the level described, so they are
  // added here: 20 becomes 35 with perks 1 and 5.
  if (auto* next = level.GetComponent<Cannon>())
    return LevelNumbers(next->Dame + PerkDame(), kSpeedLabel, RangeLabel(next->Index));
  if (auto* top = level.GetComponent<Lighting>())
    return LevelNumbers(top->Dame, Archer::SpeedLabel(top->cowdown), "Chain");
  return "";
}

void Cannon::ShowNextZone(bool turn) {
  if (NextZone) NextZone->SetActive(turn);
}

void Cannon::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  ToggleTowerMenu({Index, Interface,
                   [this] { OpenTowerMenu(gameObject(), paths::CannonMenu(Index), Interface); },
                   [this] { EnableUI_Infomation(); }, [this] { HideInfo(); },
                   [this](bool turn) { ShowCurrentZone(turn); }});
}

}  // namespace towers
