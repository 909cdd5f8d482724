/*
 * Runs a level's waves, from the countdown and the call icons through to victory. CurrentWave
 * counts the waves started, so it is also the index of the next one. While finishrespawn is true,
 * Update counts _time up to countToNextWave and then starts the Spawn routine; the first wave has
 * no countdown and waits for SpawnNow. Spawn sends out the groups one enemy at a time and sets
 * finishrespawn again at its end, which lets the next countdown begin. The last wave's enemies go
 * into TotalEnemy, and an empty list there leads to victory. Icons read the same state through
 * _instance to pay the early bonus and to place a preview card where it covers least.
 */
#include "battle/wave_spawner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "battle/enemy_controller.h"
#include "battle/fly_controller.h"
#include "battle/manager.h"
#include "battle/wave_preview.h"

namespace battle {

namespace {
// Seconds from a wave's call to its first enemy; the wave label changes after the same wait.
constexpr float kWaveStartDelay = 0.2f;
// Gold paid for each second still left on the countdown.
constexpr float kBonusPerSecond = 15;
constexpr float kWinDelay = 2;
constexpr float kMarkerReach = 0.5f;  // a marker this close to its icon is not needed
// World units between an icon and the bonus text shown above or below it.
constexpr float kTextLift = 0.5f;

// Worked out from the countdown as it stands: with 20 s to wait and _time at 12, 8 s are left and
// the bonus is 120. Callers must ask before SpawnNow sets _time back to 0.
int EarlyBonus(const WaveSpawnManager& s) {
  return eng::RoundToInt(std::fabs(s.countToNextWave - s._time) * kBonusPerSecond);
}
// Children of the "UI" object.
constexpr int kUpMarker = 10, kDownMarker = 11, kRightMarker = 12, kLeftMarker = 13, kBonusText = 14;

// An empty icon slot is allowed in a wave and is passed over here.
void SetIconActive(const eng::Ref<eng::Image>& icon, bool on) {
  if (icon) icon->gameObject()->SetActive(on);
}
}  // namespace

// ---------------------------------------------------------------- WaveSpawnManager

void WaveSpawnManager::Reflect(eng::Reflector<WaveSpawnManager>& r) {
  r.field("waves", &WaveSpawnManager::waves);
  r.field("time_to_spawn_1_enemy", &WaveSpawnManager::time_to_spawn_1_enemy);
  r.field("time_to_different_Type_Enemy", &WaveSpawnManager::time_to_different_Type_Enemy);
  r.field("countToNextWave", &WaveSpawnManager::countToNextWave);
  // These two are started by name through InvokeRepeating and Invoke, so the strings here and at
  // those calls must agree.
  r.method("CheckEnemyToWin", &WaveSpawnManager::CheckEnemyToWin);
  r.method("WinPanel", &WaveSpawnManager::WinPanel);
  r.method("SpawnNow", &WaveSpawnManager::SpawnNow);
}

// What the waves rely on; bad level data fails here rather than mid-battle.
void WaveSpawnManager::Validate(eng::LoadContext& ctx) const {
  eng::FieldScope f(ctx, "waves");
  // The next check reads waves[0], so it relies on Fail not returning when the list is empty.
  if (waves.empty()) ctx.Fail("a level needs at least one wave");
  if (waves[0].iconSkull.empty()) ctx.Fail("the first wave needs a call icon, or nothing starts the battle");
  for (size_t w = 0; w < waves.size(); ++w) {
    eng::FieldScope fw(ctx, "[" + std::to_string(w) + "]");
    for (size_t i = 0; i < waves[w].iconSkull.size(); ++i) {
      auto& icon = waves[w].iconSkull[i];
      if (icon && !icon->gameObject()->GetComponent<Circle_Spawn>()) {
        eng::FieldScope fi(ctx, "iconSkull[" + std::to_string(i) + "]");
        ctx.Fail("a call icon needs a Circle_Spawn");
      }
    }
    for (size_t g = 0; g < waves[w].enemyType.size(); ++g) {
      const EnemyInfo& group = waves[w].enemyType[g];
      eng::FieldScope fg(ctx, "enemyType[" + std::to_string(g) + "]");
      if (group.EnemyPref.empty()) ctx.Fail("a group needs an EnemyPref");
      if (!group.Path || group.Path->childCount() == 0) ctx.Fail("a group needs a Path with at least one waypoint");
      if (!group.positon_spawn) ctx.Fail("a group needs a positon_spawn");
      // Zero is accepted: such a group sends nobody but still takes its
      // time_to_different_Type_Enemy wait.
      if (group.number < 0) ctx.Fail("number must not be negative");
    }
  }
}

// The first manager to wake stays the shared one; a later one does not replace it while that one
// lives.
void WaveSpawnManager::Awake() {
  if (!_instance) _instance = this;
  TotalEnemy.clear();
}

// Lights the first wave's icons fully filled, because Update leaves them alone until firstTime is
// cleared by SpawnNow.
void WaveSpawnManager::Start() {
  if (auto* o = eng::TheWorld().Find("WaveText")) _waveText = o->GetComponent<eng::Text>();
  Manager::isFinishing = false;
  CurrentWave = 0;
  MaxWave = static_cast<int>(waves.size());
  firstTime = true;
  finishrespawn = true;
  if (!waves.empty())
    for (auto& icon : waves[0].iconSkull) {
      SetIconActive(icon, true);
      if (icon) icon->fillAmount = 1;
    }
  ShowWaveText();
}

void WaveSpawnManager::ShowWaveText() {
  if (_waveText) _waveText->text = "Wave " + std::to_string(CurrentWave) + "/" + std::to_string(MaxWave);
}

// The direction marker is a separate object under "UI", so it is switched off on its own before
// the icon is.
void WaveSpawnManager::HideIcons(Wave& wave) {
  for (auto& icon : wave.iconSkull) {
    if (!icon) continue;
    if (auto* call = icon->gameObject()->GetComponent<Circle_Spawn>()) call->Disactive_Direction();
    SetIconActive(icon, false);
  }
}

// Drives the countdown between waves. It stands still before the first call, while a wave is still
// being sent out, and once no wave is left, but pruning of the last wave's enemies goes on
// regardless.
void WaveSpawnManager::Update() {
  if (CurrentWave == MaxWave) RemoveNull();
  if (firstTime || !finishrespawn || CurrentWave >= MaxWave) return;
  _time += eng::DeltaTime();
  Wave& next = waves[CurrentWave];
  for (auto& icon : next.iconSkull) {
    if (!icon) continue;
    // The marker is lit just once, as the icon comes on. Circle_Spawn may put it out again when it
    // gets close to the icon, and lighting it every frame would undo that.
    if (!icon->gameObject()->activeSelf()) {
      SetIconActive(icon, true);
      if (auto* call = icon->gameObject()->GetComponent<Circle_Spawn>()) call->Active_Direction();
    }
    icon->fillAmount = _time / countToNextWave;
  }
  // Clearing finishrespawn before the routine starts keeps the next frames from counting down, or
  // starting a second wave, while this one is under way.
  if (_time >= countToNextWave) {
    _time = 0;
    finishrespawn = false;
    HideIcons(next);
    StartCoroutine(Spawn());
  }
}

// The early call: does what Update does when the countdown runs out, and also clears firstTime,
// which lets later countdowns run.
void WaveSpawnManager::SpawnNow() {
  _time = 0;
  firstTime = false;
  finishrespawn = false;
  if (CurrentWave < MaxWave) HideIcons(waves[CurrentWave]);
  StartCoroutine(Spawn());
}

// Sends out one wave across many frames. With both intervals at 1 s, a group of three appears at
// 0.2, 1.2 and 2.2 s after the call, and the next group starts at 4.2 s, since the wait after the
// last enemy and the wait between groups add up.
eng::Routine WaveSpawnManager::Spawn() {
  if (CurrentWave > MaxWave) co_return;
  // Raised before the first wait, so from here on CurrentWave is this wave's number as shown to
  // the player, and its entry is waves[CurrentWave - 1].
  ++CurrentWave;
  co_await eng::Wait(kWaveStartDelay);
  ShowWaveText();
  if (CurrentWave <= MaxWave) {
    // Copied: a routine must not hold a reference into `waves` across waits.
    std::vector<EnemyInfo> groups = waves[CurrentWave - 1].enemyType;
    for (auto& group : groups) {
      for (int i = 0; i < group.number; ++i) {
        Instance_Enemy(group.EnemyPref, group.Path.get(), group.positon_spawn.get());
        co_await eng::Wait(time_to_spawn_1_enemy);
      }
      co_await eng::Wait(time_to_different_Type_Enemy);
    }
  }
  // The next countdown starts from here, after the last group's closing wait, and not from the
  // moment the wave was called.
  finishrespawn = true;
}

void WaveSpawnManager::Instance_Enemy(const eng::TemplateRef& enemyPref, eng::GameObject* path,
                                      eng::GameObject* position) {
  if (!position) return;
  eng::GameObject* enemy = eng::TheWorld().Instantiate(enemyPref, position->position());
  if (!enemy) return;
  // Set before the enemy's own set-up, which reads it next frame.
  if (auto* walker = enemy->GetComponent<EnemyController>())
    walker->Path = path;
  else if (auto* flier = enemy->GetComponent<FlyController>())
    flier->Path = path;
  // CurrentWave was already raised by Spawn, so equality means this enemy belongs to the last
  // wave; enemies of earlier waves are not tracked.
  if (CurrentWave == MaxWave) {
    eng::Ref<eng::GameObject> ref(enemy);
    if (std::find(TotalEnemy.begin(), TotalEnemy.end(), ref) == TotalEnemy.end()) TotalEnemy.push_back(ref);
    InvokeRepeating("CheckEnemyToWin", 0, 1);
  }
}

// A reference that tests false stands for an enemy that is gone. CheckEnemyToWin sees an empty
// list only because Update does this pruning.
void WaveSpawnManager::RemoveNull() {
  std::erase_if(TotalEnemy, [](const eng::Ref<eng::GameObject>& e) { return !e; });
}

void WaveSpawnManager::CheckEnemyToWin() {
  if (TotalEnemy.empty()) Invoke("WinPanel", kWinDelay);
}

void WaveSpawnManager::WinPanel() {
  if (auto* m = Manager::_instance.get()) m->WinGame();
}

// ---------------------------------------------------------------- Circle_Spawn

void Circle_Spawn::Reflect(eng::Reflector<Circle_Spawn>& r) {
  r.field("Right", &Circle_Spawn::Right);
  r.field("Left", &Circle_Spawn::Left);
  r.field("Up", &Circle_Spawn::Up);
  r.field("Down", &Circle_Spawn::Down);
  r.field("preview", &Circle_Spawn::preview);
  r.method("Spawn_Now", &Circle_Spawn::Spawn_Now);
  r.method("Active_Direction", &Circle_Spawn::Active_Direction);
  r.method("Disactive_Direction", &Circle_Spawn::Disactive_Direction);
}

// Picks the marker and the text position from the first flag set, in the order Right, Left, Up,
// Down. The text goes above the icon except for Up, where it goes below. With no flag set,
// Direction stays empty and the marker calls do nothing.
void Circle_Spawn::Awake() {
  eng::GameObject* ui = eng::TheWorld().Find("UI");
  if (!ui) return;
  // The UI children are fetched by index, so their order in that object must match the constants
  // above.
  goldtext = ui->GetChild(kBonusText);
  eng::Vec3 here = gameObject()->position();
  if (Right) {
    Direction = ui->GetChild(kRightMarker);
    pos_text = here + eng::Vec3(0, kTextLift, 0);
  } else if (Left) {
    Direction = ui->GetChild(kLeftMarker);
    pos_text = here + eng::Vec3(0, kTextLift, 0);
  } else if (Up) {
    Direction = ui->GetChild(kUpMarker);
    pos_text = here - eng::Vec3(0, kTextLift, 0);
  } else if (Down) {
    Direction = ui->GetChild(kDownMarker);
    pos_text = here + eng::Vec3(0, kTextLift, 0);
  }
}

void Circle_Spawn::Update() {
  ShowPreview();
  if (!Direction || !Direction->activeSelf()) return;
  eng::Vec2 gap = Direction->position().xy() - gameObject()->position().xy();
  if (gap.length() < kMarkerReach) Direction->SetActive(false);
}

// One preview per wave, beside the wave's first lit icon; the bonus it
// shows follows the countdown.
void Circle_Spawn::ShowPreview() {
  // Runs every frame on each live icon, and the first lit icon in the wave's list wins, so several
  // icons for one wave still give one card. The others drop any card they hold.
  WaveSpawnManager* spawner = WaveSpawnManager::_instance.get();
  if (!spawner || preview.path.empty() || spawner->CurrentWave >= static_cast<int>(spawner->waves.size())) return;
  const Wave& wave = spawner->waves[spawner->CurrentWave];
  eng::GameObject* first = nullptr;
  for (auto& icon : wave.iconSkull)
    if (icon && icon->gameObject()->activeInHierarchy()) {
      first = icon->gameObject();
      break;
    }
  if (first != gameObject()) return HidePreview();
  // Below 0 tells the preview that no bonus is paid, as for the first wave.
  int bonus = spawner->firstTime ? -1 : EarlyBonus(*spawner);
  eng::ScreenFrame f = eng::TheWorld().screen();
  if (!shown_) {
    shown_ = eng::TheWorld().Instantiate(preview, gameObject()->position());
    if (!shown_) return;
    if (auto* p = shown_->GetComponent<WavePreview>()) p->Show(wave, bonus);
    PlacePreview(f);
  } else {
    if (auto* p = shown_->GetComponent<WavePreview>()) p->ShowBonus(bonus);
    eng::Vec2 size{float(f.display.width), float(f.display.height)};
    size_t menus = eng::TheWorld().menusShown();
    // Placing tries hundreds of spots, so it is repeated only when the camera, the display size or
    // the number of open menus has changed; otherwise just the bonus is refreshed.
    if (!eng::SamePosition(f.camera, placedFor_) || !eng::SamePosition(size, placedOn_) || menus != menusFor_)
      PlacePreview(f);
  }
}

namespace {

std::vector<eng::PixelRect> TapBoxes(const eng::ScreenFrame& f);

}  // namespace

// Beside the icon, on whichever side leaves every build spot, tower, HUD
// plate and entrance arrow in sight; toward the view's middle when several do.
void Circle_Spawn::PlacePreview(const eng::ScreenFrame& f) {
  eng::GameObject* card = shown_.get();
  // Back onto the icon before measuring, since the offsets below are taken from this position;
  // measuring from the last placement would make the card drift.
  card->setPosition(gameObject()->position());
  placedFor_ = f.camera;
  placedOn_ = {float(f.display.width), float(f.display.height)};
  // An open tower or build menu is kept clear too, as the HUD is.
  std::vector<eng::PixelRect> menus;
  for (auto* m : eng::TheWorld().FindObjectsOfType<eng::ThumbSized>())
    if (eng::PixelRect b = eng::ControlBounds(m->gameObject(), f); b.w > 0) menus.push_back(b);
  menusFor_ = menus.size();
  eng::PixelRect r = eng::WidgetBounds(card, f);
  if (r.w <= 0) return;
  eng::Vec2 icon = f.WorldToPixel(gameObject()->position().xy());
  // Half the button's longer side in pixels, used as a square around the icon; it stays 0 without
  // a Button on a canvas.
  float half = 0;
  if (auto* b = gameObject()->GetComponent<eng::Button>())
    if (eng::Canvas* cv = b->canvas()) {
      eng::PlacedWidget p = eng::PlaceWidget(*b, *cv, eng::CanvasScale(*cv, f), f);
      half = std::max(p.w, p.h) / 2;
    }
  float gap = f.minTapPixels() * 0.15f;
  // Offsets of the card's centre from where it stands now (on the icon).
  eng::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  // The card's centre may not sit on the icon, so each direction has its own reach. With the icon
  // at x 100, the centre at 110, half 20, a card 80 wide and a gap of 6, sx is 56: the centre
  // moves to 166 and the left edge to 126, 6 past the icon's edge. Going left, ax is 76 and the
  // right edge lands on 74.
  float sx = icon.x - centre.x + half + r.w / 2 + gap, sy = icon.y - centre.y + half + r.h / 2 + gap;
  float ax = -(icon.x - centre.x) + half + r.w / 2 + gap, ay = -(icon.y - centre.y) + half + r.h / 2 + gap;
  int toMiddleX = icon.x < f.box.w / 2 ? 1 : -1, toMiddleY = icon.y < f.box.h / 2 ? 1 : -1;
  auto reach = [&](int x, int y) {
    return eng::Vec2{x > 0 ? sx : x < 0 ? -ax : 0, y > 0 ? sy : y < 0 ? -ay : 0};
  };
  // Order matters, as a tie goes to the earlier entry: sides toward the middle of the view come
  // first.
  const int sides[][2] = {{toMiddleX, 0},  {toMiddleX, toMiddleY},  {0, toMiddleY},  {toMiddleX, -toMiddleY},
                          {-toMiddleX, 0}, {-toMiddleX, toMiddleY}, {0, -toMiddleY}, {-toMiddleX, -toMiddleY}};
  std::vector<eng::Plate> plates = eng::HudPlates(eng::TheWorld(), f);
  std::vector<eng::PixelRect> boxes = TapBoxes(f);
  eng::Vec2 best;
  float bestCost = std::numeric_limits<float>::max(), bestHidden = 0;
  // Each side, slid along it by up to a card's length either way; then the
  // same a little further out.
  const float slides[] = {0, 0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f, 0.8f, -0.8f, 1.f, -1.f};
  const float further[] = {0, 0.3f, 0.6f, 0.9f, 1.2f};
  for (float out : further)
    for (float slide : slides)
      for (auto& side : sides) {
        eng::Vec2 d = reach(side[0], side[1]) + eng::Vec2{side[0] * out * r.h, side[1] * out * r.h};
        // A card straight beside the icon slides along the other axis; a corner spot has no such
        // axis and is tried once per distance.
        if (side[0] == 0 || side[1] == 0)
          d = d + (side[0] == 0 ? eng::Vec2{slide * r.w, 0} : eng::Vec2{0, slide * r.h});
        else if (slide != 0)
          continue;
        eng::PixelRect at{r.x + d.x, r.y + d.y, r.w, r.h};
        // Pulling the card into view can push it back over the icon, which is why the icon has its
        // own term in the cost.
        eng::Vec2 in = eng::ShiftIntoView(at, f, plates, gap);
        at.x += in.x;
        at.y += in.y;
        d = d + in;
        // Hiding the icon itself or a plate is worse than hiding a spot.
        float cost = eng::OverlapArea(at, {icon.x - half, icon.y - half, 2 * half, 2 * half}) * 4;
        for (auto& p : plates) cost += eng::OverlapArea(at, p.rect) * 4;
        for (auto& m : menus) cost += eng::OverlapArea(at, m) * 4;
        float hidden = 0;
        for (auto& b : boxes) hidden += eng::OverlapArea(at, b);
        cost += hidden;
        // A later spot must win by more than half a square pixel, so rounding noise cannot
        // displace a nearer or less shifted one. The first spot tried is taken whatever it costs,
        // so best is set.
        if (cost < bestCost - 0.5f) {
          bestCost = cost;
          bestHidden = hidden;
          best = d;
        }
      }
  // From pixels to world units, with y turned over because pixels count downward: at 100 pixels a
  // unit, (56, -30) becomes (0.56, 0.3).
  card->setPosition(gameObject()->position() + eng::Vec3(best.x / f.ppu, -best.y / f.ppu, 0));
  // Nowhere clear: the map shows through.
  if (auto* p = card->GetComponent<WavePreview>()) p->SeeThrough(bestHidden >= 0.5f);
}

namespace {

// What a player taps on the map: build spots and towers (their boxes and
// their own art).
std::vector<eng::PixelRect> TapBoxes(const eng::ScreenFrame& f) {
  std::vector<eng::PixelRect> out;
  eng::TheWorld().ForEachActive([&](eng::GameObject* o) {
    auto* box = o->GetComponent<eng::BoxCollider2D>();
    if (!box || !box->enabled()) return;
    bool taps = false;
    for (auto& c : o->components()) taps |= c->type().takesTaps;
    if (!taps) return;
    // A mirrored object has a negative scale, hence the absolute sizes. The larger of collider and
    // art counts on each axis: a 1 by 1 box with 1.2 by 0.8 art gives 1.2 by 1 units, centred on
    // the object.
    eng::Vec3 s = o->lossyScale();
    eng::Vec2 at = f.WorldToPixel(o->position().xy());
    float w = std::fabs(box->size.x * s.x), h = std::fabs(box->size.y * s.y);
    if (auto* art = o->GetComponent<eng::SpriteRenderer>()) {
      w = std::max(w, std::fabs(art->size.x * s.x));
      h = std::max(h, std::fabs(art->size.y * s.y));
    }
    out.push_back({at.x - w * f.ppu / 2, at.y - h * f.ppu / 2, w * f.ppu, h * f.ppu});
  });
  return out;
}

}  // namespace

// The card is an object of its own, so it must be destroyed explicitly; clearing shown_ lets
// ShowPreview build a new one for a later wave.
void Circle_Spawn::HidePreview() {
  if (shown_) eng::Destroy(shown_.get());
  shown_ = {};
}

void Circle_Spawn::OnDisable() { HidePreview(); }

void Circle_Spawn::Active_Direction() {
  if (Direction) Direction->SetActive(true);
}

void Circle_Spawn::Disactive_Direction() {
  if (Direction) Direction->SetActive(false);
}

void Circle_Spawn::Spawn_Now() {
  Disactive_Direction();
  WaveSpawnManager* spawner = WaveSpawnManager::_instance.get();
  if (!spawner) return;
  if (!spawner->firstTime) {
    // Read before SpawnNow below, which zeroes _time; afterwards the bonus would come out as the
    // full countdown's worth.
    int bonus = EarlyBonus(*spawner);
    if (goldtext) {
      goldtext->setPosition(pos_text);
      goldtext->SetActive(true);
      if (auto* label = goldtext->GetChild(0))
        if (auto* text = label->GetComponent<eng::Text>()) text->text = "+ " + std::to_string(bonus);
    }
    // Paid whether or not the floating text could be shown.
    Manager::money += bonus;
    if (auto* m = Manager::_instance.get()) m->setcoin();
  }
  spawner->SpawnNow();
}

// ---------------------------------------------------------------- Wingame

void Wingame::Reflect(eng::Reflector<Wingame>& r) {
  r.field("Star", &Wingame::Star);
  r.field("number", &Wingame::number);
}

void Wingame::Start() {
  // The copies all start at this object's position; a count of 0 or less makes none.
  for (int i = 0; i < number; ++i) eng::TheWorld().Instantiate(Star, gameObject()->position());
}

}  // namespace battle
