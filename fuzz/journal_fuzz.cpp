// libFuzzer target: any bytes as a battle journal after its first line (a
// replay file comes from outside; the first line only names the version,
// which would keep the fuzzer out of the rest). Bad input must be refused
// with a reason, never a crash. What is accepted is in frame order, within
// its complete frames, and written again it reads back the same, frame by
// frame, whatever positions it holds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/battle_journal.h"

namespace {

struct Frame {
  eng::PointerState pointer;
  eng::AppEvents app;
  eng::Display display;
  std::optional<int> gold;
};

// Each frame's input as a resume plays it.
std::vector<Frame> Frames(const game::ParsedJournal& j) {
  std::vector<Frame> out;
  Frame now{{}, {}, j.start.display};
  size_t next = 0;
  for (long f = 0; f < j.frames; ++f) {
    now.pointer.pressed = now.pointer.released = false;
    now.app = {};
    now.gold.reset();
    if (next < j.inputs.size() && j.inputs[next].frame == f) {
      const game::JournalInput& in = j.inputs[next++];
      if (in.hasPointer) now.pointer = in.pointer;
      now.app = in.app;
      if (in.display) now.display = *in.display;
      now.gold = in.gold;
    }
    out.push_back(now);
  }
  return out;
}

bool Same(const Frame& a, const Frame& b) {
  const eng::PointerState &p = a.pointer, &q = b.pointer;
  return p.pressed == q.pressed && p.held == q.held && p.released == q.released && std::memcmp(&p.view, &q.view, sizeof p.view) == 0 &&
         a.app.back == b.app.back && a.app.focusLost == b.app.focusLost && a.app.focusGained == b.app.focusGained &&
         a.display.width == b.display.width && a.display.height == b.display.height && a.gold == b.gold;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = "TDJ " + game::JournalVersion() + "\n";
  text.append(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto j = game::ParseJournal(text, &error);
  if (!j) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  long before = -1;
  for (const game::JournalInput& in : j->inputs) {
    if (in.frame <= before || in.frame >= j->frames) __builtin_trap();
    before = in.frame;
  }
  if (j->frames > 20000) return 0;  // a long gap: nothing more to learn, only time to spend
  std::vector<Frame> frames = Frames(*j);
  game::JournalWriter w;
  std::string again = w.Header(j->start);
  w.ContinueFrom(0, {}, j->start.display);
  for (long f = 0; f < j->frames; ++f) {
    if (frames[f].gold) w.RecordGold(f, *frames[f].gold);
    w.Record(f, frames[f].pointer, frames[f].app, frames[f].display);
    again += w.Due(f);
  }
  if (j->frames > 0) again += w.Rest(j->frames - 1);
  auto k = game::ParseJournal(again, &error);
  if (!k || k->frames != j->frames) __builtin_trap();
  std::vector<Frame> back = Frames(*k);
  for (long f = 0; f < j->frames; ++f)
    if (!Same(frames[f], back[f])) __builtin_trap();
  return 0;
}
