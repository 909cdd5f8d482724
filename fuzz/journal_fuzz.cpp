// libFuzzer target: any bytes as a battle journal after its first line (a
// replay file comes from outside; the first line only names the version,
// which would keep the fuzzer out of the rest). Bad input must be refused
// with a reason, never a crash; what is accepted is in frame order, within
// its complete frames, and its moves on the grid.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/battle_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::string text = "TDJ " + game::JournalVersion() + "\n";
  text.append(reinterpret_cast<const char*>(data), size);
  auto j = game::ParseJournal(text, &error);
  if (!j) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  long before = -1;
  for (const game::JournalInput& in : j->inputs) {
    if (in.frame <= before || in.frame >= j->frames) __builtin_trap();
    if (in.hasPointer && game::AsJournaled(in.pointer).view != in.pointer.view) __builtin_trap();
    before = in.frame;
  }
  return 0;
}
