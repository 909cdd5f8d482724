#include "game/session.h"

#include <filesystem>

#include "game/data_error_panel.h"
#include "game/game_types.h"
#include "game/template_paths.h"
#include "platform/assets_location.h"
#include "platform/log.h"

namespace game {

namespace {
constexpr float kRefusedSceneNotice = 10;  // seconds the error stays over the scene
}  // namespace

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::RegisterEngineTypes();
  RegisterGameTypes();
}

Session::Session(const SessionOptions& opts, eng::Backend& backend) : opts_(opts), backend_(backend) {
  RegisterAllTypes();
  assets_ = std::make_unique<eng::Assets>(eng::LocateAssets(opts.assetsDir));
  if (opts.memoryStore) {
    store_ = std::make_unique<eng::MemoryStore>();
  } else {
    std::string dir = opts.dataDir.empty() ? eng::UserDataFolder() : opts.dataDir;
    if (dir.empty()) {
      eng::Log("Saved progress: no user data folder; progress lasts for this run only.");
      store_ = std::make_unique<eng::MemoryStore>();
    } else {
      if (dir.back() != '/') dir += '/';
      // A folder named on the command line may not exist yet; the user's own
      // data folder always does. Made here so the first win is not lost.
      std::error_code ec;
      std::filesystem::create_directories(dir, ec);
      std::string report;
      store_ = eng::OpenSqliteStore(dir + "progress.db", &report);
      if (!report.empty()) eng::Log("%s", report.c_str());
    }
  }
  eng::Random::InitState(opts.seed);
}

Session::~Session() { world_.reset(); }

void Session::UseStore(std::unique_ptr<eng::Store> s) { store_ = std::move(s); }

// `--level N` (and a scenario's "level N") goes straight into that battle.
int StartScene(eng::Assets& assets, const SessionOptions& opts) {
  if (opts.scene >= 0) return opts.scene;
  int battle = assets.sceneIndex("Battle");
  return opts.level > 0 && battle >= 0 ? battle : 0;
}

bool Session::Start(std::string* error) {
  world_ = std::make_unique<eng::World>(*assets_, backend_.audio(), *store_);
  ApplyLaunchOptions(opts_);
  world_->SetDisplay(backend_.display());
  try {
    if (opts_.level > 0 && !assets_->TemplateExists(paths::Level(opts_.level)))
      throw eng::LoadError("there is no level " + std::to_string(opts_.level) + " (no assets/templates/" +
                           paths::Level(opts_.level) + ".json)");
    // The sound players live for the whole run, outside every scene. Their
    // own set-up marks them to survive, but only on the first frame, after
    // the scene below has loaded: so they survive from birth. Created first,
    // they also start first, and the scene's music cue comes after.
    if (world_->TemplateExists(paths::SoundPlayers.path())) {
      assets_->CheckTemplate(*world_, paths::SoundPlayers.path());
      if (eng::GameObject* players = world_->Instantiate(paths::SoundPlayers.path(), {}))
        world_->DontDestroyOnLoad(players);
    }
    world_->LoadSceneNow(StartScene(*assets_, opts_));
  } catch (const eng::LoadError& e) {
    dataError_ = e.what();
    if (error) *error = dataError_;
    world_.reset();
    world_ = std::make_unique<eng::World>(*assets_, backend_.audio(), *store_);
    ShowDataErrorPanel(*world_, dataError_);
    return false;
  }
  return true;
}

bool Session::Frame() {
  float dt = 0;
  eng::PointerState p;
  if (!backend_.BeginFrame(dt, p)) return false;
  eng::AppEvents app = backend_.TakeAppEvents();
  // In the background nothing sounds; the battle pauses itself as well.
  if (app.focusLost) backend_.audio().SetPaused(true);
  if (app.focusGained) backend_.audio().SetPaused(false);
  fixed_.Gather(p, app);
  world_->SetDisplay(backend_.display());
  if (world_->screen().portrait) {
    // Held sideways only: the battle waits while the phone is upright.
    fixed_.Forget();
    backend_.Render(*world_);
    return true;
  }
  // Fast-forward turns each game frame real time asks for into two or
  // three of the same length, so the rules see what they see at 1x.
  for (int n = fixed_.Frames(dt); n > 0 && dataError_.empty(); --n)
    for (int i = 0; i < world_->stepsPerFrame() && dataError_.empty(); ++i) StepGame();
  backend_.Render(*world_);
  return true;
}

void Session::StepGame() {
  eng::PointerState p;
  eng::AppEvents app;
  fixed_.Take(p, app);
  world_->SetPointer(p);
  world_->SetAppEvents(app);
  try {
    world_->Step(FixedStep::kFrameF);
  } catch (const eng::LoadError& e) {
    dataError_ = e.what();
    eng::Log("Game data error: %s", e.what());
    ShowDataErrorPanel(*world_, dataError_);
  }
  if (std::string refused = world_->TakeSceneError(); !refused.empty()) {
    refusedScene_ = refused;
    eng::Destroy(ShowDataErrorPanel(*world_, refused), kRefusedSceneNotice);
  }
}

}  // namespace game
