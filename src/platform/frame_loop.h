// Runs the game's frames. On a desktop this is a plain loop; in a browser
// the page owns the loop, so each frame is handed back to it and this never
// returns to its caller.
#pragma once
#include <functional>

namespace eng {

// Calls `frame` until it returns false or `frames` have run (-1: no limit).
void RunFrameLoop(std::function<bool()> frame, long frames);

}  // namespace eng
