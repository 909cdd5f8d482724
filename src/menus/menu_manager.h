// Moves between the three scenes (menu, level map, battle) behind the scene
// gate, opens and closes the map's side panels, and resets the star upgrade
// tree. One in each scene; its methods are button handlers.
#pragma once
#include "menus/scene_gate.h"
#include "platform/engine.h"

namespace menus {

class Menu_Manager : public eng::Behaviour {
  ENG_COMPONENT(Menu_Manager)
  // upgradepanel, HeroShopPanel: the map's side panels; LevelManager: the
  // map's flags, hidden while a side panel is open; optionpanel: the
  // options panel of the scene; ControlGate: the scene gate's animator
  static void Reflect(eng::Reflector<Menu_Manager>& r);
  eng::Ref<eng::GameObject> upgradepanel;
  eng::Ref<eng::GameObject> HeroShopPanel;
  eng::Ref<eng::GameObject> LevelManager;
  eng::Ref<eng::GameObject> optionpanel;
  eng::Ref<eng::Animator> ControlGate;
  GateChange change;  // `click` and the background load `ao`

  void Start() override;

  void LoadGame();
  void SelectLV();
  void Menu();
  void Restart();
  void ShowUpgrade();
  void HideUpgrade();
  void ShowShopHero();
  void HideShopHero();
  void ShowOption();
  void HideOption();
  void Reset();

 private:
  eng::Routine RestartGame();
  void SwapPanel(const eng::Ref<eng::GameObject>& panel, bool open);
};

// A label button cycling through the four mode names. The mode lasts while
// the program runs; nothing else reads it.
class ChangeMode : public eng::Behaviour {
  ENG_COMPONENT(ChangeMode)
  static void Reflect(eng::Reflector<ChangeMode>& r) {
    r.field("_text", &ChangeMode::_text);
    r.method("Change", &ChangeMode::Change);
  }
  eng::Ref<eng::Text> _text;
  static inline int number = 0;

  void Start() override;
  void Change();
  static const char* ModeName(int n);
};

}  // namespace menus
