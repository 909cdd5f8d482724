#include "game/session.h"

#include <cstdio>

#include "game/game_types.h"

namespace game {

namespace {
constexpr const char* kSoundPlayers = "Audio/SoundPlayers";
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
  assets_ = std::make_unique<eng::Assets>(opts.assetsDir.empty() ? std::string(TD_ASSETS_DIR) : opts.assetsDir);
  if (opts.memoryStore) {
    store_ = std::make_unique<eng::MemoryStore>();
  } else {
    std::string dir = opts.dataDir.empty() ? eng::UserDataFolder() : opts.dataDir;
    if (dir.empty()) {
      std::fprintf(stderr, "Saved progress: no user data folder; progress lasts for this run only.\n");
      store_ = std::make_unique<eng::MemoryStore>();
    } else {
      if (dir.back() != '/') dir += '/';
      std::string report;
      store_ = eng::OpenSqliteStore(dir + "progress.db", &report);
      if (!report.empty()) std::fprintf(stderr, "%s\n", report.c_str());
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
  try {
    // The sound players live for the whole run, outside every scene. Their
    // own set-up marks them to survive, but only on the first frame, after
    // the scene below has loaded: so they survive from birth. Created first,
    // they also start first, and the scene's music cue comes after.
    if (world_->TemplateExists(kSoundPlayers))
      if (eng::GameObject* players = world_->Instantiate(kSoundPlayers, {})) world_->DontDestroyOnLoad(players);
    world_->LoadSceneNow(StartScene(*assets_, opts_));
  } catch (const eng::LoadError& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

bool Session::Frame() {
  float dt = 0;
  eng::PointerState p;
  if (!backend_.BeginFrame(dt, p)) return false;
  world_->SetPointer(p);
  world_->Step(dt);
  backend_.Render(*world_);
  return true;
}

}  // namespace game
