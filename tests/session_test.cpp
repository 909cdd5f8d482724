// The game started as main() starts it: Session with the shipped data.
#include <SDL2/SDL_mixer.h>  // to ask how the music is played
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "game/session.h"
#include "platform/audio_mixer.h"
#include "platform/backend.h"

using Event = eng::RecordingAudioSink::Event;

namespace {

// The clip the music source last started, after a few frames of a session.
std::string MusicAfterStart(game::SessionOptions opts, std::vector<Event>* events = nullptr) {
  opts.memoryStore = true;
  eng::HeadlessBackend backend;
  game::Session session(opts, backend);
  std::string error;
  EXPECT_TRUE(session.Start(&error)) << error;
  for (int i = 0; i < 5; ++i) session.Frame();
  std::string last;
  for (auto& e : backend.recorder().events)
    if (e.kind == Event::Play && e.loop) last = e.clip;
  if (events) *events = backend.recorder().events;
  return last;
}

}  // namespace

TEST(Session, TheTitlePlaysTheMenuTrackAndABattleItsOwn) {
  std::vector<Event> events;
  EXPECT_EQ(MusicAfterStart({}, &events), "music_menu");
  for (auto& e : events) EXPECT_NE(e.kind, Event::Stop) << "a player was torn down at start: " << e.clip;
  game::SessionOptions battle;
  battle.level = 1;
  EXPECT_EQ(MusicAfterStart(battle), "music_battle");
}

namespace {

struct Battle {
  Battle() {
    game::SessionOptions opts;
    opts.memoryStore = true;
    opts.level = 1;
    session = std::make_unique<game::Session>(opts, backend);
    std::string error;
    EXPECT_TRUE(session->Start(&error)) << error;
    Frames(5);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  void Send(eng::AppEvents e) {
    backend.QueueAppEvents(e);
    Frames(1);
  }
  bool Paused() {
    auto* m = battle::Manager::_instance.get();
    return session->world().time().timeScale == 0 && m && m->panel_pause->activeSelf();
  }
  eng::HeadlessBackend backend;
  std::unique_ptr<game::Session> session;
};

}  // namespace

TEST(Session, BackPausesTheBattleAndClosesTheOpenPanel) {
  Battle b;
  b.Send({.back = true});
  EXPECT_TRUE(b.Paused());
  b.Send({.back = true});
  EXPECT_FALSE(b.Paused());
  EXPECT_EQ(b.session->world().time().timeScale, 1);
  auto* m = battle::Manager::_instance.get();
  m->Option();
  b.Frames(2);
  b.Send({.back = true});
  b.Frames(60);
  EXPECT_FALSE(m->panel_option->activeSelf());
  EXPECT_EQ(b.session->world().time().timeScale, 1) << "closing the options must not leave time stopped";
}

// Another window taking the focus pauses the battle, not the sound: nothing
// promises the focus back. Going out of sight silences everything.
TEST(Session, LosingFocusPausesTheBattleAndGoingOutOfSightEverySound) {
  Battle b;
  auto pauses = [&] {
    std::vector<bool> out;
    for (auto& e : b.backend.recorder().events)
      if (e.kind == Event::Pause) out.push_back(e.muted);
    return out;
  };
  b.Send({.focusLost = true});
  EXPECT_TRUE(b.Paused());
  EXPECT_EQ(pauses(), std::vector<bool>{});
  b.Send({.focusLost = true, .hidden = true});
  EXPECT_EQ(pauses(), std::vector<bool>{true});
  b.Send({.focusGained = true, .shown = true});
  EXPECT_EQ(pauses(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(b.Paused()) << "the player comes back to the pause panel";
}

// A data folder that does not exist yet is made, and progress lands on disk.
TEST(Session, ANewDataFolderIsMadeAndKeepsTheProgress) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("session-data-" + std::to_string(::getpid()));
  fs::remove_all(root);
  {
    game::SessionOptions opts;
    opts.dataDir = (root / "new" / "folder").string();
    eng::HeadlessBackend backend;
    game::Session session(opts, backend);
    session.store().SetInt("Lock", 2);
  }
  EXPECT_TRUE(fs::is_regular_file(root / "new" / "folder" / "progress.db"));
  {
    game::SessionOptions opts;
    opts.dataDir = (root / "new" / "folder").string();
    eng::HeadlessBackend backend;
    game::Session session(opts, backend);
    EXPECT_EQ(session.store().GetInt("Lock"), 2);
  }
  fs::remove_all(root);
}

// With no folder named, progress is kept in the user's data folder; with no
// home at all, for this run only. Run in the private home the test main
// gives each test: the developer's own progress must stay out of reach.
TEST(Session, ProgressLivesInTheUsersDataFolder) {
  namespace fs = std::filesystem;
  const char* given = std::getenv("HOME");
  ASSERT_TRUE(given && std::string(given).rfind(fs::temp_directory_path().string(), 0) == 0)
      << "the test's home is not a temporary folder: " << (given ? given : "(none)");
  const fs::path home = given, xdg = home / "xdg";
  struct Case {
    const char* name;
    const char* xdgData;
    const char* home;
    std::vector<fs::path> files;
  } cases[] = {
      {"XDG_DATA_HOME", xdg.c_str(), home.c_str(), {xdg / "studio/towerdefence/progress.db"}},
      {"HOME alone", nullptr, home.c_str(), {home / ".local/share/studio/towerdefence/progress.db"}},
      {"neither", nullptr, nullptr, {}},
  };
  for (auto& c : cases) {
    for (auto& e : fs::directory_iterator(home)) fs::remove_all(e.path());
    for (auto [name, value] : {std::pair{"XDG_DATA_HOME", c.xdgData}, std::pair{"HOME", c.home}})
      value ? setenv(name, value, 1) : unsetenv(name);
    eng::HeadlessBackend backend;
    {
      game::Session session({}, backend);
      session.store().SetInt("Lock", 3);
      EXPECT_EQ(session.store().GetInt("Lock"), 3) << c.name;
    }
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(home))
      if (e.path().filename() == "progress.db") files.push_back(e.path());
    EXPECT_EQ(files, c.files) << c.name;
  }
  setenv("HOME", home.c_str(), 1);
}

namespace {

// The game with its real mixer on SDL's disk driver: what it plays lands in
// a file (16-bit samples) as it would in the speakers, in real time.
class DiskAudioBackend : public eng::HeadlessBackend {
 public:
  DiskAudioBackend() {
    if (const char* d = std::getenv("SDL_AUDIODRIVER")) driver_ = d;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    std::string report;
    sink_ = eng::OpenMixerAudio(std::string(TD_ASSETS_DIR) + "/sounds", &report);
    EXPECT_EQ(report, "");
  }
  ~DiskAudioBackend() override {
    sink_.reset();
    std::filesystem::remove(file_);
    if (driver_.empty())
      unsetenv("SDL_AUDIODRIVER");
    else
      setenv("SDL_AUDIODRIVER", driver_.c_str(), 1);
  }
  eng::AudioSink& audio() override { return *sink_; }

  // The loudness (RMS) of what is written in a quarter second, from a
  // little after now: buffers already on their way are let through first.
  double Loudness() {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    auto from = std::filesystem::file_size(file_);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::ifstream in(file_, std::ios::binary);
    in.seekg(std::streamoff(from));
    std::vector<int16_t> samples(22050);
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
    samples.resize(size_t(in.gcount()) / 2);
    EXPECT_GT(samples.size(), 4000u) << "the device did not play on";
    double sum = 0;
    for (int16_t v : samples) sum += double(v) * v;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
  }

 private:
  std::string file_ = (std::filesystem::temp_directory_path() / ("heard-" + std::to_string(::getpid()) + ".raw")).string();
  std::string driver_;
  std::unique_ptr<eng::AudioSink> sink_;
};

}  // namespace

// Music tracks are streamed from their files, not decoded whole, and every
// way of silencing them still works on the stream.
TEST(Session, TheMusicStreamsAndIsHeardUntilSilenced) {
  DiskAudioBackend backend;
  game::SessionOptions opts;
  opts.memoryStore = true;
  game::Session session(opts, backend);
  std::string error;
  ASSERT_TRUE(session.Start(&error)) << error;
  for (int i = 0; i < 3; ++i) session.Frame();
  EXPECT_GT(backend.Loudness(), 100) << "the menu music";
  EXPECT_TRUE(Mix_PlayingMusic()) << "the track is not on the music stream";
  EXPECT_EQ(Mix_Playing(-1), 0) << "the track went to a channel, decoded whole";

  backend.QueueAppEvents({.hidden = true});
  session.Frame();
  EXPECT_EQ(backend.Loudness(), 0) << "out of sight";
  backend.QueueAppEvents({.shown = true});
  session.Frame();
  EXPECT_GT(backend.Loudness(), 100) << "back in sight";

  audio::Music::_instance->SetMusic(false);
  EXPECT_EQ(backend.Loudness(), 0) << "music switched off";
  audio::Music::_instance->SetMusic(true);
  audio::Music::_instance->PlayonGamePlay();
  EXPECT_GT(backend.Loudness(), 100) << "the battle music";
  EXPECT_EQ(Mix_Playing(-1), 0);

  // A second source's track meanwhile plays too, decoded whole on a channel.
  backend.audio().Play(999, "music_menu", true, false, 1);
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_TRUE(Mix_PlayingMusic());
  backend.audio().Stop(999);
  EXPECT_EQ(Mix_Playing(-1), 0);
  EXPECT_TRUE(Mix_PlayingMusic()) << "another source's stop ended the music";
}
