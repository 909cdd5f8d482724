/*
 * Keeps three soldier slots filled and walks idle soldiers to spots around a movable flag. Start
 * fills the slots through the gate one by one, or at posts recorded by an earlier barracks; from
 * then on a half-second tick hands out the spots and asks for replacements, while Update does the
 * walking. A slot and the child name "Knight" plus its number belong together, and both must be
 * free before a new soldier comes out. The flag classes at the end move the point that all spots
 * are measured from.
 */
#include "units/barracks.h"

#include <algorithm>
#include <cstdio>

#include "audio/sound_players.h"
#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "game/template_paths.h"
#include "towers/tower_common.h"
#include "units/golem.h"

namespace units {

namespace {
constexpr float kSortFactor = 30;
constexpr float kLateInterval = 0.5f;
constexpr int kEmptySlotRequest = 10;  // seconds; the barracks' own replacement request
constexpr float kMenuCloseDelay = 0.1f;
constexpr int kPage = 1;
constexpr float kPathReach = 100;
const eng::Color kZoneTint{0, 0, 1, 1};

// Up to seven significant digits without trailing zeros: 120 gives "120", 62.5 gives "62.5".
std::string Decimal(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

bool OnRoad(eng::Vec2 p, const std::vector<eng::GameObject*>& road) {
  for (auto* area : road)
    for (auto* c : area->GetComponents<eng::Collider2D>())
      if (c->OverlapPoint(p)) return true;
  return false;
}
}  // namespace

void Barrack::Reflect(eng::Reflector<Barrack>& r) {
  r.field("Knight", &Barrack::Knight);
  r.field("Flag", &Barrack::Flag);
  r.field("TimeToMove", &Barrack::TimeToMove);
  r.field("gate", &Barrack::gate);
  r.field("index", &Barrack::index);
  r.field("_sprites_solider", &Barrack::_sprites_solider);
  r.field("healthBonus", &Barrack::healthBonus);
  r.field("dameBonus", &Barrack::dameBonus);
  // Invoke and InvokeRepeating call these two by name, so the strings here must match those used
  // in Start and StartRespawn.
  r.method("UpdateLate", &Barrack::UpdateLate);
  r.method("RespawnKnight", &Barrack::RespawnKnight);
}

void Barrack::Validate(eng::LoadContext& ctx) const {
  if (Knight.empty()) ctx.Fail("Knight must name the soldier template");
  if (!gate) ctx.Fail("gate must be set");
  if (index < 0 || index > 4) ctx.Fail("index must be 0 to 4");
  if (!gameObject()->FindChild("Flag")) ctx.Fail("the barracks needs a child 'Flag'");
}

// 4 gives "None", 5 to 9 "Low", 10 and up "Medium".
std::string Barrack::ArmorLabel(int armor) {
  if (armor <= 4) return "None";
  return armor <= 9 ? "Low" : "Medium";
}

// ---------------------------------------------------------------- set-up

void Barrack::Start() {
  if (eng::GameObject* info = eng::TheWorld().Find("Canvas_Info")) {
    _canvas = info->GetComponent<eng::Canvas>();
    eng::GameObject* page = info->childCount() > kPage ? info->GetChild(kPage) : nullptr;
    eng::GameObject* rows = page ? page->GetChild(0) : nullptr;
    eng::GameObject* picture = rows ? rows->GetChild(0) : nullptr;
    _Image_solider = picture ? picture->GetComponent<eng::Image>() : nullptr;
    Heal = towers::InfoRowText(page, 1);
    Dame = towers::InfoRowText(page, 2);
    armor = towers::InfoRowText(page, 3);
    respawn = towers::InfoRowText(page, 4);
    // A level without a sprite in the list leaves the picture as it is.
    if (_Image_solider && index < static_cast<int>(_sprites_solider.size()))
      _Image_solider->sprite = _sprites_solider[index];
  }
  // With the flag at (2, 3) the spots are (1.85, 3.1), (2, 2.9) and (2.15, 3.1). Offsets and Flag
  // are set before the tick starts, because UpdateLate works out the spots from them.
  const eng::Vec3 offsets[] = {{-0.15f, 0.1f, 0}, {0, -0.1f, 0}, {0.15f, 0.1f, 0}};
  for (int i = 0; i < 3; ++i) slots_[i].offset = offsets[i];
  Flag = gameObject()->FindChild("Flag");
  InvokeRepeating("UpdateLate", 0, kLateInterval);
  barrack_Anim = gameObject()->GetComponent<eng::Animator>();
  // Every other tower is heard going up; the barracks has clips of its own.
  audio::SoundTower::Play(&audio::SoundTower::BarrackTower);
  if (spawnfirsttime)
    StartCoroutine(SpawnFirstTime(1, 1, 1));
  else
    SpawnKnight();
  if (auto* s = gameObject()->GetComponent<eng::SpriteRenderer>())
    s->sortingOrder = battle::EnemyController::SortingOrderFor(gameObject()->position().y, kSortFactor);
}

// The waits add up: with 1, 1, 1 the soldiers come out after 1, 2 and 3 seconds.
eng::Routine Barrack::SpawnFirstTime(float first, float second, float third) {
  co_await eng::Wait(first);
  BringOut(1);
  co_await eng::Wait(second);
  BringOut(2);
  co_await eng::Wait(third);
  BringOut(3);
}

// n runs from 1 to 3. If no soldier can be made, the slot is left untouched, so an empty one is
// asked for again by UpdateLate.
void Barrack::Place(int n, eng::Vec3 at) {
  eng::GameObject* o = eng::TheWorld().Instantiate(Knight, at);
  if (!o) return;
  // RespawnKnight and GetinforKnight look for a child of this name, so both the name and the
  // parent are needed.
  o->name = "Knight" + std::to_string(n);
  o->SetParent(gameObject());
  slots_[n - 1].obj = o;
  slots_[n - 1].k = o->GetComponent<KnightController>();
  // Before its set-up, so it starts at full (raised) health.
  Strengthen(slots_[n - 1].k.get(), Bonus(healthBonus, "Health"), Bonus(dameBonus, "Blades"));
}

// ---------------------------------------------------------------- abilities

std::string Barrack::DescribeLevel(const eng::GameObject& level) const {
  // The text stays "" when the level has no Barrack or its soldier template no KnightController.
  auto* next = level.GetComponent<Barrack>();
  std::string out;
  if (next)
    eng::TheWorld().ReadTemplate(next->Knight.path, [&](const eng::GameObject& soldier) {
      auto* k = soldier.GetComponent<KnightController>();
      if (!k) return;
      k->UpgradeProperty();  // on the unused copy: the perks' numbers
      // Short words: the line has to fit on the label plate.
      out = "Life " + Decimal(k->maxHeal) + " \u00b7 Hit " + std::to_string(k->dame) + " \u00b7 Armor " +
            ArmorLabel(k->armor);
    });
  return out;
}

bool Barrack::Sells(std::string_view ability) const {
  if (ability == "Health") return !healthBonus.empty();
  if (ability == "Blades") return !dameBonus.empty();
  return false;
}

// The entries are totals, not steps: with {20, 50} level 1 gives 20 and level 2 gives 50, not 70.
// The list needs an entry for each level that can be bought.
int Barrack::Bonus(const std::vector<int>& bonus, std::string_view ability) const {
  int level = AbilityLevel(ability);
  return level > 0 ? bonus[level - 1] : 0;
}

// Current health rises with the maximum, so a wound keeps its size: 40 of 100 plus 20 becomes 60
// of 120.
void Barrack::Strengthen(KnightController* k, int heal, int dame) const {
  if (!k) return;
  k->maxHeal += static_cast<float>(heal);
  k->currentHeal += static_cast<float>(heal);
  k->dame += dame;
}

// The soldiers out now get what the new level adds to the last.
void Barrack::OnAbility(std::string_view ability, int level) {
  const std::vector<int>& bonus = ability == "Health" ? healthBonus : dameBonus;
  // With {20, 50}, level 2 adds 30 to soldiers that already have the 20, which makes them equal to
  // new ones that get 50 in Place.
  int added = bonus[level - 1] - (level > 1 ? bonus[level - 2] : 0);
  for (int n = 1; n <= 3; ++n) {
    KnightController* k = knight(n);
    if (!k || k->dead()) continue;
    if (ability == "Health") Strengthen(k, added, 0);
    else Strengthen(k, 0, added);
  }
  if (_canvas && _canvas->isActiveAndEnabled()) ShowUI_info();
}

void Barrack::BringOut(int n) {
  Place(n, gate ? gate->position() : gameObject()->position());
  if (barrack_Anim) barrack_Anim->SetTrigger("Open");
  audio::SoundTower::Play(&audio::SoundTower::OpenGate);
}

// A post at (0, 0, 0) is skipped. The else belongs to pos3 alone: with only pos1 recorded, slot 1
// is placed there, slot 2 comes through the gate at once and slot 3 waits for the request from
// UpdateLate.
void Barrack::SpawnKnight() {
  const eng::Vec3 none{};
  if (pos1 != none) Place(1, pos1);
  if (pos2 != none) Place(2, pos2);
  if (pos3 != none)
    Place(3, pos3);
  else
    RespawnKnight();
}

// A slot without a soldier leaves its post at the value it had.
void Barrack::GetinforKnight() {
  eng::Vec3* posts[] = {&pos1, &pos2, &pos3};
  for (int n = 1; n <= 3; ++n)
    if (!Empty(n) && gameObject()->FindChild("Knight" + std::to_string(n))) *posts[n - 1] = slot(n).obj->position();
}

// ---------------------------------------------------------------- slots

eng::Vec3 Barrack::Spot(int n) const {
  // Without a flag the soldiers gather round the barracks itself.
  eng::Vec3 at = Flag ? Flag->position() : gameObject()->position();
  return at + slot(n).offset;
}

void Barrack::StartRespawn(int time) { Invoke("RespawnKnight", static_cast<float>(time)); }

void Barrack::UpdateLate() {
  SetPosFlag();
  if (knight(1)) RefreshInfo();
  if (Empty(1) || Empty(2) || Empty(3)) StartRespawn(kEmptySlotRequest);
}

// positionFlag can trail a moved flag until the next tick; LeadToSpot calls Spot itself and does
// not wait for this.
void Barrack::SetPosFlag() {
  for (int n = 1; n <= 3; ++n)
    if (auto* k = knight(n)) k->positionFlag = Spot(n);
}

// A dead soldier keeps its name, and its slot, until its body is gone.
void Barrack::RespawnKnight() {
  for (int n = 1; n <= 3; ++n) {
    if (!Empty(n) || gameObject()->FindChild("Knight" + std::to_string(n))) continue;
    // One soldier per call, lowest free slot first: with 2 and 3 free, this call fills 2 and a
    // later one fills 3.
    BringOut(n);
    break;
  }
  RefreshInfo();
}

// Soldier 1 stands for all three; while its slot is empty the texts keep their last values.
void Barrack::RefreshInfo() {
  KnightController* k = knight(1);
  if (!k) return;
  if (Heal) Heal->text = Decimal(k->maxHeal);
  if (Dame) Dame->text = std::to_string(k->dame);
  if (armor) armor->text = ArmorLabel(k->armor);
  if (respawn) respawn->text = std::to_string(k->timerespawn);
}

// ---------------------------------------------------------------- every frame

void Barrack::Update() {
  if (battle::Manager::isFinishing) return;
  for (int n = 1; n <= 3; ++n) LeadToSpot(n);
  InfoCloseTest();
}

// The first soldier keeps to the plane; the others step in depth too.
void Barrack::LeadToSpot(int n) {
  KnightController* k = knight(n);
  if (!k || k->dead() || !k->gameObject()->activeInHierarchy()) return;  // the fallen lie still
  // A soldier with a target that may move is left alone here. ZoneClick clears both values, which
  // hands it back to this method.
  if (k->target && k->allowMove) return;
  eng::GameObject* o = k->gameObject();
  eng::Vec3 pos = o->position(), spot = Spot(n);
  if (eng::SamePosition(pos, spot)) return;
  eng::Vec3 gap = n == 1 ? eng::Vec3(spot.x - pos.x, spot.y - pos.y, 0) : spot - pos;
  float step = TimeToMove * eng::DeltaTime(), dist = gap.magnitude();
  // At 1 unit/s a frame of 0.02 s gives a step of 0.02, so a gap of 0.5 is scaled by 0.04. A gap
  // no longer than the step is closed exactly, which prevents overshooting and also keeps a zero
  // distance out of the division.
  eng::Vec3 next = dist <= step ? pos + gap : pos + gap * (step / dist);
  if (n == 1) next.z = 0;
  o->setPosition(next);
  if (k->_anim) k->_anim->SetInteger("Change", 1);
  k->CheckFlipWith(Flag.get());
}

// Every barracks runs this, whether or not its page is up.
void Barrack::InfoCloseTest() {
  if (!eng::Input::GetMouseButtonDown()) return;
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  // A click on empty ground or the road closes the page; one on another collider leaves it alone.
  if (!hit || hit->gameObject()->tag == "LimitSpell") HideInfo();
}

void Barrack::HideInfo() { towers::HideInfoPage(_canvas.get(), kPage); }

void Barrack::ShowUI_info() {
  if (!_canvas) return;
  towers::ShowInfoPage(_canvas.get(), kPage, gameObject());
  towers::ShowAbilities(_canvas.get(), kPage, BoughtSummary());
  // Fills the texts now instead of at the next tick.
  RefreshInfo();
}

// ---------------------------------------------------------------- tower menu

void Barrack::OpenMenu() {
  towers::OpenTowerMenu(gameObject(), paths::BarrackMenu(index), BarrackInter);
  if (BarrackInter) ShowUI_info();
}

// The lower levels make a fresh menu at every opening; the top levels keep
// theirs and only show or hide it.
void Barrack::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  if (index <= 2) {
    if (BarrackInter) {
      HideInfo();
      // BarrackInter stays set until the delay is over, so a second click within it lands here
      // again and opens no second menu.
      eng::Destroy(BarrackInter.get(), kMenuCloseDelay);
      return;
    }
  } else if (BarrackInter) {
    if (BarrackInter->activeSelf()) {
      BarrackInter->SetActive(false);
      // The button labels sit on this shared canvas, not under the menu, so hiding the menu alone
      // would leave them showing.
      if (eng::GameObject* labels = eng::TheWorld().Find("Canvas_Tower"))
        if (auto* canvas = labels->GetComponent<eng::Canvas>()) canvas->setEnabled(false);
      HideInfo();
    } else {
      BarrackInter->SetActive(true);
      ShowUI_info();
    }
    return;
  }
  // Reached only while there is no menu: at each opening on the lower levels, at the first one on
  // the top levels.
  OpenMenu();
}

// ================================================================ rally point

void FlagPos::Start() {
  eng::GameObject* barrack = gameObject()->parent();
  if (!barrack) return;
  eng::World& w = eng::TheWorld();
  // Path points on the road; fliers' routes cross open ground, so where
  // the level marks its road only points on it count.
  auto road = w.FindGameObjectsWithTag("LimitSpell");
  // best stays (0, 0, 0), and the flag goes there, when no point qualifies within kPathReach. Of
  // equally near points the first one found wins.
  eng::Vec3 from = barrack->position(), best{};
  float bestDist = kPathReach;
  for (auto* path : w.FindGameObjectsWithTag("Path"))
    for (auto* point : path->children()) {
      eng::Vec3 p = point->position();
      if (!road.empty() && !OnRoad(p.xy(), road)) continue;
      float d = (p - from).magnitude();
      if (d < bestDist) {
        bestDist = d;
        best = p;
      }
    }
  gameObject()->setPosition(best);
}

void Flag::Start() {
  // Two steps up: from the picture to the rally point, then to the owner, whose child "Zone" is
  // wanted.
  eng::GameObject* rally = gameObject()->parent();
  eng::GameObject* owner = rally ? rally->parent() : nullptr;
  Zone = owner ? owner->FindChild("Zone") : nullptr;
}

void Flag::OnMouseDown() {
  if (Zone && !Zone->activeSelf()) Zone->SetActive(true);
}

void ZoneClick::Start() {
  if (auto* s = gameObject()->GetComponent<eng::SpriteRenderer>()) s->color = kZoneTint;
  Point = gameObject()->childCount() > 0 ? gameObject()->GetChild(0) : nullptr;
  eng::GameObject* owner = gameObject()->parent();
  // The owner's Flag is copied once, so it must be set by then; Barrack sets its own in Start.
  if (auto* b = owner ? owner->GetComponent<Barrack>() : nullptr)
    flag = b->Flag;
  else if (auto* m = owner ? owner->GetComponent<Mage_Golem>() : nullptr)
    flag = m->Flag;
}

void ZoneClick::OnMouseDown() {
  if (!Point) return;
  eng::Vec2 at = eng::Input::worldPosition();
  // The mouse gives only x and y, so the point keeps its depth.
  Point->setPosition({at.x, at.y, Point->position().z});
  if (flag) flag->setPosition(Point->position());
  eng::TheWorld().Instantiate(paths::RallyMarker.path(), Point->position());
  if (eng::GameObject* owner = gameObject()->parent())
    for (auto* child : owner->children()) {
      auto* k = child->GetComponent<KnightController>();
      if (!k || !k->target) continue;
      // The enemy lets go of the soldier as well, so neither side stays bound to a fight that has
      // been called off.
      if (k->_target) k->_target->_KnightToFight = nullptr;
      k->target = nullptr;
      k->allowMove = false;
      k->MustReturn = true;
    }
  // The zone hides after each placing; another move starts with a click on the flag's picture.
  gameObject()->SetActive(false);
}

}  // namespace units
