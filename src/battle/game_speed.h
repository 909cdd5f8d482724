// The fast-forward button beside pause: cycles the battle through its
// speeds by running more game frames per drawn frame. A new battle starts
// at normal speed.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace battle {

class GameSpeed : public eng::Behaviour {
  ENG_COMPONENT(GameSpeed)
  static void Reflect(eng::Reflector<GameSpeed>& r) {
    r.field("speeds", &GameSpeed::speeds);
    r.field("label", &GameSpeed::label);
    r.method("NextSpeed", &GameSpeed::NextSpeed);
  }
  std::vector<int> speeds{1, 2, 3};  // game frames per drawn frame
  eng::Ref<eng::Text> label;
  void Validate(eng::LoadContext& ctx) const override;
  void Awake() override;
  void NextSpeed();

 private:
  void Apply();
  size_t index_ = 0;
};

}  // namespace battle
