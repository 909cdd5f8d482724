#include "game/battle_journal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace game {

namespace {

constexpr int kFormat = 2;
constexpr long kFramesPerBatch = 60;  // a second of play

std::string Fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string Hex(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string DisplayText(const eng::Display& d) {
  return std::to_string(d.width) + " " + std::to_string(d.height) + " " + Fmt(d.dpi) + " " + Fmt(d.safe.x) + " " +
         Fmt(d.safe.y) + " " + Fmt(d.safe.w) + " " + Fmt(d.safe.h);
}

bool SameDisplay(const eng::Display& a, const eng::Display& b) {
  return a.width == b.width && a.height == b.height && a.dpi == b.dpi && a.safe.x == b.safe.x &&
         a.safe.y == b.safe.y && a.safe.w == b.safe.w && a.safe.h == b.safe.h;
}

// A screen the game could have been drawn on: a replay file is outside input.
bool ReadDisplay(std::istringstream& in, eng::Display& d) {
  constexpr int kLargest = 16384;
  return in >> d.width >> d.height >> d.dpi >> d.safe.x >> d.safe.y >> d.safe.w >> d.safe.h && d.width >= 1 &&
         d.height >= 1 && d.width <= kLargest && d.height <= kLargest && d.dpi >= 0 && std::isfinite(d.dpi);
}

bool ReadHex(std::istringstream& in, double& out) {
  std::string w;
  if (!(in >> w)) return false;
  char* end = nullptr;
  out = std::strtod(w.c_str(), &end);
  return end && *end == 0;
}

}  // namespace

std::string JournalVersion() { return std::to_string(kFormat) + " " + TD_VERSION; }

std::string JournalWriter::Header(const JournalStart& s) const {
  std::string h = "TDJ " + JournalVersion() + "\n";
  h += "seed " + std::to_string(s.seed) + "\nlevel " + std::to_string(s.level) + "\n";
  for (auto& [k, v] : s.keys) h += "key " + k + " " + std::to_string(v) + "\n";
  h += "display " + DisplayText(s.display) + "\n";
  h += "switches " + std::to_string(int(s.music)) + " " + std::to_string(int(s.sound)) + "\n";
  h += "mode " + std::to_string(s.mode) + "\n";
  h += s.loadedByFrame ? "start step " + Hex(s.clock) + " " + std::to_string(s.frames) + " " + Hex(s.backlog) +
                             " " + Hex(s.timeScale) + "\n"
                       : std::string("start now\n");
  return h + "go\n";
}

void JournalWriter::ContinueFrom(long frames, const eng::PointerState& p, const eng::Display& d) {
  pending_.clear();
  last_ = p;
  last_.pressed = last_.released = false;
  display_ = d;
  lastFlush_ = frames;
  pressed_ = false;
}

void JournalWriter::Record(long frame, const eng::PointerState& p, const eng::AppEvents& app, const eng::Display& d) {
  std::string f = std::to_string(frame);
  if (!SameDisplay(d, display_)) {
    pending_ += f + " D " + DisplayText(d) + "\n";
    display_ = d;
  }
  if (app.back) pending_ += f + " K\n";
  if (app.focusLost) pending_ += f + " L\n";
  if (app.focusGained) pending_ += f + " G\n";
  bool moved = p.view.x != last_.view.x || p.view.y != last_.view.y;
  char kind = p.pressed && p.released ? 'B'
              : p.pressed             ? 'P'
              : p.released            ? 'R'
              : p.held != last_.held  ? (p.held ? 'H' : 'M')
              : moved                 ? (p.held ? 'H' : 'M')
                                      : 0;
  if (kind) pending_ += f + " " + kind + " " + Fmt(p.view.x) + " " + Fmt(p.view.y) + "\n";
  pressed_ |= p.pressed;
  last_ = p;
}

std::string JournalWriter::Due(long frame) {
  if (!pressed_ && frame + 1 - lastFlush_ < kFramesPerBatch) return "";
  return Rest(frame);
}

std::string JournalWriter::Rest(long frame) {
  std::string batch = pending_ + "t " + std::to_string(frame + 1) + "\n";
  pending_.clear();
  pressed_ = false;
  lastFlush_ = frame + 1;
  return batch;
}

std::optional<ParsedJournal> ParseJournal(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ParsedJournal> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != "TDJ " + JournalVersion())
    return fail("the journal was written by another version of the game ('" + line.substr(0, 60) + "')");
  ParsedJournal j;
  bool header = true, started = false;
  eng::PointerState current;
  int lineNo = 1;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (line.empty()) continue;
    std::istringstream in(line);
    auto bad = [&] { return fail("journal line " + std::to_string(lineNo) + " is damaged: '" + line + "'"); };
    if (header) {
      std::string w;
      in >> w;
      if (w == "seed") {
        if (!(in >> j.start.seed)) return bad();
      } else if (w == "level") {
        if (!(in >> j.start.level) || j.start.level < 1) return bad();
      } else if (w == "key") {
        std::string k;
        int v;
        if (!(in >> k >> v)) return bad();
        j.start.keys[k] = v;
      } else if (w == "display") {
        if (!ReadDisplay(in, j.start.display)) return bad();
      } else if (w == "switches") {
        int music, sound;
        if (!(in >> music >> sound) || music < 0 || music > 1 || sound < 0 || sound > 1) return bad();
        j.start.music = music;
        j.start.sound = sound;
      } else if (w == "mode") {
        if (!(in >> j.start.mode)) return bad();
      } else if (w == "start") {
        std::string how;
        in >> how;
        started = true;
        if (how == "step") {
          j.start.loadedByFrame = true;
          double scale;
          if (!ReadHex(in, j.start.clock) || !(in >> j.start.frames) || !ReadHex(in, j.start.backlog) ||
              !ReadHex(in, scale))
            return bad();
          j.start.timeScale = static_cast<float>(scale);
        } else if (how != "now") {
          return bad();
        }
      } else if (w == "go") {
        if (!started) return bad();
        header = false;
      } else {
        return bad();
      }
      continue;
    }
    std::string first;
    in >> first;
    if (first == "t") {
      long f;
      if (!(in >> f) || f < j.frames) return bad();
      j.frames = f;
      continue;
    }
    char* end = nullptr;
    long frame = std::strtol(first.c_str(), &end, 10);
    if (!end || *end || frame < 0) return bad();
    if (j.inputs.empty() || j.inputs.back().frame != frame) {
      if (!j.inputs.empty() && j.inputs.back().frame > frame) return bad();
      j.inputs.push_back({frame});
      j.inputs.back().pointer = current;
      j.inputs.back().pointer.pressed = j.inputs.back().pointer.released = false;
    }
    JournalInput& at = j.inputs.back();
    std::string kind;
    in >> kind;
    if (kind == "K") {
      at.app.back = true;
    } else if (kind == "L") {
      at.app.focusLost = true;
    } else if (kind == "G") {
      at.app.focusGained = true;
    } else if (kind == "D") {
      eng::Display d;
      if (!ReadDisplay(in, d)) return bad();
      at.display = d;
    } else if (kind.size() == 1 && std::string("PRBHM").find(kind[0]) != std::string::npos) {
      eng::PointerState& p = at.pointer;
      if (!(in >> p.view.x >> p.view.y)) return bad();
      char k = kind[0];
      p.pressed = k == 'P' || k == 'B';
      p.released = k == 'R' || k == 'B';
      p.held = k == 'P' || k == 'H';
      at.hasPointer = true;
      current = p;
    } else {
      return bad();
    }
  }
  if (header) return fail("the journal ends inside its header");
  // Inputs past the last complete frame never ran.
  while (!j.inputs.empty() && j.inputs.back().frame >= j.frames) j.inputs.pop_back();
  return j;
}

}  // namespace game
