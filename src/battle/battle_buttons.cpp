#include "battle/battle_buttons.h"

#include "battle/manager.h"

namespace battle {

// A panel may have stopped time; the next scene must start with it running.
void BattleButtons::Restart() {
  auto& w = eng::TheWorld();
  w.time().timeScale = 1;
  w.LoadScene(w.activeScene());
}

void BattleButtons::Leave() {
  auto& w = eng::TheWorld();
  Manager::isFinishing = true;
  w.time().timeScale = 1;
  w.LoadScene(0);
}

}  // namespace battle
