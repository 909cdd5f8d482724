// The hero room: a portrait per hero; tapping one shows that hero's picture
// and name, and the select button chooses the viewed hero for the battles
// or withdraws the choice. At most one hero is chosen.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"

namespace menus {

class Choose_Hero : public eng::Behaviour {
  ENG_COMPONENT(Choose_Hero)
  // _text: the name label; _image: one large picture per hero (hero n is
  // entry n-1); Image_choose: marker on the viewed portrait; index: hero
  // number from 1; heroName: shown in the label ("" leaves it as it is)
  static void Reflect(eng::Reflector<Choose_Hero>& r);
  eng::Ref<eng::Text> _text;
  std::vector<eng::Ref<eng::Image>> _image;
  eng::Ref<eng::GameObject> Image_choose;
  int index = 1;
  bool wasChoose = false;
  std::vector<eng::Ref<Choose_Hero>> _chooses;
  std::string heroName;

  void Start() override;
  void Choose();
  void Validate(eng::LoadContext& ctx) const override;
};

class Click_Choose_hero : public eng::Behaviour {
  ENG_COMPONENT(Click_Choose_hero)
  // _text: the button's label; correct_image: one tick per hero (hero n is
  // entry n-1)
  static void Reflect(eng::Reflector<Click_Choose_hero>& r);
  std::vector<eng::Ref<Choose_Hero>> _choose;
  eng::Ref<Choose_Hero> _main;
  eng::Ref<eng::Text> _text;
  static inline eng::Ref<Click_Choose_hero> _instance;
  std::vector<eng::Ref<eng::GameObject>> correct_image;

  void Awake() override;
  void Start() override;
  void Check();
  void Change();

 private:
  void Collect();
  Choose_Hero* Viewed() const;
  void Tick(int hero, bool on);
  void TickOnly(int hero);
};

}  // namespace menus
