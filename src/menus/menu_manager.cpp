/*
 * Turns button presses into scene changes, panel swaps and a refund of the upgrade tree. LoadGame
 * and SelectLV share one GateChange state, so a second press during a change is ignored; Restart
 * shuts the gate in its own routine, and Menu loads its scene at once. Reset clears the tree's
 * saved keys, then has the nodes and the star counter redraw from them. The mode label stands
 * apart and keeps its number in a static, so it survives scene loads.
 */
#include "menus/menu_manager.h"

#include "battle/manager.h"
#include "battle/progress.h"
#include "menus/level_map.h"
#include "menus/upgrade_tree.h"

namespace menus {

void Menu_Manager::Reflect(eng::Reflector<Menu_Manager>& r) {
  r.field("upgradepanel", &Menu_Manager::upgradepanel);
  r.field("HeroShopPanel", &Menu_Manager::HeroShopPanel);
  r.field("LevelManager", &Menu_Manager::LevelManager);
  r.field("optionpanel", &Menu_Manager::optionpanel);
  r.field("ControlGate", &Menu_Manager::ControlGate);
  r.method("LoadGame", &Menu_Manager::LoadGame);
  r.method("SelectLV", &Menu_Manager::SelectLV);
  r.method("Menu", &Menu_Manager::Menu);
  r.method("Restart", &Menu_Manager::Restart);
  r.method("ShowUpgrade", &Menu_Manager::ShowUpgrade);
  r.method("HideUpgrade", &Menu_Manager::HideUpgrade);
  r.method("ShowShopHero", &Menu_Manager::ShowShopHero);
  r.method("HideShopHero", &Menu_Manager::HideShopHero);
  r.method("ShowOption", &Menu_Manager::ShowOption);
  r.method("HideOption", &Menu_Manager::HideOption);
  r.method("Reset", &Menu_Manager::Reset);
}

void Menu_Manager::Start() {
  change.click = false;
  auto& world = eng::TheWorld();
  // The menu scene is entered without the gate opening; the other scenes start by opening it.
  if (world.activeScene() != kMenuScene) SetGate(ControlGate, kGateOpen);
  // Menu loads its scene without touching the time scale, so the pause of a battle left that way
  // ends here.
  world.time().timeScale = 1;
}

void Menu_Manager::LoadGame() { StartCoroutine(ChangeSceneBehindGate(change, ControlGate, kBattleScene)); }

// Handlers pressed in a paused battle set time running first: the gate's
// second runs on game time.
void Menu_Manager::SelectLV() {
  auto& world = eng::TheWorld();
  world.time().timeScale = 1;
  // Raised only when a battle is being left, and before the gate starts to close; from another
  // scene the flag is untouched.
  if (world.activeScene() == kBattleScene) battle::Manager::isFinishing = true;
  StartCoroutine(ChangeSceneBehindGate(change, ControlGate, kMapScene));
}

void Menu_Manager::Menu() { eng::TheWorld().LoadScene("Menu"); }

void Menu_Manager::Restart() { StartCoroutine(RestartGame()); }

eng::Routine Menu_Manager::RestartGame() {
  eng::TheWorld().time().timeScale = 1;
  SetGate(ControlGate, kGateClose);
  co_await eng::Wait(kGateSeconds);
  eng::TheWorld().LoadScene(kBattleScene);
}

// Panel and flags are always set to opposite states, so the flags cannot be tapped behind an open
// side panel.
void Menu_Manager::SwapPanel(const eng::Ref<eng::GameObject>& panel, bool open) {
  if (panel) panel->SetActive(open);
  if (LevelManager) LevelManager->SetActive(!open);
}

void Menu_Manager::ShowUpgrade() { SwapPanel(upgradepanel, true); }
void Menu_Manager::HideUpgrade() { SwapPanel(upgradepanel, false); }
void Menu_Manager::ShowShopHero() { SwapPanel(HeroShopPanel, true); }
void Menu_Manager::HideShopHero() { SwapPanel(HeroShopPanel, false); }

void Menu_Manager::ShowOption() {
  if (optionpanel) optionpanel->SetActive(true);
}
void Menu_Manager::HideOption() {
  if (optionpanel) optionpanel->SetActive(false);
}

// Gives back every spent star; levels, stars, the hero and the switches stay.
// The perk keys go before the nodes are refreshed, so no node still shows
// itself bought.
void Menu_Manager::Reset() {
  for (progress::Branch b : progress::kBranches) {
    // At 0 only the branch's first node stays open, because Select_Upgrade::Check opens node 1
    // whatever is saved.
    progress::Set(progress::BranchKey(b), 0);
    for (int k = 1; k <= progress::kBranchNodes; ++k) progress::Set(progress::PerkKey(b, k), 0);
  }
  progress::Set(progress::CostKey(), 0);
  for (Select_Upgrade* node : eng::TheWorld().FindObjectsOfType<Select_Upgrade>()) node->Check();
  // The cost is already 0 here, so the counter goes back to the full totalStar.
  if (auto* counter = ShowNumberStar::_instance.get()) counter->ShowCurrentStar();
}

// ---------------------------------------------------------------- mode label

const char* ChangeMode::ModeName(int n) {
  static const char* kNames[] = {"Easy", "Normal", "Casual", "Vertical"};
  // The double remainder keeps negative numbers in range: -1 gives 3, "Vertical", and 5 gives 1,
  // "Normal".
  return kNames[((n % 4) + 4) % 4];
}

void ChangeMode::Start() {
  if (_text) _text->text = ModeName(number);
}

void ChangeMode::Change() {
  number = number == 3 ? 0 : number + 1;
  if (_text) _text->text = ModeName(number);
}

}  // namespace menus
