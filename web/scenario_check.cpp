// The browser check's program: the game without a window, built to
// WebAssembly and run by node, so a scenario's JSON line can be compared with
// the native build's (scripts/build-web.sh --check).
//   towerdefence_check --assets-dir DIR --scenario FILE
#include <iostream>
#include <string>

#include "game/scenario.h"
#include "platform/backend.h"

int main(int argc, char** argv) {
  std::string assets, scenario;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--assets-dir") assets = argv[i + 1];
    else if (a == "--scenario") scenario = argv[i + 1];
  }
  if (assets.empty() || scenario.empty() || argc != 5) {
    std::cerr << "usage: towerdefence_check --assets-dir DIR --scenario FILE\n";
    return 2;
  }
  // The screen the native game's scenarios play on.
  eng::SdlOptions window;
  eng::Display shape;
  shape.width = window.width;
  shape.height = window.height;
  shape.dpi = window.dpi;
  game::ScenarioResult r = game::RunScenarioFile(scenario, assets, {}, shape);
  if (!r.ok) {
    std::cerr << r.error << "\n";
    return 1;
  }
  std::cout << r.json << std::endl;
  return 0;
}
