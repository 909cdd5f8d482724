// Copies of one effect asked for at once: the sink in front of the mixer
// lets a few through and drops the pile-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio_crowd.h"
#include "platform/reflect.h"

using namespace eng;
using Event = RecordingAudioSink::Event;

namespace {

// The test steers time itself: the sink reads `now` through a callback, so nothing here sleeps.
// The sink owns the recorder, and `heard` only borrows it, valid until the next Use replaces the
// sink.
struct CrowdedClips : ::testing::Test {
  double now = 100;
  RecordingAudioSink* heard = nullptr;
  std::unique_ptr<CrowdLimitedAudioSink> sink;

  void SetUp() override { Use({}); }
  void Use(CrowdRules rules) {
    auto recorder = std::make_unique<RecordingAudioSink>();
    // Taken before the move, since the recorder belongs to the sink afterwards.
    heard = recorder.get();
    sink = std::make_unique<CrowdLimitedAudioSink>(std::move(recorder), [this] { return now; }, rules);
  }
  // One-shots of `clip` at the given offsets (seconds from now); how many
  // reached the mixer.
  int Heard(const std::vector<double>& at, const std::string& clip = "enemy_hurt", bool muted = false) {
    // Counts by difference, so events left by earlier calls do not matter. The clock stays at the
    // last offset when this returns, and the next call measures its offsets from there.
    size_t before = heard->events.size();
    double start = now;
    for (double t : at) {
      now = start + t;
      sink->OneShot(7, clip, muted, 1);
    }
    return int(heard->events.size() - before);
  }
};

TEST_F(CrowdedClips, APileOfOneClipIsCutToAFewCopies) {
  // Two limits show in these numbers. Copies 0.039 s apart count as the same moment and one is
  // dropped, while 0.041 s apart both pass. In the burst, the copies at 0 and 0.05 fill the
  // window, so those at 0.1, 0.15 and 0.2 are dropped; by 0.26 there is room again.
  struct Case {
    const char* what;
    std::vector<double> at;
    int heard;
  };
  const Case cases[] = {
      {"one", {0}, 1},
      {"a volley in one frame", {0, 0, 0, 0, 0, 0}, 1},
      {"just under the same moment", {0, 0.039}, 1},
      {"just past it", {0, 0.041}, 2},
      {"a burst within the window", {0, 0.05, 0.1, 0.15, 0.2}, 2},
      {"again once the window has passed", {0, 0.05, 0.26, 0.31}, 4},
      {"steady hits", {0, 0.2, 0.4, 0.6, 0.8}, 5},
  };
  for (const Case& c : cases) {
    now += 10;  // each case on a quiet mix
    EXPECT_EQ(Heard(c.at), c.heard) << c.what;
  }
}

// The three effects are asked for at the same instant and all pass, because copies are counted per
// clip. Play is not limited at all: the same clip from three sources at once arrives three times.
TEST_F(CrowdedClips, OtherClipsAndCurrentClipsAreNeverDropped) {
  EXPECT_EQ(Heard({0}, "enemy_hurt"), 1);
  EXPECT_EQ(Heard({0}, "mage_ball"), 1);
  EXPECT_EQ(Heard({0}, "melee_hit_1"), 1);
  for (int i = 0; i < 3; ++i) sink->Play(uint64_t(i), "music_battle", true, false, 1);
  int plays = 0;
  for (const Event& e : heard->events) plays += e.kind == Event::Play;
  EXPECT_EQ(plays, 3);
}

TEST_F(CrowdedClips, AMutedCopyTakesNoAudibleOnesPlace) {
  // All of this happens at one instant, so the audible copy would be dropped if the muted ones had
  // been counted.
  EXPECT_EQ(Heard({0, 0, 0}, "enemy_die", true), 3);  // silent anyway
  EXPECT_EQ(Heard({0}, "enemy_die"), 1);
  EXPECT_FALSE(heard->events.back().muted);
}

TEST_F(CrowdedClips, StopMuteAndPauseReachTheMixer) {
  sink->Stop(3);
  sink->SetMute(4, true);
  sink->SetPaused(true);
  ASSERT_EQ(heard->events.size(), 3u);
  EXPECT_EQ(heard->events[0].kind, Event::Stop);
  EXPECT_EQ(heard->events[0].source, 3u);
  EXPECT_EQ(heard->events[1].kind, Event::Mute);
  EXPECT_TRUE(heard->events[1].muted);
  EXPECT_EQ(heard->events[2].kind, Event::Pause);
}

// How soon and how many come from the sound designer's file; a broken one
// names itself and the field.
TEST_F(CrowdedClips, TheRulesComeFromTheMixingFile) {
  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("mixing_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(root);
  auto write = [&](const std::string& json) { std::ofstream(root / "mixing.json") << json; };

  EXPECT_EQ(Heard({0, 0.1}), 2) << "two copies a tenth apart, by default";
  // With these rules the copy at 0 passes, the one at 0.1 falls inside its half second, and the
  // one at 0.6 is clear of it: two heard.
  write(R"({"copies": 1, "window": 0.5, "sameMoment": 0})");
  Use(ReadCrowdRules(root.string()));
  now += 10;
  EXPECT_EQ(Heard({0, 0.1, 0.6}), 2) << "one copy in any half second";

  // The last case is valid JSON but not an object, so there is no field to name and the message
  // says malformed instead.
  struct Bad {
    const char* json;
    const char* field;
  };
  for (const Bad& b : {Bad{"{\"copies\": 0}", "copies"}, Bad{"{\"copies\": 1.5}", "copies"},
                       Bad{"{\"window\": \"long\"}", "window"}, Bad{"{\"sameMoment\": -1}", "sameMoment"},
                       Bad{"[1, 2]", "malformed"}}) {
    write(b.json);
    try {
      ReadCrowdRules(root.string());
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << b.json << " was accepted";
    } catch (const LoadError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("assets/mixing.json"), std::string::npos) << what;
      EXPECT_NE(what.find(b.field), std::string::npos) << what;
    }
  }
  // The folder goes first so that the last read finds no file, which is not an error.
  fs::remove_all(root);
  EXPECT_EQ(ReadCrowdRules(root.string()).copies, CrowdRules{}.copies) << "no file: the defaults";
}

}  // namespace
