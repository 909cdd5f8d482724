// The first screen: the battlefield behind a title and a button that starts
// the battle. Stands in front of the game until the level map exists.
#pragma once
#include "platform/engine.h"

namespace menus {

class TitleScreen : public eng::Behaviour {
  ENG_COMPONENT(TitleScreen)
  static void Reflect(eng::Reflector<TitleScreen>& r) { r.method("Play", &TitleScreen::Play); }
  void Play();
};

}  // namespace menus
