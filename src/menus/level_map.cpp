/*
 * Builds the map from saved progress and leads from a tapped flag to a battle. In Start a flag
 * decides whether it shows, turns grey and lights its stars; a tap stores its number in
 * battle::SpawnLevel::level, and the Press routine then flashes the flag, opens the panel, fills
 * it through Check and hides the flags. From the panel, Battle changes to the battle scene behind
 * the gate and Exit brings the flags back. The star counter works from the same saved keys and
 * leaves its result in the static currentStar, which the upgrade tree reads as its budget.
 */
#include "menus/level_map.h"

#include "audio/sound_players.h"
#include "battle/progress.h"
#include "battle/spawn_level.h"
#include "game/template_paths.h"

namespace menus {

namespace {
constexpr float kPressStep = 0.1f;  // pressed picture, then back, then the panel
// Past this number a level without its own title leaves the panel's text as it was.
constexpr int kLastTitledLevel = 10;

// A level that is not written yet stays hidden even once unlocked, so the
// map works while levels are being added.
bool Available(int n, int lock) { return (lock >= n || n == 1) && eng::TheWorld().TemplateExists(paths::Level(n)); }

// Where the screen is narrower than the map, the view starts on the newest
// level's flag; the camera's drag keeps it within the map.
void LookAt(const eng::GameObject& flag) {
  eng::Camera* cam = eng::TheWorld().mainCamera();
  if (!cam || !cam->gameObject()) return;
  // Only x follows the flag; the camera's height and depth stay as they are.
  eng::Vec3 at = cam->gameObject()->position();
  at.x = flag.position().x;
  cam->gameObject()->setPosition(at);
}

}  // namespace

// ---------------------------------------------------------------- flags

void Level::Reflect(eng::Reflector<Level>& r) {
  r.field("indexLV", &Level::indexLV);
  r.field("GreyFlag", &Level::GreyFlag);
  r.field("YelloFlagRed", &Level::YelloFlagRed);
  r.field("YelloFlagGrey", &Level::YelloFlagGrey);
  r.field("Star1", &Level::Star1);
  r.field("Star2", &Level::Star2);
  r.field("Star3", &Level::Star3);
  r.field("Panel_map_info", &Level::Panel_map_info);
  r.field("title", &Level::title);
}

void Level::Validate(eng::LoadContext& ctx) const {
  if (indexLV < 1) {
    eng::FieldScope f(ctx, "indexLV");
    ctx.Fail("levels count from 1");
  }
  if (!gameObject()->GetComponent<eng::SpriteRenderer>()) ctx.Fail("a level flag needs a SpriteRenderer");
  if (!gameObject()->GetComponent<eng::Collider2D>()) ctx.Fail("a level flag needs a collider to be tapped");
}

eng::SpriteRenderer* Level::Picture() const { return gameObject()->GetComponent<eng::SpriteRenderer>(); }

void Level::Start() {
  int lock = progress::Get(progress::LockKey());
  int n = indexLV;
  bool available = Available(n, lock);
  // The newest level is an available one whose successor is not: with a lock value of 4 and
  // templates for levels 1 to 6, flag 4 qualifies because 5 is still locked.
  if (available && !Available(n + 1, lock)) LookAt(*gameObject());
  if (available) {
    // Levels below the lock value count as completed: at 4, flags 1 to 3 turn grey and flag 4
    // keeps its picture.
    if (n < lock)
      if (auto* p = Picture()) p->sprite = GreyFlag;
    if (auto* c = gameObject()->GetComponent<eng::Collider2D>()) c->setEnabled(true);
    int stars = progress::Get(progress::StarKey(n));
    // A saved value outside 1 to 3 lights no star; a value of 2 lights Star1 and Star2.
    if (stars >= 1 && stars <= 3) {
      const eng::Ref<eng::GameObject>* shown[] = {&Star1, &Star2, &Star3};
      for (int i = 0; i < stars; ++i)
        if (*shown[i]) (*shown[i])->SetActive(true);
    }
  } else {
    gameObject()->SetActive(false);
  }
  // Taken after the grey swap, so Press puts back the grey picture on a completed level and the
  // original one otherwise.
  if (auto* p = Picture()) _basic = p->sprite;
}

void Level::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  // Stored before the routine starts, so the number is in place by the time the panel's Battle
  // button can be pressed.
  battle::SpawnLevel::level = indexLV;
  StartCoroutine(Press());
}

eng::Routine Level::Press() {
  // The current picture tells whether the level is completed, as Start gave GreyFlag to completed
  // levels only.
  if (auto* p = Picture()) p->sprite = p->sprite == GreyFlag ? YelloFlagGrey : YelloFlagRed;
  co_await eng::Wait(kPressStep);
  if (auto* p = Picture()) p->sprite = _basic;
  co_await eng::Wait(kPressStep);
  if (Panel_map_info) Panel_map_info->SetActive(true);
  if (auto* info = Show_Info_Map::_instace.get()) info->Check(*this);
  // The parent group holds this flag as well, so hiding it is left to the very end of the routine.
  if (auto* group = gameObject()->parent()) group->SetActive(false);
}

// ---------------------------------------------------------------- info panel

void Show_Info_Map::Reflect(eng::Reflector<Show_Info_Map>& r) {
  r.field("_BlackStars", &Show_Info_Map::_BlackStars);
  r.field("_spritesYelloStar", &Show_Info_Map::_spritesYelloStar);
  r.field("preview", &Show_Info_Map::preview);
  r.field("_text", &Show_Info_Map::_text);
  r.field("Control_gate", &Show_Info_Map::Control_gate);
  r.field("LevelManager", &Show_Info_Map::LevelManager);
  r.field("BlackStar", &Show_Info_Map::BlackStar);
  r.method("Exit", &Show_Info_Map::Exit);
  r.method("Battle", &Show_Info_Map::Battle);
}

void Show_Info_Map::Validate(eng::LoadContext& ctx) const {
  if (_BlackStars.size() != 3) {
    eng::FieldScope f(ctx, "_BlackStars");
    ctx.Fail("the panel shows three stars, found " + std::to_string(_BlackStars.size()));
  }
  if (Control_gate && !Control_gate->GetComponent<eng::Animator>()) {
    eng::FieldScope f(ctx, "Control_gate");
    ctx.Fail("the gate object has no Animator");
  }
}

// The panel starts hidden; the flag's press shows it before calling Check,
// so it has become the instance by then.
void Show_Info_Map::Awake() {
  if (!_instace) _instace = this;
}

void Show_Info_Map::Start() { change.click = false; }

std::string Show_Info_Map::PreviewSprite(int level) { return "preview_level" + std::to_string(level); }

void Show_Info_Map::Check(const Level& level) {
  int n = level.indexLV;
  int s = progress::Get(progress::StarKey(n));
  // Out-of-range values count as no stars. With 2 stars, entries 0 and 1 turn yellow and entry 2
  // stays black.
  if (s < 1 || s > 3) s = 0;
  for (int i = 0; i < static_cast<int>(_BlackStars.size()); ++i)
    if (auto* img = _BlackStars[i].get()) img->sprite = i < s ? _spritesYelloStar : BlackStar;
  if (auto* p = preview.get()) {
    std::string sprite = PreviewSprite(n);
    // Asking first lets a level without a preview hide the picture instead of naming a sprite that
    // does not exist.
    bool has = eng::TheWorld().assets().SpriteExists(sprite);
    p->shown = has;
    if (has) p->sprite = {sprite};
  }
  if (auto* t = _text.get()) {
    if (!level.title.empty())
      t->text = level.title;
    else if (n >= 1 && n <= kLastTitledLevel)
      t->text = "Level " + std::to_string(n);
  }
}

// Closing the panel would end the battle's change of scene half way, with
// the gate shut.
void Show_Info_Map::Exit() {
  if (change.click) return;
  if (LevelManager) LevelManager->SetActive(true);
  gameObject()->SetActive(false);
}

void Show_Info_Map::Battle() {
  // A missing gate gives a null animator, which SetGate skips; the scene still changes after the
  // same wait.
  eng::Animator* gate = Control_gate ? Control_gate->GetComponent<eng::Animator>() : nullptr;
  StartCoroutine(ChangeSceneBehindGate(change, gate, kBattleScene));
}

// ---------------------------------------------------------------- star counter

void ShowNumberStar::Awake() {
  if (!_instance) _instance = this;
}

void ShowNumberStar::Start() {
  // The total is static and outlives the scene, so it must be zeroed before the levels are summed
  // again.
  totalStar = 0;
  for (int n = 1; n <= progress::kMaxLevel; ++n) totalStar += progress::Get(progress::StarKey(n));
  ShowCurrentStar();
}

void ShowNumberStar::ShowCurrentStar() {
  // The total is summed in Start only; a purchase just raises the saved cost. With 12 stars earned
  // and 5 spent, 7 are left.
  currentStar = totalStar - progress::Get(progress::CostKey());
  if (_text) _text->text = std::to_string(currentStar);
}

}  // namespace menus
