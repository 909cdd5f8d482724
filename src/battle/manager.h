// The battle controller: gold and lives, defeat and victory, the pause and
// options panels, and placing build menus, construction sites and towers on
// behalf of the build spots. One per battle scene, reached through _instance.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"

namespace battle {

class Manager : public eng::Behaviour {
  ENG_COMPONENT(Manager)
  // initCoin: gold at the start of the battle
  // _Interface: build menu template; build: construction site template
  // sprite: construction pictures, matched by sprite name ("ArcherBuild", ...)
  // Tower: finished tower templates, matched by their root object's name
  // _moneytext, lifeText: text widgets; _anim: panel animator ("Change")
  // panel_Over, panel_pause, panel_option, panel_win, star1..3, DeniedClick
  static void Reflect(eng::Reflector<Manager>& r);

  static inline eng::Ref<Manager> _instance;
  int initCoin = 0;
  eng::TemplateRef _Interface;
  eng::TemplateRef build;
  std::vector<eng::SpriteRef> sprite;
  std::vector<eng::TemplateRef> Tower;
  static inline int money = 0;
  eng::Ref<eng::Text> _moneytext;
  static inline int life = 20;
  eng::Ref<eng::Text> lifeText;
  eng::Ref<eng::GameObject> panel_Over;
  eng::Ref<eng::GameObject> panel_pause;
  eng::Ref<eng::GameObject> panel_option;
  eng::Ref<eng::GameObject> panel_win;
  eng::Ref<eng::GameObject> star1;
  eng::Ref<eng::GameObject> star2;
  eng::Ref<eng::GameObject> star3;
  eng::Ref<eng::Animator> _anim;
  eng::Ref<eng::GameObject> DeniedClick;
  // Outlives the scene: cleared by the wave spawner when a battle starts.
  static inline bool isFinishing = false;
  // Enemies killed this battle (ground and flying), for reports.
  static inline int kills = 0;

  void Awake() override;
  void Start() override;
  // The Back key (Escape) and the app leaving the foreground.
  void Update() override;

  // Build spots and the tower-building flow.
  void ShowInterface(eng::GameObject* node);
  void HideInterface();
  void Build(const std::string& name, eng::Vec3 node, eng::GameObject* obj);
  void ShowTower(const std::string& name, eng::Vec3 node, eng::GameObject* obj);

  // Time scale, pause and options (button handlers and timed calls).
  void settimeslacezero();
  void settimescaleone();
  void PauseGame();
  void ConTinue();
  void Option();
  void Resume();
  eng::Routine HidePanelOption();

  void TakeHeart();
  void WinGame();
  void setcoin();

  // Stars earned for the lives left at a victory.
  static int StarsFor(int livesLeft);

 private:
  void Defeat();
  void OnBack();
  bool Open(const eng::Ref<eng::GameObject>& panel) const { return panel && panel->activeSelf(); }
  void SetChange(int value);
  static void Show(const eng::Ref<eng::GameObject>& o, bool on);
};

}  // namespace battle
