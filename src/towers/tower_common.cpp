/*
 * Helpers for a tower's info page, shared label, menu and range ring. A tap runs through
 * ToggleTowerMenu, which calls back into the tower to open its menu and fill or hide the panel.
 * Scene pieces are found by name or child position, and a missing one ends the lookup early.
 * Placement is worked out in screen pixels and then turned back into canvas or world units.
 */
#include "towers/tower_common.h"

#include <cmath>
#include <vector>

#include "battle/manager.h"

namespace towers {

namespace {
constexpr float kMenuCloseDelay = 0.2f;
// The last level that gets a fresh menu per opening: level 2 rebuilds, level 3 keeps its menu.
constexpr int kLastRebuiltLevel = 2;
// The alpha goes unused, as MakeRangeZone keeps the ring's own.
const eng::Color kCurrentZoneTint{0.35f, 0.6f, 1, 1};
}  // namespace

eng::Text* InfoRowText(eng::GameObject* page, int row) {
  eng::GameObject* rows = page ? page->GetChild(0) : nullptr;
  eng::GameObject* line = rows ? rows->GetChild(row) : nullptr;
  eng::GameObject* text = line ? line->GetChild(0) : nullptr;
  return text ? text->GetComponent<eng::Text>() : nullptr;
}

namespace {

// Where a page stands as the scene made it: its corner.
float HomeX(eng::GameObject* page) {
  // The first x seen for a page counts as its home, so a page must be asked about before anything
  // slides it. Entries of destroyed pages are dropped on each call.
  static std::vector<std::pair<eng::Ref<eng::GameObject>, float>> homes;
  std::erase_if(homes, [](const auto& h) { return !h.first; });
  for (auto& [p, x] : homes)
    if (p.get() == page) return x;
  homes.emplace_back(page, page->localPosition().x);
  return homes.back().second;
}

// The page slides left along the bottom edge, off the tower it describes,
// where it then still keeps clear of the rest of the HUD; else it stays in
// its corner.
void KeepPageOff(eng::Canvas& canvas, eng::GameObject* page, const eng::GameObject* tower) {
  eng::Vec3 at = page->localPosition();
  // Back to the corner first: the page may still stand where an earlier tower pushed it, and the
  // measuring below must start from home.
  at.x = HomeX(page);
  page->setLocalPosition(at);
  auto* plate = page->GetComponent<eng::Image>();
  auto* box = tower ? tower->GetComponent<eng::BoxCollider2D>() : nullptr;
  if (!plate || !box) return;
  eng::ScreenFrame f = eng::TheWorld().screen();
  float scale = eng::CanvasScale(canvas, f);
  eng::PlacedWidget p = eng::PlaceWidget(*plate, canvas, scale, f);
  eng::PixelRect drawn{p.centre.x - p.w / 2, p.centre.y - p.h / 2, p.w, p.h};
  eng::Vec3 s = tower->lossyScale();
  eng::Vec2 c = f.WorldToPixel(tower->position().xy() + eng::Vec2{box->offset.x * s.x, box->offset.y * s.y});
  // A mirrored tower has a negative scale, hence the absolute sizes.
  float w = std::fabs(box->size.x * s.x) * f.ppu, h = std::fabs(box->size.y * s.y) * f.ppu;
  eng::PixelRect own{c.x - w / 2, c.y - h / 2, w, h};
  if (eng::OverlapArea(drawn, own) <= 0) return;
  float margin = f.minTapPixels() * 0.15f;
  // How far the page's right edge reaches past the tower's left edge less the margin. A page at x
  // 800, 400 wide, with a tower at 1000 and margin 10, gives 1200 - 990 = 210; the slid page then
  // spans 590 to 990.
  float left = drawn.x + drawn.w - (own.x - margin);
  eng::PixelRect slid{drawn.x - left, drawn.y, drawn.w, drawn.h};
  if (slid.x < f.safeArea().x + margin) return;
  // The rest of the HUD: the plates with this panel out of the count.
  canvas.setEnabled(false);
  std::vector<eng::Plate> plates = eng::HudPlates(eng::TheWorld(), f);
  // Nothing may return between the two switches, or the panel would stay disabled.
  canvas.setEnabled(true);
  for (const eng::Plate& other : plates)
    if (eng::OverlapArea(slid, other.rect) > 0) return;
  // Pixels become canvas units: 210 pixels at ppu 100 and scale 1 move the page 2.1 to the left.
  at.x -= left / (f.ppu * scale);
  page->setLocalPosition(at);
}

}  // namespace

void ShowInfoPage(eng::Canvas* canvas, int page, const eng::GameObject* tower) {
  if (!canvas) return;
  canvas->setEnabled(true);
  eng::GameObject* info = canvas->gameObject();
  // Stopping at kTowerInfoPages leaves the heroes' pages as they are.
  for (int i = 0; i < kTowerInfoPages && i < info->childCount(); ++i) info->GetChild(i)->SetActive(i == page);
  if (page < info->childCount()) KeepPageOff(*canvas, info->GetChild(page), tower);
}

void ShowAbilities(eng::Canvas* canvas, int page, const std::string& summary) {
  if (!canvas || canvas->gameObject()->childCount() <= page) return;
  eng::GameObject* row = canvas->gameObject()->GetChild(page)->FindChild("Abilities");
  if (auto* text = row ? row->GetComponent<eng::Text>() : nullptr) text->text = summary;
}

void HideInfoPage(eng::Canvas* canvas, int page) {
  if (!canvas) return;
  canvas->setEnabled(false);
  eng::GameObject* info = canvas->gameObject();
  if (info->childCount() > page) info->GetChild(page)->SetActive(false);
}

eng::GameObject* MakeRangeZone(eng::GameObject* tower, const std::string& path, bool tintBlue) {
  eng::Vec3 at = tower->position();
  eng::GameObject* zone = eng::TheWorld().Instantiate(path, at);
  if (!zone) return nullptr;
  zone->SetParent(tower);
  zone->setPosition({at.x, at.y, 1});
  if (tintBlue)
    if (auto* ring = zone->GetComponentInChildren<eng::SpriteRenderer>())
      ring->color = {kCurrentZoneTint.r, kCurrentZoneTint.g, kCurrentZoneTint.b, ring->color.a};
  zone->SetActive(false);
  return zone;
}

std::string LevelNumbers(int dame, const std::string& speed, const std::string& range) {
  return "Damage " + std::to_string(dame) + " \u00b7 " + speed + " \u00b7 " + range;
}

void AddGold(int amount) {
  // There is no floor at 0, so a buyer has to compare the price with the money first, as Upgrade
  // does. The amount counts even without a manager; only the counter's refresh is skipped.
  battle::Manager::money += amount;
  if (auto* m = battle::Manager::_instance.get()) m->setcoin();
}

// A missing plate or line leaves `text` unwritten, so callers should start it at null.
eng::Canvas* TowerLabel(eng::Text** text) {
  eng::GameObject* labels = eng::TheWorld().Find("Canvas_Tower");
  if (!labels) return nullptr;
  if (text)
    if (eng::GameObject* plate = labels->GetChild(0))
      if (eng::GameObject* line = plate->GetChild(0)) *text = line->GetComponent<eng::Text>();
  return labels->GetComponent<eng::Canvas>();
}

eng::Vec3 LabelPlace(const eng::GameObject* label, const eng::GameObject* button, eng::Vec3 offset) {
  eng::Vec3 above = button->position() + offset;
  eng::ScreenFrame f = eng::TheWorld().screen();
  eng::PixelRect drawn = eng::WidgetBounds(label, f);
  // A label with no measurable width cannot be fitted, so the plain offset is used.
  if (drawn.w <= 0) return above;
  // Measured where it stands now, moved to `at` without being moved.
  auto rectAt = [&](eng::Vec3 at) {
    eng::Vec3 d = at - label->position();
    // World y grows upwards and pixel y downwards, hence the minus: one unit up at ppu 100 lowers
    // y by 100.
    return eng::PixelRect{drawn.x + d.x * f.ppu, drawn.y - d.y * f.ppu, drawn.w, drawn.h};
  };
  std::vector<eng::Plate> plates = eng::HudPlates(eng::TheWorld(), f);
  float margin = f.minTapPixels() * 0.15f;
  eng::PixelRect up = rectAt(above);
  eng::Vec2 in = eng::ShiftIntoView(up, f, plates, margin);
  if (in.x == 0 && in.y == 0) return above;
  // Under the button with its price tag, so neither is hidden; under the
  // whole menu where that would hide the buttons below it.
  auto under = [&](const eng::GameObject* what) {
    eng::PixelRect own = eng::ControlBounds(what, f);
    // Lowers the label until its top is `margin` below the control. With own.y 300, own.h 60,
    // margin 10 and up.y 200, that is 170 pixels, or 1.7 units at ppu 100.
    eng::Vec3 at = above - eng::Vec3(0, (own.y + own.h + margin - up.y) / f.ppu, 0);
    eng::Vec2 moved = eng::ShiftIntoView(rectAt(at), f, plates, margin);
    return at + eng::Vec3(moved.x / f.ppu, -moved.y / f.ppu, 0);
  };
  eng::Vec3 below = under(button);
  const eng::GameObject* menu = button->parent();
  if (!menu) return below;
  // The test uses the label's final place, after any shift into view.
  for (const eng::GameObject* other : menu->children())
    if (other != button && eng::OverlapArea(rectAt(below), eng::ControlBounds(other, f)) > 0) return under(menu);
  return below;
}

void OpenTowerMenu(eng::GameObject* tower, const std::string& path, eng::Ref<eng::GameObject>& menu) {
  eng::GameObject* copy = eng::TheWorld().Instantiate(path, tower->position());
  // On failure `menu` keeps its old value; if that was null, the next tap tries again.
  if (!copy) return;
  copy->SetParent(tower);
  menu = copy;
}

void ToggleTowerMenu(const MenuTap& tap) {
  eng::Ref<eng::GameObject>& menu = tap.menu;
  if (tap.level > kLastRebuiltLevel) {
    if (!menu) {
      tap.openMenu();
      tap.fillInfo();
      return;
    }
    tap.showCurrentZone(false);
    if (!menu->activeSelf()) {
      menu->SetActive(true);
      tap.fillInfo();
      return;
    }
    menu->SetActive(false);
    // The label canvas is looked up in the world rather than held by the menu, so it is switched
    // off separately.
    if (eng::GameObject* labels = eng::TheWorld().Find("Canvas_Tower"))
      if (auto* canvas = labels->GetComponent<eng::Canvas>()) canvas->setEnabled(false);
    tap.hideInfo();
    return;
  }
  if (!menu) {
    tap.openMenu();
    // Only these lower levels show their current range on opening.
    tap.showCurrentZone(true);
    tap.fillInfo();
    return;
  }
  tap.showCurrentZone(false);
  eng::Destroy(menu.get(), kMenuCloseDelay);
  tap.hideInfo();
}

}  // namespace towers
