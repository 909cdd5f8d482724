/*
 * Starts the background load, shuts the gate, waits, and then lets the new scene appear.
 */
#include "menus/scene_gate.h"

namespace menus {

void SetGate(const eng::Ref<eng::Animator>& gate, int change) {
  if (auto* a = gate.get()) a->SetInteger("Change", change);
}

eng::Routine ChangeSceneBehindGate(GateChange& state, eng::Ref<eng::Animator> gate, int scene) {
  if (state.click) co_return;
  state.ao = eng::TheWorld().LoadSceneAsync(scene);
  state.click = true;
  SetGate(gate, kGateClose);
  co_await eng::Wait(kGateSeconds);
  state.click = false;
  // Allowed only after the wait, so the swap happens behind the shut gate.
  state.ao->allowSceneActivation = true;
}

}  // namespace menus
