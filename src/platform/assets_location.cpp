/*
 * Picks the game data folder by a fixed order of precedence: LocateAssets collects the inputs from
 * the running process, and LocateAssetsFrom decides from its arguments and the disk.
 */
#include "platform/assets_location.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/host.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// A folder is a game data folder when it lists the scenes.
bool HoldsAssets(const fs::path& dir) {
  std::error_code ec;
  // With an error code passed in, a path that cannot be examined counts as no match instead of
  // throwing.
  return fs::is_regular_file(dir / "scenes" / "build.json", ec);
}

}  // namespace

std::string LocateAssetsFrom(const std::string& chosen, const std::string& fromEnv, const std::string& baseDir,
                             const std::string& compiledIn) {
  if (!chosen.empty()) return chosen;
  if (!fromEnv.empty()) return fromEnv;
  if (!baseDir.empty()) {
    fs::path base(baseDir);
    // From "/opt/td/bin" this tries "/opt/td/bin/assets", then "/opt/td/share/towerdefence" once
    // normalised.
    for (fs::path candidate : {base / "assets", base / ".." / "share" / "towerdefence"})
      if (HoldsAssets(candidate)) return candidate.lexically_normal().string();
  }
  return compiledIn;
}

std::string LocateAssets(const std::string& chosen) {
  const char* env = std::getenv("TOWERDEFENCE_ASSETS");
  std::string base;
  // A variable set to "" counts as unset.
  if (chosen.empty() && !(env && *env)) base = ProgramFolder();
  return LocateAssetsFrom(chosen, env ? env : "", base, TD_ASSETS_DIR);
}

}  // namespace eng
