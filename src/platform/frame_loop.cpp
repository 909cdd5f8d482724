#include "platform/frame_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

#ifdef __EMSCRIPTEN__

namespace {
struct Loop {
  std::function<bool()> frame;
  long left;
};

void Step(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->left == 0 || !loop->frame()) {
    emscripten_cancel_main_loop();
    return;
  }
  if (loop->left > 0) --loop->left;
}
}  // namespace

void RunFrameLoop(std::function<bool()> frame, long frames) {
  // Lives as long as the page: main's stack is abandoned, not unwound.
  auto* loop = new Loop{std::move(frame), frames};
  emscripten_set_main_loop_arg(Step, loop, 0, true);
}

#else

void RunFrameLoop(std::function<bool()> frame, long frames) {
  for (long f = 0; frames < 0 || f < frames; ++f)
    if (!frame()) break;
}

#endif

}  // namespace eng
