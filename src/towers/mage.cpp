/*
 * Runs a mage tower that fires homing balls or, once it casts the ray, lightning. SlowUpdate,
 * repeated every 0.2 s, takes the first attacker as target and, when the cooldown allows, starts
 * Shoot; that coroutine plays the witch's cast, waits for it and then calls MakeBullet or
 * MakeLaze. Because attackers can die during the wait, both look at the list again before arming
 * the shot. Update does nothing but watch for presses that close the info page. The ray's level is
 * looked up at each shot, while the golem's is passed on to its summoner by OnAbility.
 */
#include "towers/mage.h"

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "game/template_paths.h"
#include "projectiles/homing.h"
#include "projectiles/lightning.h"
#include "towers/archer.h"
#include "towers/tower_common.h"
#include "units/golem.h"

namespace towers {

namespace {

// A cooldown that ends between ticks waits for the next one: with ticks at steps of 0.2 s, an
// attack at 1.0 with coldown 0.5 is followed at 1.6, not 1.5.
constexpr float kTick = 0.2f;
constexpr float kCastUp = 0.35f;  // from the witch's cast to the shot leaving
constexpr float kCastDown = 0.4f;
constexpr float kSortFactor = 15;
constexpr float kZoneGrowth = 0.1f;
constexpr int kDamePerk = 5;
constexpr int kMagePage = 3;

bool Perk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Mage, node)); }

int PerkDame() {
  int d = 0;
  // Each of these perks is worth 5, so all three give 15; perk 1 widens the range instead.
  for (int node : {2, 4, 5})
    if (Perk(node)) d += kDamePerk;
  return d;
}

eng::Animator* AnimatorOf(eng::GameObject* o) { return o ? o->GetComponent<eng::Animator>() : nullptr; }

}  // namespace

void Mage::Reflect(eng::Reflector<Mage>& r) {
  r.field("Mage_index", &Mage::Mage_index);
  r.field("coldown", &Mage::coldown);
  r.field("posdown", &Mage::posdown);
  r.field("posup", &Mage::posup);
  r.field("dame", &Mage::dame);
  r.field("pos_laze", &Mage::pos_laze);
  r.field("rayDames", &Mage::rayDames);
  r.method("SlowUpdate", &Mage::SlowUpdate);
  r.method("SetShootingFalse", &Mage::SetShootingFalse);
  r.method("EnableUI_Infomation", &Mage::EnableUI_Infomation);
}

void Mage::Validate(eng::LoadContext& ctx) const {
  if (Mage_index < 0 || Mage_index > 4) ctx.Fail("Mage_index must be 0 to 4");
  if (coldown <= 0) ctx.Fail("coldown must be above 0");
  for (const char* child : {"Witch", "Mage"})
    if (!gameObject()->FindChild(child)) ctx.Fail(std::string("the tower needs a child '") + child + "'");
  if (!posup) ctx.Fail("posup must be set: every ball leaves from it");
  if ((Mage_index == kRayLevel || !rayDames.empty()) && !pos_laze) ctx.Fail("a ray tower needs pos_laze");
}

// ---------------------------------------------------------------- set-up

void Mage::Start() {
  // Comes before the panel is filled below, so the page shows the damage with perks, and runs
  // once, since it adds to dame.
  ApplyPerks();
  if (eng::GameObject* info = eng::TheWorld().Find("Canvas_Info")) {
    _canvas = info->GetComponent<eng::Canvas>();
    eng::GameObject* page = info->childCount() > kMagePage ? info->GetChild(kMagePage) : nullptr;
    dametext = InfoRowText(page, 0);
    Speedtext = InfoRowText(page, 1);
    rangetext = InfoRowText(page, 2);
  }
  next_index = Mage_index + 1;
  CurrentZone = MakeRangeZone(gameObject(), paths::MageZone(Mage_index), true);
  std::string next = paths::MageZone(next_index);
  if (eng::TheWorld().TemplateExists(next)) NextZone = MakeRangeZone(gameObject(), next, false);
  _anim = gameObject()->GetComponent<eng::Animator>();
  InvokeRepeating("SlowUpdate", 0, kTick);
  Witch_Anim = AnimatorOf(gameObject()->FindChild("Witch"));
  // An upgrade made while the panel was up shows the new level's numbers.
  if (_canvas && _canvas->isActiveAndEnabled()) EnableUI_Infomation();
  audio::SoundTower::Play(&audio::SoundTower::MageTower);
  _sprite = gameObject()->GetComponent<eng::SpriteRenderer>();
  SetSortingOrder();
}

void Mage::ApplyPerks() {
  if (Perk(1))
    if (eng::GameObject* area = gameObject()->FindChild("Mage")) {
      eng::Vec3 s = area->localScale();
      area->setLocalScale({s.x + kZoneGrowth, s.y + kZoneGrowth, 0});
    }
  dame += PerkDame();
}

// Whatever stands on the tower (the witch, the glow) is drawn just above it.
void Mage::SetSortingOrder() {
  int order = battle::EnemyController::SortingOrderFor(gameObject()->position().y, kSortFactor);
  if (_sprite) _sprite->sortingOrder = order;
  for (const char* child : {"Witch", "Glow"})
    if (eng::GameObject* o = gameObject()->FindChild(child))
      if (auto* s = o->GetComponent<eng::SpriteRenderer>()) s->sortingOrder = order + 1;
}

// ---------------------------------------------------------------- attacks

void Mage::SlowUpdate() {
  if (battle::Manager::isFinishing) return;
  RemoveNull();
  if (enemies.empty()) return;
  // Renewed on each tick with attackers listed, even during the cooldown, so a shot still in its
  // cast follows a change of the first attacker.
  target = enemies.front();
  if (!target || isShooting) return;
  isShooting = true;
  Invoke("SetShootingFalse", coldown);
  StartCoroutine(Shoot());
}

void Mage::SetShootingFalse() { isShooting = false; }

eng::Routine Mage::Shoot() {
  if (_anim) _anim->SetTrigger("Fire");
  if (enemies.empty() || !target) co_return;
  // Level with the tower counts as above, unlike the archer.
  shootUp = gameObject()->position().y <= target->position().y;
  if (Witch_Anim) Witch_Anim->SetTrigger(shootUp ? "Up" : "Down");
  // The wait follows the direction chosen at the start, even if target changes during it.
  co_await eng::Wait(shootUp ? kCastUp : kCastDown);
  // Asked after the wait, so a ray bought during the cast is already used for this shot.
  if (CastsRay())
    MakeLaze();
  else
    MakeBullet(posup ? posup->position() : gameObject()->position());
}

void Mage::MakeBullet(eng::Vec3 at) {
  bool top = Mage_index == 4;
  if (top) RemoveNull();
  eng::GameObject* ball = eng::TheWorld().Instantiate(top ? paths::MageTopBall.path() : paths::MageBall.path(), at);
  if (!ball) return;
  auto* shot = ball->GetComponent<projectiles::Ball>();
  if (enemies.empty()) {
    eng::Destroy(ball);
    return;
  }
  // The target may have been destroyed since the last tick; the front is tested as well, because
  // RemoveNull has run here only for the top level.
  if (!target && enemies.front()) target = enemies.front();
  if (!shot) return;
  shot->target = target;
  shot->dame = dame;
}

void Mage::MakeLaze() {
  audio::SoundTower::Play(&audio::SoundTower::MageLaze);
  int k = eng::Random::Range(1, 3);
  eng::Vec3 at = pos_laze ? pos_laze->position() : gameObject()->position();
  eng::GameObject* ray = eng::TheWorld().Instantiate(paths::MageRay(k), at);
  if (!ray) return;
  // The ray takes the front of the cleaned list afresh, whereas a ball keeps the target of the
  // last tick if it still exists.
  RemoveNull();
  if (enemies.empty()) {
    eng::Destroy(ray);
    return;
  }
  target = enemies.front();
  if (auto* light = ray->GetComponent<projectiles::Light>()) {
    light->Target = target;
    // dame already holds the perks; with dame 30 and a bonus of 15 the ray carries 45.
    light->dame = dame + RayBonus();
  }
}

// ---------------------------------------------------------------- every frame

void Mage::Update() {
  if (battle::Manager::isFinishing) return;
  InfoCloseTest();
}

// The archer's test pairs the two cases the other way round.
void Mage::InfoCloseTest() {
  bool pressed = eng::Input::GetMouseButtonDown(), held = eng::Input::GetMouseButton();
  if (!pressed && !held) return;
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  bool onRoad = hit && pressed && hit->gameObject()->tag == "LimitSpell";
  // Over empty ground the page closes as long as the button is down; over a LimitSpell collider
  // only the frame of the press counts, and over other colliders it stays.
  if ((!hit && held) || onRoad) HideInfo();
}

void Mage::HideInfo() { HideInfoPage(_canvas.get(), kMagePage); }

// ---------------------------------------------------------------- info panel

std::string Mage::RangeLabel(int mageIndex) {
  static const char* const kLabels[] = {"Short", "Average", "Long"};
  return mageIndex >= 0 && mageIndex < 3 ? kLabels[mageIndex] : "Great";
}

// ---------------------------------------------------------------- abilities

bool Mage::Sells(std::string_view ability) const {
  if (ability == "Ray") return !rayDames.empty();
  if (ability == "Golem") return gameObject()->GetComponent<units::Mage_Golem>() != nullptr;
  return false;
}

// A tower at kRayLevel casts the ray without buying it, and then with no bonus unless Ray has a
// bought level.
bool Mage::CastsRay() const { return Mage_index == kRayLevel || AbilityLevel("Ray") > 0; }

int Mage::RayBonus() const {
  int level = AbilityLevel("Ray");
  // Levels count from 1 and the list from 0: level 2 reads rayDames[1]. The bonus of a level
  // replaces the earlier one, and the list needs an entry for each level sold.
  return level > 0 ? rayDames[level - 1] : 0;
}

// The golem's own levels start at 1; each level bought raises it one.
void Mage::OnAbility(std::string_view ability, int level) {
  // Ray needs no branch here, as CastsRay and RayBonus look up its level at each shot.
  if (ability == "Golem")
    if (auto* summoner = gameObject()->GetComponent<units::Mage_Golem>()) summoner->levelgolem = 1 + level;
  if (_canvas && _canvas->isActiveAndEnabled()) EnableUI_Infomation();
}

void Mage::EnableUI_Infomation() {
  if (!_canvas) return;
  ShowInfoPage(_canvas.get(), kMagePage, gameObject());
  // Leaves out the ray's bonus, which is added only when the ray is made.
  if (dametext) dametext->text = std::to_string(dame);
  if (Speedtext) Speedtext->text = Archer::SpeedLabel(coldown);
  if (rangetext) rangetext->text = RangeLabel(Mage_index);
  ShowAbilities(_canvas.get(), kMagePage, BoughtSummary());
}

// ---------------------------------------------------------------- tower menu

void Mage::ShowCurrentZone(bool turn) {
  if (CurrentZone) CurrentZone->SetActive(turn);
}

std::string Mage::DescribeLevel(const eng::GameObject& level) const {
  auto* next = level.GetComponent<Mage>();
  return next ? LevelNumbers(next->dame + PerkDame(), Archer::SpeedLabel(next->coldown), RangeLabel(next->Mage_index))
              : "";
}

void Mage::ShowNextZone(bool turn) {
  // NextZone is null when Start found no template for the next level.
  if (NextZone) NextZone->SetActive(turn);
}

void Mage::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  std::string menu = paths::MageMenu(Mage_index);
  ToggleTowerMenu({Mage_index, Interface, [this, menu] { OpenTowerMenu(gameObject(), menu, Interface); },
                   [this] { EnableUI_Infomation(); }, [this] { HideInfo(); },
                   [this](bool turn) { ShowCurrentZone(turn); }});
}

}  // namespace towers
