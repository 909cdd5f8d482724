// The game advances in fixed frames of 1/60 s, as many per drawn frame as
// real time asks: a battle's state then depends on its seed, level and
// inputs only, never on how fast the machine draws. A stall longer than
// kMaxCatchUp frames is not made up (the game slows instead of spiralling).
// Input seen while no game frame falls due waits for the next one.
#pragma once
#include <algorithm>
#include <cmath>

#include "platform/input.h"

namespace game {

class FixedStep {
 public:
  static constexpr double kFrame = 1.0 / 60;
  static constexpr float kFrameF = static_cast<float>(kFrame);
  static constexpr int kMaxCatchUp = 20;  // a third of a second

  // Game frames due after `realDt` more seconds of real time.
  int Frames(double realDt) {
    owed_ += realDt;
    // A hair of slack, so a backend that reports exactly 1/60 s as a float
    // gets exactly one frame.
    int n = static_cast<int>(std::floor(owed_ / kFrame + 1e-6));
    if (n > kMaxCatchUp) {
      owed_ = 0;
      return kMaxCatchUp;
    }
    owed_ = std::max(0.0, owed_ - n * kFrame);
    return n;
  }
  void Forget() { owed_ = 0; }

  // Input of a drawn frame, kept until a game frame takes it: presses and
  // releases are never lost, the latest position and hold win.
  void Gather(const eng::PointerState& p, const eng::AppEvents& a) {
    pointer_.pressed |= p.pressed;
    pointer_.released |= p.released;
    pointer_.held = p.held;
    pointer_.view = p.view;
    app_.back |= a.back;
    app_.focusLost |= a.focusLost;
    app_.focusGained |= a.focusGained;
  }
  // The input for the next game frame; later frames of the same drawn
  // frame see the pointer held or not, with no new press or release.
  void Take(eng::PointerState& p, eng::AppEvents& a) {
    p = pointer_;
    a = app_;
    pointer_.pressed = pointer_.released = false;
    app_ = {};
  }

 private:
  double owed_ = 0;
  eng::PointerState pointer_;
  eng::AppEvents app_;
};

}  // namespace game
