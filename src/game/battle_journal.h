// The input journal of the running battle: how it started (seed, level,
// the saved keys, the clock) and every input with its game frame. Kept in
// the store while the battle runs, so a battle the system killed can be
// played again to the frame it reached and go on; exported, it is a replay.
//
// Text, one record a line:
//   TDJ <format> <game version>          first line
//   seed S | level N | key NAME VALUE | display W H DPI SX SY SW SH
//   switches MUSIC SOUND | mode N        what the menus set that outlives
//                                        scenes and is not a saved key
//   start now                            loaded as the game started
//   start step CLOCK FRAMES BACKLOG SCALE  loaded by a frame (hex floats)
//   go                                   end of the header
//   F P|R|B|H|M X Y                      pointer at frame F: pressed, released,
//                                        both, moved while held, moved
//   F K|L|G                              Back key, focus lost, regained
//   F D W H DPI SX SY SW SH              the display changed
//   t F                                  F frames are complete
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
};

struct ParsedJournal {
  JournalStart start;
  std::vector<JournalInput> inputs;  // in frame order, at most one per frame
  long frames = 0;                   // complete frames
};

// What this build writes; a journal of another is refused.
std::string JournalVersion();

// Parses a journal; nullopt with `error` set when it is not one of ours.
std::optional<ParsedJournal> ParseJournal(const std::string& text, std::string* error);

// Writes a battle's journal as it runs: the header at once, then input
// lines in batches.
class JournalWriter {
 public:
  std::string Header(const JournalStart& s) const;
  // The input of frame `frame` (before it runs); only changes are kept.
  void Record(long frame, const eng::PointerState& p, const eng::AppEvents& app, const eng::Display& d);
  // After frame `frame` ran: the batch to store now ("" = keep gathering).
  // A batch goes out at every press and at least once a second.
  std::string Due(long frame);
  // After frame `frame` ran, the last of the battle: what is left.
  std::string Rest(long frame);
  // Continue after `frames` frames whose last input state was this.
  void ContinueFrom(long frames, const eng::PointerState& p, const eng::Display& d);

 private:
  std::string pending_;
  eng::PointerState last_;
  eng::Display display_;
  long lastFlush_ = 0;
  bool pressed_ = false;
};

}  // namespace game
