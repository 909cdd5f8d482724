// libFuzzer target: any bytes as a scenario script, checked line by line as
// the runner would before playing. Bad input must be an error with its line,
// never a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/scenario.h"
#include "game/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (game::RegisterAllTypes(), true);
  (void)registered;
  game::ScenarioResult r = game::CheckScenario(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!r.ok && r.error.rfind("fuzz: ", 0) != 0) __builtin_trap();  // every error names the script
  return 0;
}
