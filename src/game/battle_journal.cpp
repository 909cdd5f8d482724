/*
 * Records what a battle was fed, frame by frame, as a compact journal and reads it back for an
 * exact replay. A text header holds the starting state, and after its "go" line come binary
 * records, each led by a byte with its kind and the frames since the previous record.
 * JournalPointer first snaps the pointer to a grid around the last press or release, so that moves
 * can be stored as small whole steps without loss. JournalWriter gathers records in pending_ and
 * hands them out in batches ending in a complete mark. ParseJournal repeats the writer's
 * arithmetic with its own anchor, last pointer and frame, so the two sides must change together.
 */
#include "game/battle_journal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace game {

namespace {

constexpr int kFormat = 4;
// Accepted only with the same TD_VERSION, and a gold record in such a journal counts as damage.
constexpr int kOldestFormat = 3;  // the same records but gold: read as they are
constexpr long kFramesPerBatch = 60;  // a second of play

constexpr float kGrid = 4096;           // grid units to a view's width or height
constexpr long kGridLimit = 1L << 20;   // 256 views: further off is clamped
constexpr long kLastFrame = 1L << 30;   // 200 days of play; beyond, damage
constexpr int kLargestDisplay = 16384;  // pixels a side

// The values are written into journals, so their order is part of the format. A kind has four bits
// in the leading byte, which leaves room for values up to 15.
enum Kind : int {
  kComplete, kPressed, kReleased, kBoth, kHeldMove, kMove, kBack, kFocusLost, kFocusGained, kDisplay,
  kHeldMoveOffGrid, kMoveOffGrid, kGold
};
constexpr int kKinds = kGold + 1;
constexpr int kInlineFrames = 15;  // a frame gap this large or larger follows the byte

// Distance in whole grid units, rounded to the nearest: 0.1 gives 409.6 and so 410. Non-finite
// input becomes 0, and clamping comes before rounding so that lround stays in range.
long GridUnits(float v) {
  if (!std::isfinite(v)) v = 0;
  float clamped = std::clamp(v * kGrid, -float(kGridLimit), float(kGridLimit));
  return std::lround(clamped);
}

// Exact for anything GridUnits returns: up to 2^20 units fit a float's mantissa, and dividing by a
// power of two loses nothing.
float FromGrid(long units) { return float(units) / kGrid; }

// To the bit: a replay must not turn -0 into 0.
bool SameBits(eng::Vec2 a, eng::Vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 is written as AC
// 02.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += char((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += char(v);
}

// Folds the sign into the lowest bit so that small steps either way stay short: 3 becomes 6 and -3
// becomes 5.
void PutSigned(std::string& out, long v) { PutVarint(out, v < 0 ? ~(uint64_t(v) << 1) : uint64_t(v) << 1); }

// Lowest byte first by shifting, so the file does not depend on the machine's byte order.
void PutFloat(std::string& out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  for (int i = 0; i < 4; ++i) out += char(bits >> (8 * i) & 0xff);
}

// The body's bytes, read from `pos`; every read says whether the bytes held.
struct BodyReader {
  const std::string& bytes;
  size_t pos;
  bool Byte(int& b) {
    if (pos >= bytes.size()) return false;
    b = static_cast<unsigned char>(bytes[pos++]);
    return true;
  }
  bool Varint(uint64_t& v) {
    v = 0;
    // Nine bytes at most, 63 bits in all; a number that still continues after that is refused, as
    // is one cut off by the end of the data.
    for (int shift = 0; shift < 63; shift += 7) {
      int b;
      if (!Byte(b)) return false;
      v |= uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  bool Signed(long& v) {
    uint64_t z;
    // Two clamped positions differ by at most twice kGridLimit, and folding in the sign doubles
    // that, hence the factor of 4.
    if (!Varint(z) || z > uint64_t(4 * kGridLimit)) return false;
    v = z & 1 ? -long(z >> 1) - 1 : long(z >> 1);
    return true;
  }
  bool Float(float& f) {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      int b;
      if (!Byte(b)) return false;
      bits |= uint32_t(b) << (8 * i);
    }
    std::memcpy(&f, &bits, sizeof f);
    // Infinities and NaN are refused here, so they cannot reach the pointer or the display.
    return std::isfinite(f);
  }
};

std::string Fmt(float v) {
  char buf[32];
  // Nine significant digits are enough to bring any finite float back unchanged.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string Hex(double v) {
  char buf[40];
  // Hexadecimal notation keeps every bit of the double; ReadHex takes it back with strtod.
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
bool Possible(const eng::Display& d) {
  return d.width >= 1 && d.height >= 1 && d.width <= kLargestDisplay && d.height <= kLargestDisplay && d.dpi >= 0 &&
         std::isfinite(d.dpi);
}

bool ReadDisplay(std::istringstream& in, eng::Display& d) {
  return in >> d.width >> d.height >> d.dpi >> d.safe.x >> d.safe.y >> d.safe.w >> d.safe.h && Possible(d);
}

bool ReadDisplay(BodyReader& in, eng::Display& d) {
  uint64_t w, h;
  // Checked while still 64 bits wide, since a huge value could turn into a plausible one when cut
  // down to int.
  if (!in.Varint(w) || !in.Varint(h) || w > uint64_t(kLargestDisplay) || h > uint64_t(kLargestDisplay)) return false;
  d.width = int(w);
  d.height = int(h);
  return in.Float(d.dpi) && in.Float(d.safe.x) && in.Float(d.safe.y) && in.Float(d.safe.w) && in.Float(d.safe.h) &&
         Possible(d);
}

bool ReadHex(std::istringstream& in, double& out) {
  std::string w;
  if (!(in >> w)) return false;
  char* end = nullptr;
  out = std::strtod(w.c_str(), &end);
  // The whole word must have been used up, so a number with trailing characters is refused.
  return end && *end == 0;
}

// A few bytes of what was found, fit for a message.
std::string Excerpt(const std::string& bytes) {
  // Bytes from 0x80 up become '?' whether char is signed or not: they are negative in one case and
  // above 0x7e in the other.
  std::string out = bytes.substr(0, 60);
  for (char& c : out)
    if (c < 0x20 || c > 0x7e) c = '?';
  return out;
}

}  // namespace

// Presses and releases pass unchanged and become the new anchor; other positions are snapped to
// the grid around it. With the anchor at 0.5, a pointer at 0.6 is 410 units away and comes out
// near 0.6001. The game must be given this result, and Record the same one, or the replay would
// differ from the play.
eng::PointerState JournalPointer::Take(eng::PointerState p) {
  if (p.pressed || p.released)
    anchor_ = p.view;
  else
    p.view = {anchor_.x + FromGrid(GridUnits(p.view.x - anchor_.x)), anchor_.y + FromGrid(GridUnits(p.view.y - anchor_.y))};
  return p;
}

std::string JournalVersion() { return std::to_string(kFormat) + " " + TD_VERSION; }

std::string JournalWriter::Header(const JournalStart& s) const {
  std::string h = "TDJ " + JournalVersion() + "\n";
  h += "seed " + std::to_string(s.seed) + "\nlevel " + std::to_string(s.level) + "\n";
  // The parser reads the key as one word, so it must not contain spaces.
  for (auto& [k, v] : s.keys) h += "key " + k + " " + std::to_string(v) + "\n";
  h += "display " + DisplayText(s.display) + "\n";
  h += "switches " + std::to_string(int(s.music)) + " " + std::to_string(int(s.sound)) + "\n";
  h += "mode " + std::to_string(s.mode) + "\n";
  // The clock values are written exactly, in hexadecimal. ParseHeader wants one of these two start
  // lines before "go".
  h += s.loadedByFrame ? "start step " + Hex(s.clock) + " " + std::to_string(s.frames) + " " + Hex(s.backlog) +
                             " " + Hex(s.timeScale) + "\n"
                       : std::string("start now\n");
  return h + "go\n";
}

// Sets the state that the next records are measured against, for carrying on an existing journal.
// It must equal what the parser holds after the bytes already written, or the following gaps and
// steps would decode wrongly. Presses and releases last one frame, so they are not carried over.
void JournalWriter::ContinueFrom(long frames, const eng::PointerState& p, const eng::Display& d, eng::Vec2 anchor) {
  pending_.clear();
  last_ = p;
  last_.pressed = last_.released = false;
  anchor_ = anchor;
  display_ = d;
  markedFrame_ = lastFlush_ = frames;
  pressed_ = false;
}

// Kind in the low four bits, frame gap in the high four: a kMove 2 frames on is the single byte 25
// in hexadecimal. From 15 frames up the high bits hold 15 and the full gap follows, so 20 frames
// give F5 14. Frames must not go backwards.
void JournalWriter::Mark(int kind, long frame) {
  long gap = frame - markedFrame_;
  markedFrame_ = frame;
  pending_ += char(kind | (std::min(gap, long(kInlineFrames)) << 4));
  if (gap >= kInlineFrames) PutVarint(pending_, gap);
}

// Writes only what changed, so a quiet frame costs nothing. Several records may share a frame; the
// parser gathers them into one input.
void JournalWriter::Record(long frame, const eng::PointerState& p, const eng::AppEvents& app, const eng::Display& d) {
  if (!SameDisplay(d, display_)) {
    Mark(kDisplay, frame);
    PutVarint(pending_, std::max(d.width, 0));
    PutVarint(pending_, std::max(d.height, 0));
    for (float f : {d.dpi, d.safe.x, d.safe.y, d.safe.w, d.safe.h}) PutFloat(pending_, f);
    display_ = d;
  }
  if (app.back) Mark(kBack, frame);
  if (app.focusLost) Mark(kFocusLost, frame);
  if (app.focusGained) Mark(kFocusGained, frame);
  if (p.pressed || p.released) {
    Mark(p.pressed && p.released ? kBoth : p.pressed ? kPressed : kReleased, frame);
    // Full floats here, because every later move is counted from this point.
    PutFloat(pending_, p.view.x);
    PutFloat(pending_, p.view.y);
    anchor_ = p.view;
  } else if (!SameBits(p.view, last_.view) || p.held != last_.held) {
    long x = GridUnits(p.view.x - anchor_.x), y = GridUnits(p.view.y - anchor_.y);
    // The short form is used only if the parser's sum gives back the very same bits.
    if (SameBits({anchor_.x + FromGrid(x), anchor_.y + FromGrid(y)}, p.view)) {
      Mark(p.held ? kHeldMove : kMove, frame);
      // A step from the last position, with both measured from the current anchor: moving from 410
      // to 420 units stores 10, which takes one byte.
      PutSigned(pending_, x - GridUnits(last_.view.x - anchor_.x));
      PutSigned(pending_, y - GridUnits(last_.view.y - anchor_.y));
    } else {  // not from JournalPointer: kept as it is
      Mark(p.held ? kHeldMoveOffGrid : kMoveOffGrid, frame);
      PutFloat(pending_, p.view.x);
      PutFloat(pending_, p.view.y);
    }
  }
  pressed_ |= p.pressed;
  last_ = p;
}

void JournalWriter::RecordGold(long frame, int amount) {
  Mark(kGold, frame);
  PutVarint(pending_, uint64_t(std::max(amount, 0)));
}

// Meant to follow Record for the same frame. A press is handed over at once; otherwise a batch
// waits for 60 frames, so with the last flush at 0 the first one leaves after frame 59. Until then
// the result is empty.
std::string JournalWriter::Due(long frame) {
  if (!pressed_ && frame + 1 - lastFlush_ < kFramesPerBatch) return "";
  return Rest(frame);
}

std::string JournalWriter::Rest(long frame) {
  // The mark holds the number of frames done, one more than the last frame's index. The parser
  // drops inputs at or beyond the last such mark.
  Mark(kComplete, frame + 1);
  std::string batch = std::move(pending_);
  pending_.clear();
  pressed_ = false;
  lastFlush_ = frame + 1;
  return batch;
}

namespace {

// The header's lines up to "go"; `body` is where the records start.
std::optional<std::string> ParseHeader(const std::string& text, JournalStart& start, size_t& body) {
  // The caller has already checked the first line, so reading starts at the second, and line
  // numbers in messages start at 2 to match.
  size_t pos = text.find('\n');
  pos = pos == std::string::npos ? text.size() : pos + 1;
  bool started = false;
  for (int lineNo = 2; pos < text.size(); ++lineNo) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    if (line.empty()) continue;
    std::istringstream in(line);
    std::string bad = "journal line " + std::to_string(lineNo) + " is damaged: '" + Excerpt(line) + "'";
    std::string w;
    in >> w;
    if (w == "seed") {
      if (!(in >> start.seed)) return bad;
    } else if (w == "level") {
      if (!(in >> start.level) || start.level < 1) return bad;
    } else if (w == "key") {
      std::string k;
      int v;
      if (!(in >> k >> v)) return bad;
      start.keys[k] = v;
    } else if (w == "display") {
      if (!ReadDisplay(in, start.display)) return bad;
    } else if (w == "switches") {
      int music, sound;
      if (!(in >> music >> sound) || music < 0 || music > 1 || sound < 0 || sound > 1) return bad;
      start.music = music;
      start.sound = sound;
    } else if (w == "mode") {
      if (!(in >> start.mode)) return bad;
    } else if (w == "start") {
      std::string how;
      in >> how;
      started = true;
      if (how == "step") {
        start.loadedByFrame = true;
        double scale;
        // The scale was widened from timeScale to a double for writing, so narrowing it again
        // gives the same value.
        if (!ReadHex(in, start.clock) || !(in >> start.frames) || !ReadHex(in, start.backlog) || !ReadHex(in, scale))
          return bad;
        start.timeScale = static_cast<float>(scale);
      } else if (how != "now") {
        return bad;
      }
    } else if (w == "go") {
      // The settings before it may come in any order or be left out, keeping their defaults, but a
      // start line is required.
      if (!started) return bad;
      body = pos;
      return std::nullopt;
    } else {
      return bad;
    }
  }
  return "the journal ends inside its header";
}

}  // namespace

std::optional<ParsedJournal> ParseJournal(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<ParsedJournal> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::string first = text.substr(0, text.find('\n'));
  int format = kFormat;
  if (first != "TDJ " + JournalVersion()) {
    format = kOldestFormat;
    if (first != "TDJ " + std::to_string(kOldestFormat) + " " + TD_VERSION)
      return fail("the journal was written by another version of the game ('" + Excerpt(first) + "')");
  }
  ParsedJournal j;
  size_t bodyStart = 0;
  if (auto why = ParseHeader(text, j.start, bodyStart)) return fail(*why);

  BodyReader in{text, bodyStart};
  eng::PointerState current;
  eng::Vec2 anchor;
  long frame = 0;
  while (in.pos < text.size()) {
    size_t at = in.pos;
    auto bad = [&] { return fail("the journal is damaged at byte " + std::to_string(at)); };
    int tag;
    in.Byte(tag);
    int kind = tag & 0xf;
    uint64_t gap = tag >> 4;
    // The long gap is read only when the inline one is 15. The last test compares with the room
    // left below kLastFrame, so adding the gap cannot overflow.
    if (kind >= kKinds || (kind == kGold && format < kFormat) || (gap == kInlineFrames && !in.Varint(gap)) ||
        gap > uint64_t(kLastFrame - frame))
      return bad();
    frame += long(gap);
    if (kind == kComplete) {
      j.frames = frame;
      continue;
    }
    // The first record of a frame opens an input that inherits the last pointer without its press
    // and release, so a frame with just a back key still has the right position.
    if (j.inputs.empty() || j.inputs.back().frame != frame) {
      j.inputs.push_back({frame});
      j.inputs.back().pointer = current;
      j.inputs.back().pointer.pressed = j.inputs.back().pointer.released = false;
    }
    JournalInput& now = j.inputs.back();
    if (kind == kBack) {
      now.app.back = true;
    } else if (kind == kFocusLost) {
      now.app.focusLost = true;
    } else if (kind == kFocusGained) {
      now.app.focusGained = true;
    } else if (kind == kDisplay) {
      eng::Display d;
      if (!ReadDisplay(in, d)) return bad();
      now.display = d;
    } else if (kind == kGold) {
      uint64_t amount;
      if (!in.Varint(amount) || amount > uint64_t(INT_MAX)) return bad();
      now.gold = int(amount);
    } else {
      eng::PointerState& p = now.pointer;
      if (kind == kHeldMove || kind == kMove) {
        long dx, dy;
        if (!in.Signed(dx) || !in.Signed(dy)) return bad();
        // Mirrors Record: the previous position is turned into units from the same anchor, then
        // the step is added. The sum needs its own check, as two valid numbers can still add up to
        // a point off the grid.
        long x = GridUnits(current.view.x - anchor.x) + dx, y = GridUnits(current.view.y - anchor.y) + dy;
        if (std::abs(x) > kGridLimit || std::abs(y) > kGridLimit) return bad();
        p.view = {anchor.x + FromGrid(x), anchor.y + FromGrid(y)};
      } else if (!in.Float(p.view.x) || !in.Float(p.view.y)) {
        return bad();
      }
      p.pressed = kind == kPressed || kind == kBoth;
      p.released = kind == kReleased || kind == kBoth;
      // A press and release within one frame ends with the pointer up, so kBoth does not count as
      // held.
      p.held = kind == kPressed || kind == kHeldMove || kind == kHeldMoveOffGrid;
      if (p.pressed || p.released) anchor = p.view;
      now.hasPointer = true;
      current = p;
    }
  }
  // Inputs past the last complete frame never ran.
  while (!j.inputs.empty() && j.inputs.back().frame >= j.frames) j.inputs.pop_back();
  // Runs after the unfinished inputs are dropped, so the anchor comes from the last press or
  // release that was really played. Without one it keeps its default.
  for (auto in = j.inputs.rbegin(); in != j.inputs.rend(); ++in)
    if (in->hasPointer && (in->pointer.pressed || in->pointer.released)) {
      j.anchor = in->pointer.view;
      break;
    }
  return j;
}

}  // namespace game
