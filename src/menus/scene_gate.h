// The scene gate: a cover drawn over the screen that closes before a change
// of scene and opens on the new one. Its animator's "Change" is 1 to open,
// 2 to close.
#pragma once
#include "platform/engine.h"

namespace menus {

// Build indices of the three scenes.
inline constexpr int kMenuScene = 0;
inline constexpr int kMapScene = 1;
inline constexpr int kBattleScene = 2;

inline constexpr int kGateOpen = 1;
inline constexpr int kGateClose = 2;
// How long the gate takes to close: the new scene is shown after it.
inline constexpr float kGateSeconds = 1.f;

void SetGate(const eng::Ref<eng::Animator>& gate, int change);

// A change of scene behind the gate. While one is under way (`click`),
// further requests are ignored.
struct GateChange {
  bool click = false;
  eng::SceneLoad* ao = nullptr;
};

// Loads `scene` in the background, closes the gate, and shows the scene
// once the gate is shut. Runs as a routine of the behaviour owning `state`.
eng::Routine ChangeSceneBehindGate(GateChange& state, eng::Ref<eng::Animator> gate, int scene);

}  // namespace menus
