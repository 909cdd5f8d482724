// The game's entry point: command line, backend choice, the frame loop.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/scenario.h"
#include "game/session.h"
#include "platform/assets_location.h"
#include "platform/backend.h"
#include "platform/frame_loop.h"

namespace {

const char* kUsage =
    "usage: towerdefence [options]\n"
    "  --level N          start in the battle of level N\n"
    "  --seed S           random seed (default 1)\n"
    "  --headless         no window: fixed frame time, no sound device\n"
    "  --frames N         stop after N frames\n"
    "  --screenshot FILE  save the last frame as PNG (after --frames N, default 120;\n"
    "                     with --scenario, the scenario's final state)\n"
    "  --data-dir DIR     where saved progress lives\n"
    "  --assets-dir DIR   game data from DIR instead of the installed assets\n"
    "  --window WxH       open the window at that size (default 1280x720)\n"
    "  --dpi N            take the screen's density as N dots per inch\n"
    "  --scenario FILE    run a scenario script headless and print its JSON line\n"
    "                     (with --data-dir, on that folder's saved progress)\n"
    "  --resume           go on with the unfinished battle of the saved progress\n"
    "  --export-replay FILE  write the journal of the unfinished battle, else of the\n"
    "                     last one played, to FILE\n"
    "  --replay FILE      play back a battle journal written by --export-replay,\n"
    "                     on the screen shape it was recorded on\n"
    "  --replay-speed X   play the replay X times as fast (0.1 to 20, default 1)\n"
    "  --version          the game's version and where its data is\n"
    "  --help             this text\n";

int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "towerdefence: " << problem << "\n";
  std::cerr << kUsage;
  return 2;
}

bool ParseInt(const std::string& s, long minValue, long maxValue, long& out) {
  try {
    size_t used = 0;
    long v = std::stol(s, &used);
    if (used != s.size() || v < minValue || v > maxValue) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Replays run from a tenth of real time to as fast as the frame loop
// catches up (20 game frames a drawn frame).
bool ParseSpeed(const std::string& s, double& out) {
  try {
    size_t used = 0;
    double v = std::stod(s, &used);
    if (used != s.size() || !(v >= 0.1 && v <= 20)) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// "800x480": both sides from 1 to 16384 pixels.
bool ParseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  long a = 0, b = 0;
  if (x == std::string::npos || !ParseInt(s.substr(0, x), 1, 16384, a) || !ParseInt(s.substr(x + 1), 1, 16384, b))
    return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  game::SessionOptions opts;
  bool headless = false, version = false, resume = false;
  std::string exportReplay, replay;
  double replaySpeed = 1;
  long frames = -1;
  std::string screenshot, scenario;
  eng::SdlOptions window;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    long n = 0;
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--resume") {
      resume = true;
    } else if (a == "--export-replay") {
      if (!value(exportReplay) || exportReplay.empty()) return Usage("--export-replay needs a file name");
    } else if (a == "--replay") {
      if (!value(replay) || replay.empty()) return Usage("--replay needs a journal file");
    } else if (a == "--replay-speed") {
      if (!value(v) || !ParseSpeed(v, replaySpeed)) return Usage("--replay-speed needs a factor from 0.1 to 20");
    } else if (a == "--level") {
      if (!value(v) || !ParseInt(v, 1, INT_MAX, n)) return Usage("--level needs a level number from 1");
      opts.level = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(v) || !ParseInt(v, 0, LONG_MAX, n)) return Usage("--seed needs a non-negative integer");
      opts.seed = static_cast<uint64_t>(n);
    } else if (a == "--frames") {
      if (!value(v) || !ParseInt(v, 1, LONG_MAX, n)) return Usage("--frames needs a positive integer");
      frames = n;
    } else if (a == "--screenshot") {
      if (!value(screenshot) || screenshot.empty()) return Usage("--screenshot needs a file name");
    } else if (a == "--data-dir") {
      if (!value(opts.dataDir) || opts.dataDir.empty()) return Usage("--data-dir needs a folder");
    } else if (a == "--assets-dir") {
      if (!value(opts.assetsDir) || opts.assetsDir.empty()) return Usage("--assets-dir needs a folder");
      std::error_code ec;
      if (!std::filesystem::is_directory(opts.assetsDir, ec)) return Usage("--assets-dir: no folder '" + opts.assetsDir + "'");
    } else if (a == "--window") {
      if (!value(v) || !ParseSize(v, window.width, window.height))
        return Usage("--window needs a size such as 800x480");
    } else if (a == "--dpi") {
      if (!value(v) || !ParseInt(v, 50, 1000, n)) return Usage("--dpi needs a density from 50 to 1000");
      window.dpi = static_cast<float>(n);
    } else if (a == "--scenario") {
      if (!value(scenario) || scenario.empty()) return Usage("--scenario needs a file");
    } else {
      return Usage("unknown option '" + a + "'");
    }
  }

  if (version) {
    std::cout << "towerdefence " << TD_VERSION << "\nassets: " << eng::LocateAssets(opts.assetsDir) << "\n";
    return 0;
  }

  if (!scenario.empty()) {
    // With --screenshot, the scenario's last state is drawn in a window.
    std::string shotError;
    game::ScenarioEnd draw;
    if (!screenshot.empty())
      draw = [&](eng::World& world, eng::Assets& assets) {
        auto sdl = eng::MakeSdlBackend(assets, window, &shotError);
        if (!sdl) return;
        // One still frame on the window's screen, so what fits itself to
        // the screen (menus, the camera) has done so.
        world.SetDisplay(sdl->display());
        world.SetPointer({});
        world.Step(0);
        sdl->Render(world);
        if (!sdl->Screenshot(screenshot)) shotError = "could not write " + screenshot;
      };
    // Played on the window's shape and density, drawn in it at the end.
    eng::Display shape;
    shape.width = window.width;
    shape.height = window.height;
    shape.dpi = window.dpi;
    game::ScenarioResult r = game::RunScenarioFile(scenario, opts.assetsDir, draw, shape, {opts.dataDir, resume, replay});
    if (!shotError.empty()) std::cerr << "towerdefence: " << shotError << "\n";
    if (!r.ok) {
      std::cerr << r.error << "\n";
      return 1;
    }
    std::cout << r.json << std::endl;
    return 0;
  }

  std::string error, dropped;
  std::optional<game::ParsedJournal> unfinished, played;
  if (!replay.empty()) opts.memoryStore = true;  // a replay leaves the saved progress alone
  if (!replay.empty() && exportReplay.empty()) {
    std::ifstream in(replay, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    played = game::ParseJournal(text.str(), &error);
    if (!in || !played) {
      std::cerr << "towerdefence: " << replay << ": not a replay (" << error << ")\n";
      return 1;
    }
  }

  game::RegisterAllTypes();
  // On the heap, like everything the frames use: in a browser main returns
  // before the first frame.
  auto probe = std::make_unique<eng::Assets>(eng::LocateAssets(opts.assetsDir));
  std::unique_ptr<eng::Backend> backend;
  std::unique_ptr<game::Session> session;
  bool started = false;
  auto begin = [&](eng::Backend& b) {
    session = std::make_unique<game::Session>(opts, b);
    if (!exportReplay.empty()) return;
    if (resume) unfinished = session->UnfinishedBattle(&dropped);
    session->SetReplaySpeed(replaySpeed);
    started = played       ? session->Replay(*played, &error)
              : unfinished ? session->Resume(*unfinished, &error)
                           : session->Start(&error);
  };
  if (headless || !exportReplay.empty()) {  // an export needs only the saved progress
    backend = std::make_unique<eng::HeadlessBackend>();
    if (!screenshot.empty()) std::cerr << "towerdefence: --screenshot needs a window; ignored with --headless\n";
    begin(*backend);
  } else {
    // The game's data loads while the window's renderer starts.
    std::string windowError;
    backend = eng::MakeSdlBackend(*probe, window, &windowError, begin);
    if (!backend) {
      std::cerr << "towerdefence: cannot open a window (" << windowError << ")\n";
      // A session begun meanwhile refers to the backend that is gone.
      std::_Exit(1);
    }
  }
  if (headless && frames < 0) frames = 600;
  if (!screenshot.empty() && frames < 0) frames = 120;

  if (!exportReplay.empty()) {
    // The unfinished battle, when there is one, is the newer.
    std::string journal = session->store().Journal();
    if (journal.empty()) journal = session->store().LastBattleJournal();
    if (journal.empty()) {
      std::cerr << "towerdefence: no battle to export\n";
      return 1;
    }
    std::ofstream(exportReplay, std::ios::binary) << journal;
    return 0;
  }
  if (!dropped.empty()) std::cerr << "towerdefence: " << dropped << "\n";
  if (!started) {
    std::cerr << "towerdefence: broken game data: " << error << "\n";
    if (headless) return 1;  // a window shows the error until it is closed
  }
  game::Session* s = session.get();
  eng::RunFrameLoop([s, headless] { return s->Frame() && !(headless && !s->dataError().empty()); }, frames);
  int status = 0;
  if (!screenshot.empty() && !headless) {
    if (backend->Screenshot(screenshot)) {
      std::cerr << "screenshot: " << screenshot << "\n";
    } else {
      std::cerr << "towerdefence: could not write " << screenshot << "\n";
      status = 1;
    }
  }
  if (status == 0 && !session->dataError().empty()) {
    if (error.empty()) std::cerr << "towerdefence: broken game data: " << session->dataError() << "\n";
    status = 1;
  }
  // The progress is closed with the session. The window, the sound device
  // and the libraries are left to the system: closing the device would
  // first have SDL play out two more buffers, and the GL driver's exit
  // handlers stop its threads and unload its compiler, 15-20 ms of a quit.
  session.reset();
  if (headless) return status;
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}
