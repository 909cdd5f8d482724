// Where the game's data folder is, for a game run from its build tree, an
// installed copy or a browser's file system.
#pragma once
#include <string>

namespace eng {

// The first that applies wins: `chosen` (the command line), the
// TOWERDEFENCE_ASSETS environment variable, assets/ beside the executable,
// ../share/towerdefence beside it (an installed game), and last the build's
// own source tree. An explicit choice is taken as it is, so a wrong one is
// reported by the loader instead of being passed over.
std::string LocateAssets(const std::string& chosen = "");

// The same search over given places, so it can be checked without an
// installed game. `baseDir` is the executable's folder (may be "").
std::string LocateAssetsFrom(const std::string& chosen, const std::string& fromEnv, const std::string& baseDir,
                             const std::string& compiledIn);

}  // namespace eng
