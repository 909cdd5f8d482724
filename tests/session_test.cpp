// The game started as main() starts it: Session with the shipped data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "battle/manager.h"
#include "game/session.h"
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
