#include "game/scenario.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

#include "battle/manager.h"
#include "game/battle_status.h"
#include "game/session.h"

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
    bool index = w.size() > 1 && w[0] == '#' &&
                 std::all_of(w.begin() + 1, w.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (w[0] == '#' && !index) break;
    out.push_back(w);
  }
  return out;
}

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

long Integer(const std::string& w, const char* what) {
  double v = Number(w, what);
  if (v != std::floor(v)) throw ScriptError(std::string("expected an integer for ") + what + ", found '" + w + "'");
  return static_cast<long>(v);
}

void Arity(const std::vector<std::string>& w, size_t minN, size_t maxN) {
  if (w.size() - 1 < minN || w.size() - 1 > maxN)
    throw ScriptError("'" + w[0] + "' takes " + (minN == maxN ? std::to_string(minN) : std::to_string(minN) + " to " + std::to_string(maxN)) + " arguments");
}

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

class Runner {
 public:
  explicit Runner(std::string assetsDir) { opts_.assetsDir = std::move(assetsDir); opts_.memoryStore = true; }

  void Setup(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    if (cmd == "seed") {
      Arity(w, 1, 1);
      opts_.seed = static_cast<uint64_t>(Integer(w[1], "the seed"));
    } else if (cmd == "store") {
      Arity(w, 1, 1);
      if (w[1] == "fresh") {
        storeFile_.clear();
      } else {
        if (!std::filesystem::is_regular_file(w[1])) throw ScriptError("no store file '" + w[1] + "'");
        storeFile_ = w[1];
      }
    } else if (cmd == "set-key") {
      Arity(w, 2, 2);
      keys_.push_back({w[1], static_cast<int>(Integer(w[2], "the value"))});
    } else if (cmd == "level") {
      Arity(w, 1, 1);
      opts_.level = static_cast<int>(Integer(w[1], "the level"));
      if (opts_.level < 1) throw ScriptError("levels count from 1");
      opts_.scene = -1;
    } else if (cmd == "scene") {
      Arity(w, 1, 1);
      opts_.scene = static_cast<int>(Integer(w[1], "the scene"));
    } else {
      throw ScriptError("unknown command '" + cmd + "'");
    }
  }

  static bool IsSetup(const std::string& cmd) {
    return cmd == "seed" || cmd == "store" || cmd == "set-key" || cmd == "level" || cmd == "scene";
  }

  void Begin() {
    session_ = std::make_unique<Session>(opts_, backend_);
    if (!storeFile_.empty()) {
      // Work on a copy: a scenario never changes the file it starts from.
      auto copy = std::filesystem::temp_directory_path() / ("scenario-store-" + std::to_string(::getpid()) + ".db");
      std::filesystem::copy_file(storeFile_, copy, std::filesystem::copy_options::overwrite_existing);
      std::string report;
      auto s = eng::OpenSqliteStore(copy.string(), &report);
      auto mem = std::make_unique<eng::MemoryStore>();
      for (auto& [k, v] : s->All()) mem->SetInt(k, v);
      std::filesystem::remove(copy);
      session_->UseStore(std::move(mem));
    }
    for (auto& [k, v] : keys_) session_->store().SetInt(k, v);
    std::string error;
    if (session_->Start(&error)) return;
    throw ScriptError(error);
  }

  void Act(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    if (IsSetup(cmd)) throw ScriptError("'" + cmd + "' must come before the first action");
    if (cmd == "wait") {
      Arity(w, 1, 1);
      double s = Number(w[1], "the seconds");
      if (s < 0) throw ScriptError("cannot wait a negative time");
      Wait(s);
    } else if (cmd == "tap" || cmd == "press" || cmd == "drag" || cmd == "release") {
      Arity(w, 2, 2);
      eng::Vec2 p{static_cast<float>(Number(w[1], "x")), static_cast<float>(Number(w[2], "y"))};
      Pointer(cmd, ViewOfWorld(p));
    } else if (cmd == "tap-on") {
      Arity(w, 1, 3);
      TapOn(w);
    } else if (cmd == "tap-button") {
      Arity(w, 1, 2);
      TapButton(w);
    } else if (cmd == "gold") {
      Arity(w, 1, 1);
      long amount = Integer(w[1], "the gold");
      if (amount < 0) throw ScriptError("gold cannot be negative");
      SetGold(static_cast<int>(amount));
    } else if (cmd == "run-until") {
      Arity(w, 2, 2);
      const std::string& what = w[1];
      if (what != "won" && what != "lost" && what != "ended") throw ScriptError("run-until takes won, lost or ended");
      RunUntil(what, Number(w[2], "the limit"));
    } else {
      throw ScriptError("unknown command '" + cmd + "'");
    }
  }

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

  void Frame(const eng::PointerState& p = {}) {
    backend_.QueuePointer(p);
    session_->Frame();
  }

  void Wait(double seconds) {
    eng::World& world = session_->world();
    double target = world.time().time + seconds - 1e-6;
    // Frozen time (a pause, a lost battle) still ends the wait after as
    // many frames as the wait would take at full speed.
    long maxFrames = static_cast<long>(std::ceil(seconds / kFrame)) + 1;
    for (long i = 0; i < maxFrames * 4 && world.time().time < target; ++i) {
      if (world.time().timeScale <= 0 && i >= maxFrames) break;
      Frame(held_);
    }
  }

  // Scenarios of the top tower levels need more gold than a level pays.
  static void SetGold(int amount) {
    battle::Manager::money = amount;
    if (auto* m = battle::Manager::_instance.get()) m->setcoin();
  }

  void RunUntil(const std::string& what, double limit) {
    eng::World& world = session_->world();
    double end = world.time().time + limit;
    long frames = 0, maxFrames = static_cast<long>(std::ceil(limit / kFrame)) + 1;
    while (world.time().time < end) {
      std::string o = ReadBattleStatus(world).outcome;
      if (o == what || (what == "ended" && o != "running")) return;
      Frame(held_);
      if (world.time().timeScale <= 0 && ++frames > maxFrames) return;
    }
  }

  eng::Vec2 ViewOfWorld(eng::Vec2 p) {
    eng::Camera* cam = session_->world().mainCamera();
    return cam ? cam->WorldToView(p) : p;
  }

  void Pointer(const std::string& cmd, eng::Vec2 view) {
    eng::PointerState p;
    p.view = view;
    if (cmd == "tap") {
      p.pressed = p.held = true;
      Frame(p);
      p.pressed = p.held = false;
      p.released = true;
      Frame(p);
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

  void TapOn(const std::vector<std::string>& w) {
    std::string behaviour = w[1], name;
    long index = 0;
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i][0] == '#')
        index = Integer(w[i].substr(1), "the index");
      else
        name = w[i];
    }
    eng::GameObject* found = nullptr;
    long seen = 0;
    session_->world().ForEachActive([&](eng::GameObject* o) {
      if (found || (!name.empty() && o->name != name)) return;
      for (auto& c : o->components())
        if (c->type().name == behaviour && c->isActiveAndEnabled()) {
          if (seen++ == index) found = o;
          return;
        }
    });
    if (!found) {
      ++skipped_;
      return;
    }
    Pointer("tap", ViewOfObject(found));
  }

  // The K-th active, enabled button (in scene order) with that handler.
  void TapButton(const std::vector<std::string>& w) {
    long index = 0;
    if (w.size() > 2) {
      if (w[2][0] != '#') throw ScriptError("tap-button takes a handler and an optional #K");
      index = Integer(w[2].substr(1), "the index");
    }
    eng::GameObject* found = nullptr;
    long seen = 0;
    session_->world().ForEachActive([&](eng::GameObject* o) {
      if (found) return;
      auto* b = o->GetComponent<eng::Button>();
      if (b && b->handler == w[1] && b->isActiveAndEnabled() && b->interactable && seen++ == index) found = o;
    });
    if (!found) {
      ++skipped_;
      return;
    }
    Pointer("tap", ViewOfObject(found));
  }

  // Where on screen an object is: world objects and world-space widgets
  // through the camera; screen-space widgets as placed on their canvas.
  eng::Vec2 ViewOfObject(eng::GameObject* o) {
    if (auto* wdg = o->GetComponent<eng::Widget>()) {
      eng::Canvas* cv = wdg->canvas();
      if (cv && cv->screenSpace) {
        eng::Camera* cam = session_->world().mainCamera();
        float hh = cam ? cam->orthographicSize : 5.f, hw = cam ? cam->halfWidth() : 5.f * 16 / 9;
        eng::Vec2 c = wdg->CanvasPosition();
        return {c.x / (2 * hw) + 0.5f, c.y / (2 * hh) + 0.5f};
      }
    }
    return ViewOfWorld(o->position().xy());
  }

  SessionOptions opts_;
  eng::HeadlessBackend backend_;
  std::unique_ptr<Session> session_;
  std::string storeFile_;
  std::vector<std::pair<std::string, int>> keys_;
  eng::PointerState held_;
  int skipped_ = 0;
  std::string outcome_;
};

}  // namespace

ScenarioResult RunScenario(const std::string& text, const std::string& scriptName, const std::string& assetsDir,
                           const ScenarioEnd& atEnd) {
  ScenarioResult result;
  Runner runner(assetsDir);
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  bool begun = false;
  try {
    while (std::getline(in, line)) {
      ++lineNo;
      auto w = Words(line);
      if (w.empty()) continue;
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
      lineNo = 0;
      runner.Begin();
    }
    result.json = runner.Summary();
    result.outcome = runner.outcome();
    result.ok = true;
    if (atEnd) runner.AtEnd(atEnd);
  } catch (const ScriptError& e) {
    result.error = scriptName + ": " + (lineNo > 0 ? "line " + std::to_string(lineNo) + ": " : "") + e.what();
  } catch (const eng::LoadError& e) {
    result.error = scriptName + ": line " + std::to_string(lineNo) + ": " + e.what();
  }
  return result;
}

ScenarioResult RunScenarioFile(const std::string& file, const std::string& assetsDir, const ScenarioEnd& atEnd) {
  std::ifstream in(file);
  if (!in) {
    ScenarioResult r;
    r.error = file + ": cannot be read";
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return RunScenario(ss.str(), file, assetsDir, atEnd);
}

}  // namespace game
