// What the engine asks of the system besides a window and sound: where the
// program is. SDL answers it (host_sdl.cpp, with the log and the user's data
// folder); the browser check under node, which has no SDL, has its own
// answers (web/host_node.cpp).
#pragma once
#include <string>

namespace eng {

// The folder the executable is in, "" when the system cannot tell.
std::string ProgramFolder();

}  // namespace eng
