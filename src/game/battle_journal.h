// The input journal of the running battle: how it started (seed, level,
// the saved keys, the clock) and every input with its game frame. Kept in
// the store while the battle runs, so a battle the system killed can be
// played again to the frame it reached and go on; exported, it is a replay.
//
// A text header, one record a line:
//   TDJ <format> <game version>          first line
//   seed S | level N | key NAME VALUE | display W H DPI SX SY SW SH
//   switches MUSIC SOUND | mode N        what the menus set that outlives
//                                        scenes and is not a saved key
//   start now                            loaded as the game started
//   start step CLOCK FRAMES BACKLOG SCALE  loaded by a frame (hex floats)
//   go                                   end of the header
// then binary records, because a pointer may move every frame. Each starts
// with a byte: its kind in the low four bits, in the high four how many
// frames after the record before it (0-14; 15: a varint of them follows).
//   pointer pressed, released, both  + x, y as little-endian 32-bit floats
//   pointer moved while held, moved   + the change in JournalPointer's grid
//                                       units from the position before, x
//                                       then y, zigzag varints
//   the same, off that grid           + x, y as 32-bit floats
//   Back key, focus lost, focus regained
//   display changed   + width, height varints, then dpi and the safe area
//                       (x y w h) as little-endian 32-bit floats
//   gold set          + the amount, a varint (a scenario's "gold"; not in
//                       format 3 journals, which still load)
//   complete          its frame is the count of frames complete
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/screen.h"

namespace game {

struct JournalStart {
  uint64_t seed = 0;
  int level = 1;
  std::map<std::string, int> keys;
  eng::Display display;
  bool music = true, sound = true;  // the switches
  int mode = 0;                     // the main menu's mode label
  bool loadedByFrame = false;  // "start step": the clock values below apply
  double clock = 0;
  long frames = 0;
  double backlog = 0;
  float timeScale = 1;
};

struct JournalInput {
  long frame = 0;
  bool hasPointer = false;
  eng::PointerState pointer;  // the whole state from this frame on
  eng::AppEvents app;
  std::optional<eng::Display> display;
  std::optional<int> gold;  // the battle's gold, set before the frame runs
};

struct ParsedJournal {
  JournalStart start;
  std::vector<JournalInput> inputs;  // in frame order, at most one per frame
  long frames = 0;                   // complete frames
  eng::Vec2 anchor;                  // of the pointer's grid after them
};

// What this build writes; a journal of another is refused.
std::string JournalVersion();

// Parses a journal; nullopt with `error` set when it is not one of ours.
std::optional<ParsedJournal> ParseJournal(const std::string& text, std::string* error);

// The pointer as the game takes it: a press or release where it was, a move
// rounded to 1/4096 of the view (under a pixel on any phone) from where the
// last of them was, so a move along one axis stays on it. The journal then
// keeps a move in a byte or two a coordinate.
class JournalPointer {
 public:
  eng::PointerState Take(eng::PointerState p);
  void From(eng::Vec2 anchor) { anchor_ = anchor; }

 private:
  eng::Vec2 anchor_;
};

// Writes a battle's journal as it runs: the header at once, then input
// lines in batches.
class JournalWriter {
 public:
  std::string Header(const JournalStart& s) const;
  // The input of frame `frame` (before it runs), best as JournalPointer gives
  // it; only changes are kept.
  void Record(long frame, const eng::PointerState& p, const eng::AppEvents& app, const eng::Display& d);
  // Gold set from outside the game's rules (a scenario) before frame `frame`.
  void RecordGold(long frame, int amount);
  // After frame `frame` ran: the batch to store now ("" = keep gathering).
  // A batch goes out at every press and at least once a second.
  std::string Due(long frame);
  // After frame `frame` ran, the last of the battle: what is left.
  std::string Rest(long frame);
  // Continue after `frames` frames whose last input state was this.
  void ContinueFrom(long frames, const eng::PointerState& p, const eng::Display& d, eng::Vec2 anchor = {});

 private:
  void Mark(int kind, long frame);

  std::string pending_;
  eng::PointerState last_;
  eng::Vec2 anchor_;      // of the pointer's grid
  eng::Display display_;
  long markedFrame_ = 0;  // of the last record
  long lastFlush_ = 0;
  bool pressed_ = false;
};

}  // namespace game
