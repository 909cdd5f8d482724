// The game started as main() starts it: Session with the shipped data.
#include <gtest/gtest.h>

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
