// Pointer input: mouse and touch as one pointer, sampled once a frame.
#pragma once
#include "platform/math.h"

namespace eng {

struct PointerState {
  bool pressed = false;   // went down this frame
  bool held = false;
  bool released = false;  // went up this frame
  Vec2 view;              // position in view coordinates, (0,0) bottom-left, (1,1) top-right
};

// What the platform reports besides the pointer, once a frame.
struct AppEvents {
  bool back = false;         // Escape, or the phone's Back key, went down
  bool focusLost = false;    // the window lost focus or the app went to the background
  bool focusGained = false;  // and came back
  // Out of sight: minimised, hidden, or the phone's background. Only this
  // silences the game; focus alone moves too easily (another window, a tool).
  bool hidden = false;
  bool shown = false;  // back in sight
};

class Input {
 public:
  // This frame's Escape / Back key and focus changes.
  static bool GetBackDown() { return app_.back; }
  static bool FocusLost() { return app_.focusLost; }
  static void SetApp(const AppEvents& e) { app_ = e; }
  static bool GetMouseButtonDown() { return state_.pressed; }
  static bool GetMouseButton() { return state_.held; }
  static bool GetMouseButtonUp() { return state_.released; }
  static Vec2 viewPosition() { return state_.view; }
  // The pointer in world coordinates, through the main camera.
  static Vec2 worldPosition();
  static void Set(const PointerState& s) { state_ = s; }
  static const PointerState& state() { return state_; }

 private:
  static inline PointerState state_{};
  static inline AppEvents app_{};
};

}  // namespace eng
