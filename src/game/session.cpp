#include "game/session.h"

#include <filesystem>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "battle/spawn_level.h"
#include "game/data_error_panel.h"
#include "menus/menu_manager.h"
#include "menus/resume_offer.h"
#include "game/game_types.h"
#include "game/template_paths.h"
#include "platform/assets_location.h"
#include "platform/log.h"

namespace game {

namespace {
constexpr float kRefusedSceneNotice = 10;  // seconds the error stays over the scene

void GiveGold(int amount) {
  battle::Manager::money = amount;
  if (auto* m = battle::Manager::_instance.get()) m->setcoin();
}
}  // namespace

void RegisterAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  eng::RegisterEngineTypes();
  RegisterGameTypes();
}

Session::Session(const SessionOptions& opts, eng::Backend& backend)
    : opts_(opts), backend_(backend) {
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
  menus::ResumeOffer::dropped = false;  // told once, by the game that dropped it
}

Session::~Session() { world_.reset(); }

void Session::UseStore(std::unique_ptr<eng::Store> s) { store_ = std::move(s); }

void Session::SetGold(int amount) {
  if (recording_) journal_.RecordGold(journalFrame_, amount);
  GiveGold(amount);
}

// `--level N` (and a scenario's "level N") goes straight into that battle.
int StartScene(eng::Assets& assets, const SessionOptions& opts) {
  if (opts.scene >= 0) return opts.scene;
  int battle = assets.sceneIndex("Battle");
  return opts.level > 0 && battle >= 0 ? battle : 0;
}

// A journal this game cannot play again is dropped here, so the menu never
// offers it.
bool Session::Start(std::string* error) {
  std::string dropped;
  UnfinishedBattle(&dropped);
  if (!dropped.empty()) eng::Log("%s", dropped.c_str());
  return StartWith(nullptr, error);
}

bool Session::Resume(const ParsedJournal& journal, std::string* error) { return StartWith(&journal, error); }

bool Session::Replay(const ParsedJournal& journal, std::string* error) {
  replay_ = journal;
  replayNext_ = 0;
  // On the screen it was recorded on: the same view, and the same battle
  // (menus and taps fit themselves to the screen).
  backend_.ShowAs(journal.start.display);
  world_.reset();
  return StartWith(&*replay_, error);
}

std::optional<ParsedJournal> Session::UnfinishedBattle(std::string* discarded) {
  std::string text = store_->Journal();
  if (text.empty()) return std::nullopt;
  std::string why;
  auto j = ParseJournal(text, &why);
  if (!j) {
    store_->ClearJournal();
    menus::ResumeOffer::dropped = true;
    if (discarded) *discarded = "The unfinished battle cannot be resumed and is dropped: " + why + ".";
  }
  return j;
}

bool Session::StartWith(const ParsedJournal* resume, std::string* error) {
  world_.reset();  // a resume from the menu replaces the running world
  world_ = std::make_unique<eng::World>(*assets_, backend_.audio(), *store_);
  battleScene_ = assets_->sceneIndex("Battle");
  if (resume) {
    opts_.level = resume->start.level;
    opts_.scene = -1;
    opts_.seed = resume->start.seed;
    eng::Random::InitState(opts_.seed);
    // The saved keys in force when it began (a replay brings its own), and
    // what else the menus had set.
    for (auto& [k, v] : resume->start.keys)
      if (store_->GetInt(k) != v || !store_->HasKey(k)) store_->SetInt(k, v);
    audio::Music::state = resume->start.music;
    audio::SoundTower::state = audio::Sound_Enemy::state = resume->start.sound;
    menus::ChangeMode::number = resume->start.mode;
  }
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
    eng::GameObject* players = nullptr;
    if (world_->TemplateExists(paths::SoundPlayers.path())) {
      assets_->CheckTemplate(*world_, paths::SoundPlayers.path());
      if ((players = world_->Instantiate(paths::SoundPlayers.path(), {}))) world_->DontDestroyOnLoad(players);
    }
    int first = StartScene(*assets_, opts_);
    if (resume && resume->start.loadedByFrame) {
      // A battle entered from the map found each player already standing on
      // its own ahead of the scene, where its set-up had put it: the same
      // order of objects, and of their frames.
      if (players)
        for (eng::GameObject* p : std::vector<eng::GameObject*>(players->children())) world_->DontDestroyOnLoad(p);
      // As it was: the battle loads in the first frame, from the clock it had.
      eng::TimeState& t = world_->time();
      t.time = resume->start.clock;
      t.frameCount = resume->start.frames;
      t.timeScale = resume->start.timeScale;
      world_->setPhysicsBacklog(resume->start.backlog);
      world_->LoadScene(first);
    } else {
      if (!resume && first == battleScene_ && battleScene_ >= 0) {
        JournalStart s = StartRecord(opts_.seed, opts_.level);
        BeginJournal(s);
      }
      world_->LoadSceneNow(first);
    }
    if (resume && !replay_) PlayAgain(*resume);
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
  // Out of sight nothing sounds; a focus loss pauses the battle (below) but
  // keeps the music, which a window taking the focus would otherwise end.
  if ((app.hidden || app.shown) && app.hidden != outOfSight_) {
    outOfSight_ = app.hidden;
    eng::Log(outOfSight_ ? "Out of sight: every sound paused." : "Back in sight: sound resumed.");
  }
  if (app.hidden) backend_.audio().SetPaused(true);
  if (app.shown) backend_.audio().SetPaused(false);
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
  bool replaying = replay_ && journalFrame_ < replay_->frames;
  for (int n = fixed_.Frames(replaying ? dt * replaySpeed_ : dt); n > 0 && dataError_.empty(); --n)
    for (int i = 0; i < world_->stepsPerFrame() && dataError_.empty(); ++i) StepGame();
  if (menus::ResumeOffer::requested) {
    menus::ResumeOffer::requested = false;
    std::string dropped, error;
    if (auto j = UnfinishedBattle(&dropped)) Resume(*j, &error);
    if (!dropped.empty()) eng::Log("%s", dropped.c_str());
  }
  backend_.Render(*world_);
  return true;
}

void Session::StepGame() {
  eng::PointerState p;
  eng::AppEvents app;
  fixed_.Take(p, app);
  if (replay_ && journalFrame_ < replay_->frames) {
    p = replayPointer_;
    p.pressed = p.released = false;
    app = {};
    const auto& inputs = replay_->inputs;
    if (replayNext_ < inputs.size() && inputs[replayNext_].frame == journalFrame_) {
      const JournalInput& in = inputs[replayNext_++];
      if (in.hasPointer) p = in.pointer;
      app = in.app;
      if (in.gold) GiveGold(*in.gold);
      if (in.display) {
        backend_.ShowAs(*in.display);
        world_->SetDisplay(*in.display);
      }
    }
    replayPointer_ = p;
    StepWorld(p, app);
    ++journalFrame_;
    return;
  }
  // A battle about to load through this frame starts its journal here, from
  // a fresh seed, so it does not depend on the menus before it.
  if (!recording_ && !replay_ && battleScene_ >= 0 && world_->SceneLoadDue() == battleScene_) {
    JournalStart s = StartRecord(eng::Random::NextSeed(), battle::SpawnLevel::level);
    eng::Random::InitState(s.seed);
    s.loadedByFrame = true;
    s.clock = world_->time().time;
    s.frames = world_->time().frameCount;
    s.backlog = world_->physicsBacklog();
    s.timeScale = world_->time().timeScale;
    BeginJournal(s);
  }
  p = pointer_.Take(p);  // what the journal keeps is what the game sees
  if (recording_) journal_.Record(journalFrame_, p, app, backend_.display());
  StepWorld(p, app);
  if (recording_) JournalFrame();
}

// Everything a battle depends on besides its inputs: what the menus before
// it chose lives on in the saved keys and a few switches.
JournalStart Session::StartRecord(uint64_t seed, int level) {
  JournalStart s;
  s.seed = seed;
  s.level = level;
  s.keys = store_->All();
  s.display = backend_.display();
  s.music = audio::Music::state;
  s.sound = audio::SoundTower::state;
  s.mode = menus::ChangeMode::number;
  return s;
}

void Session::BeginJournal(const JournalStart& start) {
  store_->ClearJournal();
  store_->AppendJournal(journal_.Header(start));
  pointer_ = {};
  journal_.ContinueFrom(0, {}, start.display);
  journalFrame_ = 0;
  recording_ = true;
}

// After a frame ran. Won, lost or left, the battle is no longer one to
// resume; its journal, complete to this frame, is kept as the last battle's.
void Session::JournalFrame() {
  auto* m = battle::Manager::_instance.get();
  bool over = battle::Manager::isFinishing || (m && m->panel_win && m->panel_win->activeSelf());
  if (over || world_->activeScene() != battleScene_) {
    store_->AppendJournal(journal_.Rest(journalFrame_));
    store_->FinishJournal();
    recording_ = false;
    return;
  }
  std::string batch = journal_.Due(journalFrame_);
  if (!batch.empty()) store_->AppendJournal(batch);
  ++journalFrame_;
}

// Frame by frame as the journal says, unheard and undrawn; then the music
// that should be playing starts again and the battle waits, paused.
void Session::PlayAgain(const ParsedJournal& j) {
  eng::SilentAudioSink silence;
  world_->SetAudio(silence);
  eng::PointerState current;
  eng::Display display = j.start.display;
  size_t next = 0;
  world_->SetDisplay(display);
  for (long f = 0; f < j.frames && dataError_.empty(); ++f) {
    eng::PointerState p = current;
    p.pressed = p.released = false;
    eng::AppEvents app;
    if (next < j.inputs.size() && j.inputs[next].frame == f) {
      const JournalInput& in = j.inputs[next++];
      if (in.hasPointer) p = in.pointer;
      app = in.app;
      if (in.gold) GiveGold(*in.gold);
      if (in.display) {
        display = *in.display;
        world_->SetDisplay(display);
      }
    }
    current = p;
    StepWorld(p, app);
    ++journalFrame_;
    if (battle::Manager::isFinishing) break;
  }
  world_->SetAudio(backend_.audio());
  world_->ForEachActive([](eng::GameObject* o) {
    for (auto* s : o->GetComponents<eng::AudioSource>())
      if (s->isPlaying()) s->Play();
  });
  pointer_.From(j.anchor);
  journal_.ContinueFrom(journalFrame_, current, display, j.anchor);
  recording_ = true;
  if (auto* m = battle::Manager::_instance.get(); m && !battle::Manager::isFinishing) m->PauseGame();
}

void Session::StepWorld(const eng::PointerState& p, const eng::AppEvents& app) {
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
