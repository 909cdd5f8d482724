// The level map: one flag per level, the info panel of the chosen level, and
// the counter of stars available for the upgrade tree. Built anew from the
// saved keys each time the map scene loads.
#pragma once
#include <string>
#include <vector>

#include "menus/scene_gate.h"
#include "platform/engine.h"

namespace menus {

// A level's flag. Shown once the level is unlocked and exists, grey once
// completed; a tap chooses the level and opens the info panel.
class Level : public eng::Behaviour {
  ENG_COMPONENT(Level)
  // indexLV: the level number; GreyFlag: picture of a completed level;
  // YelloFlagRed / YelloFlagGrey: pressed pictures (not completed /
  // completed); Star1..Star3: the flag's stars; Panel_map_info: the info
  // panel; title: the panel's title for this level ("" = "Level n")
  static void Reflect(eng::Reflector<Level>& r);
  int indexLV = 1;
  eng::SpriteRef GreyFlag;
  eng::SpriteRef YelloFlagRed;
  eng::SpriteRef YelloFlagGrey;
  eng::Ref<eng::GameObject> Star1;
  eng::Ref<eng::GameObject> Star2;
  eng::Ref<eng::GameObject> Star3;
  eng::SpriteRef _basic;
  eng::Ref<eng::GameObject> Panel_map_info;
  std::string title;

  void Start() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;

 private:
  eng::Routine Press();
  eng::SpriteRenderer* Picture() const;
};

// The info panel: the chosen level's stars, preview and title, and the
// button that starts its battle. A level's preview is the sprite
// "preview_level<n>"; a level without one shows none.
class Show_Info_Map : public eng::Behaviour {
  ENG_COMPONENT(Show_Info_Map)
  // _BlackStars: the three panel stars, left to right; _spritesYelloStar /
  // BlackStar: earned / not earned; preview: the preview picture; _text: the
  // title; Control_gate: carries the scene gate's animator; LevelManager:
  // the group of flags
  static void Reflect(eng::Reflector<Show_Info_Map>& r);
  static inline eng::Ref<Show_Info_Map> _instace;
  std::vector<eng::Ref<eng::Image>> _BlackStars;
  eng::SpriteRef _spritesYelloStar;
  eng::Ref<eng::Image> preview;
  eng::Ref<eng::Text> _text;
  eng::Ref<eng::GameObject> Control_gate;
  eng::Ref<eng::GameObject> LevelManager;
  eng::SpriteRef BlackStar;
  GateChange change;  // `click` and the background load `ao`

  void Awake() override;
  void Start() override;
  void Check(const Level& level);
  void Exit();
  void Battle();
  void Validate(eng::LoadContext& ctx) const override;

  static std::string PreviewSprite(int level);
};

// Stars available to spend: every star earned on levels 1 to 20, minus the
// stars spent in the upgrade tree. A replay that earned fewer stars than
// before can make it negative.
class ShowNumberStar : public eng::Behaviour {
  ENG_COMPONENT(ShowNumberStar)
  static void Reflect(eng::Reflector<ShowNumberStar>& r) { r.field("_text", &ShowNumberStar::_text); }
  static inline int totalStar = 0;
  static inline int currentStar = 0;
  static inline eng::Ref<ShowNumberStar> _instance;
  eng::Ref<eng::Text> _text;

  void Awake() override;
  void Start() override;
  void ShowCurrentStar();
};

}  // namespace menus
