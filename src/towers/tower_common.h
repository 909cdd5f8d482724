// Small pieces the shooting towers share: the info panel's pages and rows,
// range displays, and the tap that toggles a tower's menu.
#pragma once
#include <functional>
#include <string>

#include "platform/engine.h"

namespace towers {

// Pages 4 and 5 of the info panel belong to the heroes; towers switch 0..3.
inline constexpr int kTowerInfoPages = 4;

// Row r of an info page: the text at child 0 of child r of the page's child 0.
eng::Text* InfoRowText(eng::GameObject* page, int row);
// Enables the panel and shows `page` alone among the tower pages, slid off
// `tower` where it would hide it.
void ShowInfoPage(eng::Canvas* canvas, int page, const eng::GameObject* tower);
// The abilities a top-level tower bought, on its page's child "Abilities"
// (where the page has one); "" clears it.
void ShowAbilities(eng::Canvas* canvas, int page, const std::string& summary);
// Disables the panel and hides `page`.
void HideInfoPage(eng::Canvas* canvas, int page);

// A hidden copy of a range display, a child of the tower at (x, y, 1); the
// current level's is tinted blue, keeping the template's transparency.
eng::GameObject* MakeRangeZone(eng::GameObject* tower, const std::string& path, bool tintBlue);

// An upgrade label's numbers: "Damage 12 · Fast · Average".
std::string LevelNumbers(int dame, const std::string& speed, const std::string& range);

// Pays (negative) or earns gold and updates the gold counter.
void AddGold(int amount);

// The label canvas the menu buttons share ("Canvas_Tower"), and in `text`
// its label (child 0 of its child 0).
eng::Canvas* TowerLabel(eng::Text** text);

// Where the shared label goes for a menu button: `offset` from it, or under
// the button and its price tag where that runs under the HUD's plates or
// off the view; moved into the view either way.
eng::Vec3 LabelPlace(const eng::GameObject* label, const eng::GameObject* button, eng::Vec3 offset);

// Copies a tower menu at the tower, as its child, into `menu`.
void OpenTowerMenu(eng::GameObject* tower, const std::string& path, eng::Ref<eng::GameObject>& menu);

// What a tower hands to its tap: the menu it owns and how to open it, fill
// and hide the info panel, and show its current range.
struct MenuTap {
  int level;
  eng::Ref<eng::GameObject>& menu;
  std::function<void()> openMenu;
  std::function<void()> fillInfo;
  std::function<void()> hideInfo;
  std::function<void(bool)> showCurrentZone;
};
// The top levels keep their menu once made and only show or hide it; the
// lower ones make a fresh one on every opening.
void ToggleTowerMenu(const MenuTap& tap);

}  // namespace towers
