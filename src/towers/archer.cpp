/*
 * Runs an archer tower: it fires volleys from two archers at the first enemy in its list and fills
 * the tower's menu and info page. Start applies the saved perks, then builds the range displays
 * and looks up the texts. Update picks the target and starts one coroutine per cool-down, for
 * arrows or bullets according to isGun; each archer draws, waits, and then a Release method
 * creates the shot and Aim gives it a live target or destroys it. Abilities bought through
 * AbilityHouse take effect at the release for poison and at the next volley for the gun.
 */
#include "towers/archer.h"

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "game/template_paths.h"
#include "projectiles/arrow_damage.h"
#include "projectiles/homing.h"
#include "projectiles/parabol.h"
#include "towers/tower_common.h"

namespace towers {

namespace {

constexpr float kReleaseDelay = 0.5f;  // from an archer's draw to the arrow leaving
constexpr float kSortFactor = 15;
constexpr float kZoneGrowth = 0.1f;
constexpr int kDamePerk = 2;
constexpr int kArcherPage = 0;

bool Perk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Archer, node)); }

// Perks 3 and 5 add 2 each, so the bonus is 0, 2 or 4.
int PerkDame() { return (Perk(3) ? kDamePerk : 0) + (Perk(5) ? kDamePerk : 0); }

eng::Animator* AnimatorOf(eng::GameObject* tower, const char* child) {
  eng::GameObject* o = tower->FindChild(child);
  return o ? o->GetComponent<eng::Animator>() : nullptr;
}

}  // namespace

void Archer::Reflect(eng::Reflector<Archer>& r) {
  r.field("Archer_Index", &Archer::Archer_Index);
  r.field("coldown", &Archer::coldown);
  r.field("Dame", &Archer::Dame);
  r.field("pos1_down", &Archer::pos1_down);
  r.field("pos2_down", &Archer::pos2_down);
  r.field("pos1_up", &Archer::pos1_up);
  r.field("pos2_up", &Archer::pos2_up);
  r.field("isGun", &Archer::isGun);
  r.field("poisonDames", &Archer::poisonDames);
  r.method("SetShootingFalse", &Archer::SetShootingFalse);
  r.method("EnableUI_Infomation", &Archer::EnableUI_Infomation);
}

void Archer::Validate(eng::LoadContext& ctx) const {
  if (Archer_Index < 0 || Archer_Index > 4) ctx.Fail("Archer_Index must be 0 to 4");
  if (coldown <= 0) ctx.Fail("coldown must be above 0");
  for (const char* child : {"Solider", "Solider2", "Zone"})
    if (!gameObject()->FindChild(child)) ctx.Fail(std::string("the tower needs a child '") + child + "'");
  if (!pos1_down || !pos2_down || !pos1_up || !pos2_up) ctx.Fail("all four launch points must be set");
  for (int d : poisonDames)
    if (d < 0) ctx.Fail("poisonDames must not be negative");
}

// ---------------------------------------------------------------- set-up

void Archer::Start() {
  // Has to come first: the range displays and the damage shown on the panel both depend on the
  // perks.
  ApplyPerks();
  if (eng::GameObject* info = eng::TheWorld().Find("Canvas_Info")) {
    _canvas = info->GetComponent<eng::Canvas>();
    eng::GameObject* page = info->childCount() > kArcherPage ? info->GetChild(kArcherPage) : nullptr;
    dametext = InfoRowText(page, 0);
    Speedtext = InfoRowText(page, 1);
    rangetext = InfoRowText(page, 2);
  }
  next_index = Archer_Index + 1;
  CurrentZone = MakeZone(Archer_Index, true);
  std::string next = paths::ArcherZone(next_index);
  // The last level has no following zone template; NextZone then stays unset and ShowNextZone does
  // nothing.
  if (eng::TheWorld().TemplateExists(next)) NextZone = MakeZone(next_index, false);
  Solider_Anim1 = AnimatorOf(gameObject(), "Solider");
  Solider_Anim2 = AnimatorOf(gameObject(), "Solider2");
  // An upgrade made while the panel was up shows the new level's numbers.
  if (_canvas && _canvas->isActiveAndEnabled()) EnableUI_Infomation();
  audio::SoundTower::Play(&audio::SoundTower::ArcherTower);
  _sprite = gameObject()->GetComponent<eng::SpriteRenderer>();
  // Needs _sprite from the line above, otherwise the tower itself would get no order.
  SetSortingOrder();
}

void Archer::ApplyPerks() {
  eng::GameObject* zone = gameObject()->FindChild("Zone");
  auto grow = [zone] {
    if (!zone) return;
    eng::Vec3 s = zone->localScale();
    // Each perk adds a fixed 0.1 rather than a percentage: a zone scaled 1 ends at 1.2 with both.
    zone->setLocalScale({s.x + kZoneGrowth, s.y + kZoneGrowth, 0});
  };
  if (Perk(2)) grow();
  if (Perk(4)) grow();
  Dame += PerkDame();
}

// The displays are copied after the perks and keep their template size.
eng::GameObject* Archer::MakeZone(int level, bool tintBlue) {
  return MakeRangeZone(gameObject(), paths::ArcherZone(level), tintBlue);
}

void Archer::SetSortingOrder() {
  int order = battle::EnemyController::SortingOrderFor(gameObject()->position().y, kSortFactor);
  if (_sprite) _sprite->sortingOrder = order;
  // The archers stand on the tower, so they are drawn just above it.
  for (const char* child : {"Solider", "Solider2"})
    if (eng::GameObject* o = gameObject()->FindChild(child))
      if (auto* s = o->GetComponent<eng::SpriteRenderer>()) s->sortingOrder = order + 1;
}

// ---------------------------------------------------------------- every frame

void Archer::Update() {
  if (battle::Manager::isFinishing) return;
  // Dead entries go first, so that front() below is not an enemy that has already been destroyed.
  RemoveNull();
  if (!enemies.empty()) {
    target = enemies.front();
    if (!isShooting) {
      // Set before the volley starts, so the next frame does not start another. The cool-down runs
      // from the start of the volley, not its end: a full volley takes about 1 s, so with a
      // coldown of 0.8 the next begins before the second archer has released.
      isShooting = true;
      Invoke("SetShootingFalse", coldown);
      StartCoroutine(isGun ? Shoot_bullet() : Shoot_Arrow());
    }
  }
  InfoCloseTest();
}

void Archer::SetShootingFalse() { isShooting = false; }

// Every archer tower runs this, whether or not its own numbers are shown.
void Archer::InfoCloseTest() {
  bool pressed = eng::Input::GetMouseButtonDown(), held = eng::Input::GetMouseButton();
  if (!pressed && !held) return;  // neither case can close the panel
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  bool onRoad = hit && held && hit->gameObject()->tag == "LimitSpell";
  // A press on empty ground closes the panel, and so does holding the pointer over a "LimitSpell"
  // area. A press on any other collider leaves it open.
  if ((!hit && pressed) || onRoad) HideInfo();
}

void Archer::HideInfo() { HideInfoPage(_canvas.get(), kArcherPage); }

// ---------------------------------------------------------------- volleys

eng::Routine Archer::Shoot_Arrow() {
  // Face reads the target's position without a check of its own, so the target must be tested
  // before the call.
  if (!target) co_return;
  Face();
  // Chosen once for the whole volley: both archers keep this pose and launch point even if the
  // target crosses the tower's height during the waits.
  if (!target) co_return;
  // Level with the tower counts as below.
  bool above = gameObject()->position().y < target->position().y;
  const char* trigger = above ? "Atk_up" : "Atk_down";
  if (enemies.empty()) co_return;
  if (Solider_Anim1) Solider_Anim1->SetTrigger(trigger);
  co_await eng::Wait(kReleaseDelay);
  ReleaseArrow(above ? pos1_up : pos1_down);
  // If the first arrow's wait leaves no enemy in the list, the second archer does not draw at all.
  if (enemies.empty()) co_return;
  if (Solider_Anim2) Solider_Anim2->SetTrigger(trigger);
  co_await eng::Wait(kReleaseDelay);
  ReleaseArrow(above ? pos2_up : pos2_down);
}

void Archer::Face() {
  // Scale 1 is used for a target to the right and -1 mirrors the archer; a target at exactly the
  // same x counts as left.
  float facing = gameObject()->position().x < target->position().x ? 1.f : -1.f;
  for (const char* child : {"Solider", "Solider2"})
    if (eng::GameObject* o = gameObject()->FindChild(child)) o->setLocalScale({facing, 1, 1});
}

// Unlike the arrows, the bullets leave without checking the list between
// the two archers.
eng::Routine Archer::Shoot_bullet() {
  RemoveNull();
  if (!target) co_return;
  Face();
  if (!target) co_return;
  bool above = gameObject()->position().y < target->position().y;
  const char* trigger = above ? "Atk_up" : "Atk_down";
  if (Solider_Anim1) Solider_Anim1->SetTrigger(trigger);
  co_await eng::Wait(kReleaseDelay);
  // With no enemy left, Aim destroys this bullet, but the second archer still plays the shot.
  ReleaseBullet(above ? pos1_up : pos1_down);
  if (Solider_Anim2) Solider_Anim2->SetTrigger(trigger);
  co_await eng::Wait(kReleaseDelay);
  ReleaseBullet(above ? pos2_up : pos2_down);
}

// False means the shot has been destroyed and the caller must leave it alone. A target that still
// exists is kept; only a lost one is replaced by the front enemy. True does not promise a target,
// since the front entry itself may be gone.
bool Archer::Aim(eng::GameObject* shot) {
  if (enemies.empty()) {
    eng::Destroy(shot);
    return false;
  }
  if (!target && enemies.front()) target = enemies.front();
  return true;
}

// The arrow aims at whatever the target is now, not when the volley began.
void Archer::ReleaseArrow(const eng::Ref<eng::GameObject>& from) {
  eng::Vec3 at = from ? from->position() : gameObject()->position();
  // Read at the release, so poison bought in mid volley already applies to the next arrow to
  // leave.
  int poison = AbilityLevel("Poison");
  eng::GameObject* arrow = eng::TheWorld().Instantiate((poison > 0 ? paths::PoisonArrow : paths::Arrow).path(), at);
  if (!arrow) return;
  auto* shot = arrow->GetComponent<projectiles::Parabol>();
  if (shot) shot->Dame = Dame;
  // Level 1 uses entry 0, so poisonDames needs an entry for every level the menu sells.
  if (poison > 0)
    if (auto* hit = arrow->GetComponentInChildren<projectiles::Arrow_Dame>()) hit->damepoison = poisonDames[poison - 1];
  // Aim runs even when the Parabol is absent, so an arrow without an enemy is still removed.
  if (!Aim(arrow) || !shot) return;
  shot->target = target;
  shot->maxLaunch = LaunchSpeed();
}

void Archer::ReleaseBullet(const eng::Ref<eng::GameObject>& from) {
  eng::Vec3 at = from ? from->position() : gameObject()->position();
  eng::GameObject* bullet = eng::TheWorld().Instantiate(paths::GunBullet.path(), at);
  if (!bullet) return;
  auto* shot = bullet->GetComponent<projectiles::Gun>();
  if (shot) shot->dame = Dame;
  if (!Aim(bullet) || !shot) return;
  shot->enemy = target;
}

// Works from the front enemy's offset to the tower's centre, not to the launch point. Without an
// enemy the base speed of 1 is returned.
float Archer::LaunchSpeed() const {
  constexpr float kFirstSpeed = 1;
  if (enemies.empty() || !enemies.front()) return kFirstSpeed;
  eng::Vec3 d = enemies.front()->position() - gameObject()->position();
  return projectiles::LaunchSpeedFor(kFirstSpeed, searchvalue, d.x, d.y);
}

// ---------------------------------------------------------------- info panel

std::string Archer::SpeedLabel(float coldown) {
  // The limits differ in kind: exactly 0.5 is still "Very Fast", while exactly 1 is "Medium" and
  // exactly 1.5 is "Slow".
  if (coldown <= 0.5f) return "Very Fast";
  if (coldown < 1) return "Fast";
  if (coldown < 1.5f) return "Medium";
  return "Slow";
}

std::string Archer::RangeLabel(int archerIndex) {
  static const char* const kLabels[] = {"Short", "Average", "Long", "Great"};
  // Index 4, the highest that Validate accepts, has no entry in the table and reads "Extreme".
  return archerIndex >= 0 && archerIndex < 4 ? kLabels[archerIndex] : "Extreme";
}

void Archer::EnableUI_Infomation() {
  if (!_canvas) return;
  ShowInfoPage(_canvas.get(), kArcherPage, gameObject());
  if (dametext) dametext->text = std::to_string(Dame);
  if (Speedtext) Speedtext->text = SpeedLabel(coldown);
  if (rangetext) rangetext->text = RangeLabel(Archer_Index);
  ShowAbilities(_canvas.get(), kArcherPage, BoughtSummary());
}

// ---------------------------------------------------------------- tower menu

void Archer::ShowCurrentZone(bool turn) {
  if (CurrentZone) CurrentZone->SetActive(turn);
}

std::string Archer::DescribeLevel(const eng::GameObject& level) const {
  auto* next = level.GetComponent<Archer>();
  // Perks are added to Dame only in Start, so the bonus is added here to match what the built
  // tower will have: 10 becomes 14 with both damage perks. An object without an Archer gives an
  // empty text.
  return next ? LevelNumbers(next->Dame + PerkDame(), SpeedLabel(next->coldown), RangeLabel(next->Archer_Index)) : "";
}

void Archer::ShowNextZone(bool turn) {
  if (NextZone) NextZone->SetActive(turn);
}

void Archer::OpenMenu() {
  OpenTowerMenu(gameObject(), paths::ArcherMenu(Archer_Index), Interface);
}

// ---------------------------------------------------------------- abilities

// The gun and poison arrows exclude each other; a tower whose template
// already carries the gun has none to sell.
bool Archer::Sells(std::string_view ability) const {
  // Buying the gun sets isGun, so the level test is what keeps its further levels on sale and
  // tells a bought gun from a built-in one.
  if (ability == "Gun") return AbilityLevel("Poison") == 0 && (!isGun || AbilityLevel("Gun") > 0);
  if (ability == "Poison") return !poisonDames.empty() && !isGun;
  return false;
}

void Archer::OnAbility(std::string_view ability, int) {
  // Comes before the gun test so that a poison purchase also appears on an open panel; Buy has
  // already recorded it.
  if (_canvas && _canvas->isActiveAndEnabled()) EnableUI_Infomation();
  if (ability != "Gun") return;
  // Update reads this when it starts a volley, so one already under way finishes with arrows.
  isGun = true;
  ShowMuskets();
}

void Archer::ShowMuskets() {
  // Towers without these children simply show no musket.
  for (const char* child : {"Solider/Musket", "Solider2/Musket"})
    if (eng::GameObject* musket = gameObject()->FindChild(child)) musket->SetActive(true);
}

void Archer::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  // The callbacks capture this tower by pointer, so they may be called only while it exists.
  ToggleTowerMenu({Archer_Index, Interface, [this] { OpenMenu(); }, [this] { EnableUI_Infomation(); },
                   [this] { HideInfo(); }, [this](bool turn) { ShowCurrentZone(turn); }});
}

}  // namespace towers
