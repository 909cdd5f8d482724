// Loading the GL driver is most of what opening a window costs. On X11 it
// is loaded on another thread, over a display connection of its own, while
// SDL starts its video and makes the window; SDL's own load then finds the
// driver in memory. Elsewhere nothing happens.
#pragma once
#include <memory>

namespace eng {

class GlDriverWarmup {
 public:
  // Before SDL's video starts (Xlib's threads are set up here).
  GlDriverWarmup();
  // Waits for the loading thread.
  ~GlDriverWarmup();
  // The renderer exists: the connection is let go (the driver stays loaded
  // while SDL uses it).
  void Done();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
