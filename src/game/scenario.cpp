/*
 * Plays a text script of commands against a headless game and sums up the result as JSON, or names
 * the line that failed. Drive splits the script into words and hands each line to a Runner: setup
 * commands gather options, the first other command makes Begin build the session, and from there
 * Act turns commands into game frames. Checking a script takes the same path with play off, so the
 * lines are parsed alike but no session exists. Pointer state carries over between commands in
 * held_, and a tap with no target is counted, not an error.
 */
#include "game/scenario.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

#include "game/battle_status.h"
#include "game/session.h"
#include "game/template_paths.h"
#include "platform/assets_location.h"
#include "platform/log.h"

namespace game {

namespace {

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// '#' starts a comment, except "#K" (an index of tap-on).
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) {
    // The size test matters because a lone "#" would pass all_of on an empty range. "#2" is kept
    // as a word, while "#" or "#2nd" drops the rest of the line.
    bool index = w.size() > 1 && w[0] == '#' &&
                 std::all_of(w.begin() + 1, w.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (w[0] == '#' && !index) break;
    out.push_back(w);
  }
  return out;
}

// stod stops at the first character it cannot use, so "12abc" is caught by comparing used with the
// length; it also accepts "inf" and "nan", which the finite test rejects. Its own exceptions end
// as a ScriptError too.
double Number(const std::string& w, const char* what) {
  try {
    size_t used = 0;
    double v = std::stod(w, &used);
    if (used != w.size() || !std::isfinite(v)) throw std::invalid_argument(w);
    return v;
  } catch (const std::exception&) {
    throw ScriptError(std::string("expected a number for ") + what + ", found '" + w + "'");
  }
}

// Limits that keep every number a script gives inside what the game can
// take: an int, a float world point, a battle's length.
constexpr double kMaxSeconds = 3600;
constexpr double kMaxCoordinate = 1e4;
constexpr double kMaxSeed = 9007199254740992.0;  // 2^53: every integer below is exact
constexpr double kMaxIndex = 1e6;
constexpr size_t kMaxScriptBytes = 1 << 20;

// Goes through a double, so "1e3" is taken as 1000. The range is checked before the cast, because
// casting a double that long cannot hold is undefined.
long Integer(const std::string& w, const char* what, double lo, double hi) {
  double v = Number(w, what);
  if (v != std::floor(v)) throw ScriptError(std::string("expected an integer for ") + what + ", found '" + w + "'");
  if (v < lo || v > hi)
    throw ScriptError(std::string(what) + " must be from " + std::to_string(static_cast<long long>(lo)) + " to " +
                      std::to_string(static_cast<long long>(hi)) + ", found '" + w + "'");
  return static_cast<long>(v);
}

double Bounded(const std::string& w, const char* what, double lo, double hi) {
  double v = Number(w, what);
  if (v < lo || v > hi)
    throw ScriptError(std::string(what) + " must be from " + std::to_string(static_cast<long long>(lo)) + " to " +
                      std::to_string(static_cast<long long>(hi)) + ", found '" + w + "'");
  return v;
}

void Arity(const std::vector<std::string>& w, size_t minN, size_t maxN) {
  if (w.size() - 1 < minN || w.size() - 1 > maxN)
    throw ScriptError("'" + w[0] + "' takes " + (minN == maxN ? std::to_string(minN) : std::to_string(minN) + " to " + std::to_string(maxN)) + " arguments");
}

// Control characters are dropped, since JSON does not allow them bare. The unsigned cast keeps
// bytes from 0x80 up from comparing as negative and going the same way.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out;
}

// {"name":count,...}
template <class Map>
std::string Counts(const Map& m) {
  std::string out = "{";
  for (auto& [k, v] : m) out += (out.size() > 1 ? ",\"" : "\"") + Escape(k) + "\":" + std::to_string(v);
  return out + "}";
}

}  // namespace

eng::Vec2 ViewPointOfWorld(eng::World& world, eng::Vec2 p) {
  eng::Camera* cam = world.mainCamera();
  return cam ? cam->WorldToView(p) : p;
}

// Screen-space widgets as placed on their canvas; everything else through
// the camera.
eng::Vec2 ViewPointOf(eng::World& world, eng::GameObject* o) {
  if (auto* wdg = o->GetComponent<eng::Widget>()) {
    eng::Canvas* cv = wdg->canvas();
    if (cv && cv->screenSpace) {
      eng::ScreenFrame f = world.screen();
      return f.PixelToView(eng::PlaceWidget(*wdg, *cv, eng::CanvasScale(*cv, f), f).centre);
    }
  }
  return ViewPointOfWorld(world, o->position().xy());
}

namespace {

// Call Setup as often as needed, then Begin once, then Act; Summary and AtEnd read the session, so
// they need a runner that plays. session_ stays null when play_ is false, which is why code that
// touches it sits behind that flag. It is declared after backend_ so that it is destroyed first.
class Runner {
 public:
  // A runner that does not `play` only checks each line.
  Runner(std::string assetsDir, bool play, const eng::Display& display, const ScenarioStore& store)
      : play_(play), resume_(store.resume), replay_(store.replay), probe_(eng::LocateAssets(assetsDir)) {
    backend_.SetDisplay(display);
    opts_.assetsDir = std::move(assetsDir);
    opts_.memoryStore = store.dataDir.empty();
    opts_.dataDir = store.dataDir;
  }

  // Checks run at the line itself, in a dry check as well, so a bad level or store file is
  // reported where it is named.
  void Setup(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    if (cmd == "seed") {
      Arity(w, 1, 1);
      opts_.seed = static_cast<uint64_t>(Integer(w[1], "the seed", 0, kMaxSeed));
    } else if (cmd == "store") {
      Arity(w, 1, 1);
      if (w[1] == "fresh") {
        // Begin looks at storeFile_ alone to decide whether to use the copied values, so clearing
        // it undoes an earlier store line.
        storeFile_.clear();
      } else {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(w[1], ec)) throw ScriptError("no store file '" + w[1] + "'");
        storeFile_ = w[1];
        storeValues_ = CopyOfStore(storeFile_);
      }
    } else if (cmd == "set-key") {
      Arity(w, 2, 2);
      keys_.push_back({w[1], static_cast<int>(Integer(w[2], "the value", INT_MIN, INT_MAX))});
    } else if (cmd == "level") {
      Arity(w, 1, 1);
      if (Number(w[1], "the level") < 1) throw ScriptError("levels count from 1");
      opts_.level = static_cast<int>(Integer(w[1], "the level", 1, INT_MAX));
      if (!probe_.TemplateExists(paths::Level(opts_.level)))
        throw ScriptError("there is no level " + w[1] + " (no assets/templates/" + paths::Level(opts_.level) + ".json)");
      // A level cancels a scene chosen on an earlier line, but a scene line after it leaves the
      // level set.
      opts_.scene = -1;
    } else if (cmd == "scene") {
      Arity(w, 1, 1);
      opts_.scene = static_cast<int>(Integer(w[1], "the scene", 0, INT_MAX));
      if (opts_.scene >= probe_.sceneCount()) throw ScriptError("there is no scene " + w[1]);
    } else {
      throw ScriptError("unknown command '" + cmd + "'");
    }
  }

  // Keep in step with Setup: Drive sends it just the commands named here, so a new branch there is
  // unreachable until it is listed.
  static bool IsSetup(const std::string& cmd) {
    return cmd == "seed" || cmd == "store" || cmd == "set-key" || cmd == "level" || cmd == "scene";
  }

  // The store is swapped before the keys are written, or they would land in the one being
  // replaced; the keys therefore override values from the store file, and a later set-key of the
  // same name wins. The unfinished battle is looked up after both.
  void Begin() {
    if (!play_) return;
    session_ = std::make_unique<Session>(opts_, backend_);
    if (!storeFile_.empty()) {
      auto mem = std::make_unique<eng::MemoryStore>();
      for (auto& [k, v] : storeValues_) mem->SetInt(k, v);
      session_->UseStore(std::move(mem));
    }
    for (auto& [k, v] : keys_) session_->store().SetInt(k, v);
    std::string error, dropped;
    std::optional<ParsedJournal> unfinished;
    if (resume_) unfinished = session_->UnfinishedBattle(&dropped);
    if (!replay_.empty()) {
      std::ifstream in(replay_, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      unfinished = ParseJournal(text.str(), &error);
      if (!in || !unfinished) throw ScriptError("replay '" + replay_ + "': " + error);
    }
    if (!dropped.empty()) eng::Log("%s", dropped.c_str());
    if (unfinished ? session_->Resume(*unfinished, &error) : session_->Start(&error)) return;
    throw ScriptError(error);
  }

  // A scenario never changes the file it starts from: it reads a copy, in a
  // folder of its own that goes with everything the store put beside it.
  static std::map<std::string, int> CopyOfStore(const std::string& file) {
    namespace fs = std::filesystem;
    // The process id keeps scenarios running side by side in separate processes out of each
    // other's folder; what an earlier process with the same id left is removed first.
    fs::path dir = fs::temp_directory_path() / ("scenario-store-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::string report;
    std::map<std::string, int> values;
    fs::copy_file(file, dir / "progress.db", ec);
    if (!ec) values = eng::OpenSqliteStore((dir / "progress.db").string(), &report)->All();
    // Removed before the errors below are raised, so a failed copy or a bad file does not leave
    // the folder behind.
    fs::remove_all(dir);
    if (ec) throw ScriptError("store file '" + file + "' cannot be read: " + ec.message());
    if (!report.empty()) throw ScriptError("store file '" + file + "' is not a usable saved progress file");
    return values;
  }

  void Act(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    if (IsSetup(cmd)) throw ScriptError("'" + cmd + "' must come before the first action");
    if (cmd == "wait") {
      Arity(w, 1, 1);
      if (Number(w[1], "the seconds") < 0) throw ScriptError("cannot wait a negative time");
      double seconds = Bounded(w[1], "the seconds", 0, kMaxSeconds);
      if (play_) Wait(seconds);
    } else if (cmd == "tap" || cmd == "press" || cmd == "drag" || cmd == "release") {
      Arity(w, 2, 2);
      eng::Vec2 p{static_cast<float>(Bounded(w[1], "x", -kMaxCoordinate, kMaxCoordinate)),
                  static_cast<float>(Bounded(w[2], "y", -kMaxCoordinate, kMaxCoordinate))};
      if (play_) Pointer(cmd, ViewOfWorld(p));
    } else if (cmd == "tap-on") {
      Arity(w, 1, 3);
      TapOn(w);
    } else if (cmd == "tap-button") {
      Arity(w, 1, 2);
      TapButton(w);
    } else if (cmd == "back" || cmd == "lose-focus" || cmd == "regain-focus") {
      Arity(w, 0, 0);
      if (!play_) return;
      backend_.QueueAppEvents({.back = cmd == "back", .focusLost = cmd == "lose-focus",
                               .focusGained = cmd == "regain-focus"});
      Frame(held_);
    } else if (cmd == "gold") {
      Arity(w, 1, 1);
      if (Number(w[1], "the gold") < 0) throw ScriptError("gold cannot be negative");
      long amount = Integer(w[1], "the gold", 0, INT_MAX);
      if (play_) session_->SetGold(static_cast<int>(amount));  // top tower levels need more than a level pays
    } else if (cmd == "run-until") {
      Arity(w, 2, 2);
      const std::string& what = w[1];
      if (what != "won" && what != "lost" && what != "ended") throw ScriptError("run-until takes won, lost or ended");
      double limit = Bounded(w[2], "the limit", 0, kMaxSeconds);
      if (play_) RunUntil(what, limit);
    } else if (cmd == "run-frames") {
      Arity(w, 1, 1);
      double n = Bounded(w[1], "the frames", 0, kMaxSeconds * 60);
      if (n != std::floor(n)) throw ScriptError("run-frames takes a whole number of frames");
      for (long i = 0; play_ && i < static_cast<long>(n); ++i) Frame(held_);
    } else {
      throw ScriptError("unknown command '" + cmd + "'");
    }
  }

  // Also fills outcome_, so outcome() is empty until this has run. The hash is written in hex and
  // the stream set back to decimal.
  std::string Summary() {
    eng::World& world = session_->world();
    BattleStatus st = ReadBattleStatus(world);
    outcome_ = st.outcome;
    std::ostringstream o;
    o << std::fixed << std::setprecision(2);
    o << "{\"outcome\":\"" << st.outcome << "\",\"time\":" << world.time().time << ",\"frames\":" << world.time().frameCount
      << ",\"scene\":" << st.scene << ",\"level\":" << st.level << ",\"money\":" << st.money << ",\"life\":" << st.life
      << ",\"wave\":" << st.wave << ",\"maxWave\":" << st.maxWave << ",\"enemies\":" << st.enemies
      << ",\"kills\":" << st.kills << ",\"towers\":" << Counts(st.towers) << ",\"units\":" << Counts(st.units)
      << ",\"skipped\":" << skipped_ << ",\"keys\":" << Counts(session_->store().All()) << ",\"hash\":\"" << std::hex << world.StateHash() << std::dec << "\"}";
    return o.str();
  }
  const std::string& outcome() const { return outcome_; }
  void AtEnd(const ScenarioEnd& fn) { fn(session_->world(), session_->assets()); }

 private:
  static constexpr float kFrame = 1.f / 60.f;

  // Commands advance the game through here. The pointer must be queued before the session runs,
  // and the two tests turn failures the session records without throwing into script errors at the
  // current line.
  void Frame(const eng::PointerState& p = {}) {
    backend_.QueuePointer(p);
    session_->Frame();
    if (!session_->dataError().empty()) throw ScriptError("broken game data: " + session_->dataError());
    if (!session_->refusedScene().empty()) throw ScriptError("scene refused: " + session_->refusedScene());
  }

  void Wait(double seconds) {
    eng::World& world = session_->world();
    // The small margin absorbs rounding in the summed frame times, which could otherwise cost one
    // extra frame. "wait 0" runs none.
    double target = world.time().time + seconds - 1e-6;
    // Frozen time (a pause, a lost battle) still ends the wait after as
    // many frames as the wait would take at full speed.
    long maxFrames = static_cast<long>(std::ceil(seconds / kFrame)) + 1;
    // For "wait 1" maxFrames is 60 + 1 = 61: a clock frozen throughout ends the wait after 61
    // frames, and a slowed one after at most 244, enough for about quarter speed.
    for (long i = 0; i < maxFrames * 4 && world.time().time < target; ++i) {
      if (world.time().timeScale <= 0 && i >= maxFrames) break;
      Frame(held_);
    }
  }

  // The outcome is tested before each frame, so a battle already decided costs none. Running out
  // of time is not an error: the method just returns, and the summary shows whatever outcome
  // stands.
  void RunUntil(const std::string& what, double limit) {
    eng::World& world = session_->world();
    double end = world.time().time + limit;
    long frames = 0, maxFrames = static_cast<long>(std::ceil(limit / kFrame)) + 1;
    while (world.time().time < end) {
      std::string_view o = BattleOutcome();
      if (o == what || (what == "ended" && o != "running")) return;
      Frame(held_);
      // Counts just the frozen frames, because the clock that the loop tests does not move during
      // them.
      if (world.time().timeScale <= 0 && ++frames > maxFrames) return;
    }
  }

  eng::Vec2 ViewOfWorld(eng::Vec2 p) { return ViewPointOfWorld(session_->world(), p); }

  // Leaves held_ as the state that later frames repeat, so pressed and released each last a single
  // frame. A tap is two frames, down then up; a drag counts as held even if no press came before
  // it.
  void Pointer(const std::string& cmd, eng::Vec2 view) {
    eng::PointerState p;
    p.view = view;
    if (cmd == "tap") {
      p.pressed = p.held = true;
      Frame(p);
      p.pressed = p.held = false;
      p.released = true;
      Frame(p);
      // A tap also ends an earlier press; keeping the view stops the pointer from jumping to its
      // default position.
      held_ = {};
      held_.view = view;
    } else if (cmd == "press") {
      p.pressed = p.held = true;
      Frame(p);
      held_ = p;
      held_.pressed = false;
    } else if (cmd == "drag") {
      p.held = true;
      held_ = p;
      Frame(p);
    } else {
      p.released = true;
      Frame(p);
      held_ = {};
      held_.view = view;
    }
  }

  // An object name and #K may follow the behaviour in either order, and K counts from 0, so
  // "tap-on Hero #1" picks the second match.
  void TapOn(const std::vector<std::string>& w) {
    std::string behaviour = w[1], name;
    long index = 0;
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i][0] == '#')
        index = Integer(w[i].substr(1), "the index", 0, kMaxIndex);
      else
        name = w[i];
    }
    if (!play_) return;
    eng::GameObject* found = nullptr;
    long seen = 0;
    session_->world().ForEachActive([&](eng::GameObject* o) {
      if (found || (!name.empty() && o->name != name)) return;
      for (auto& c : o->components())
        if (c->type().name == behaviour && c->isActiveAndEnabled()) {
          // Returning after the first match counts an object once, even when it carries the
          // behaviour twice.
          if (seen++ == index) found = o;
          return;
        }
    });
    if (!found) {
      ++skipped_;
      return;
    }
    Pointer("tap", ViewPointOf(session_->world(), found));
  }

  // The K-th active, enabled button (in scene order) with that handler.
  void TapButton(const std::vector<std::string>& w) {
    long index = 0;
    if (w.size() > 2) {
      if (w[2][0] != '#') throw ScriptError("tap-button takes a handler and an optional #K");
      index = Integer(w[2].substr(1), "the index", 0, kMaxIndex);
    }
    if (!play_) return;
    eng::GameObject* found = nullptr;
    long seen = 0;
    session_->world().ForEachActive([&](eng::GameObject* o) {
      if (found) return;
      auto* b = o->GetComponent<eng::Button>();
      // seen++ stands last so that buttons failing an earlier test do not use up an index.
      if (b && b->handler == w[1] && b->isActiveAndEnabled() && b->interactable && seen++ == index) found = o;
    });
    if (!found) {
      ++skipped_;
      return;
    }
    Pointer("tap", ViewPointOf(session_->world(), found));
  }

  bool play_;
  bool resume_;
  std::string replay_;
  eng::Assets probe_;  // for checks at the line that names a level or scene
  SessionOptions opts_;
  eng::HeadlessBackend backend_;
  std::unique_ptr<Session> session_;
  std::string storeFile_;
  std::map<std::string, int> storeValues_;
  std::vector<std::pair<std::string, int>> keys_;
  // What the pointer does between commands; wait, run-until, run-frames and the app events repeat
  // it each frame.
  eng::PointerState held_;
  int skipped_ = 0;
  std::string outcome_;
};

}  // namespace

namespace {

ScenarioResult Drive(const std::string& text, const std::string& scriptName, const std::string& assetsDir,
                     const ScenarioEnd& atEnd, bool play, const eng::Display& display = {},
                     const ScenarioStore& store = {}) {
  ScenarioResult result;
  Runner runner(assetsDir, play, display, store);
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool begun = false;
  try {
    while (std::getline(in, line)) {
      ++lineNo;
      auto w = Words(line);
      if (w.empty()) continue;
      // After the first action a setup command goes to Act, which refuses it, since the session
      // has been built from the options.
      if (!begun && Runner::IsSetup(w[0])) {
        runner.Setup(w);
        continue;
      }
      if (!begun) {
        runner.Begin();
        begun = true;
      }
      runner.Act(w);
    }
    if (!begun) {
      // A script with setup lines alone, or none, still starts the game; no line is to blame then,
      // and zero leaves the number out of a ScriptError.
      lineNo = 0;
      runner.Begin();
    }
    result.ok = true;
    if (!play) return result;
    result.json = runner.Summary();
    result.outcome = runner.outcome();
    if (atEnd) runner.AtEnd(atEnd);
  } catch (const ScriptError& e) {
    result.ok = false;
    result.error = scriptName + ": " + (lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : "") + e.what();
  } catch (const eng::LoadError& e) {
    result.ok = false;
    result.error = scriptName + ": line " + std::to_string(lineNo) + ": " + e.what();
  }
  return result;
}

}  // namespace

ScenarioResult RunScenario(const std::string& text, const std::string& scriptName, const std::string& assetsDir,
                           const ScenarioEnd& atEnd, const eng::Display& display, const ScenarioStore& store) {
  return Drive(text, scriptName, assetsDir, atEnd, true, display, store);
}

// Starts no game, so a tap-on or tap-button whose target does not exist passes the check.
ScenarioResult CheckScenario(const std::string& text, const std::string& scriptName, const std::string& assetsDir) {
  return Drive(text, scriptName, assetsDir, {}, false);
}

ScenarioResult RunScenarioFile(const std::string& file, const std::string& assetsDir, const ScenarioEnd& atEnd,
                               const eng::Display& display, const ScenarioStore& store) {
  ScenarioResult r;
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    r.error = file + ": is a folder, not a script";
    return r;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.error = file + ": cannot be read";
    return r;
  }
  // One byte over the limit is asked for, so a longer file shows itself without being read whole:
  // 1048576 bytes pass, 1048577 do not. A shorter file fails the read, so gcount gives the real
  // length.
  std::string text(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) {
    r.error = file + ": longer than " + std::to_string(kMaxScriptBytes) + " bytes; not a script";
    return r;
  }
  return RunScenario(text, file, assetsDir, atEnd, display, store);
}

}  // namespace game
