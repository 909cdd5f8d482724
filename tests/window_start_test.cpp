// Opening the window as the game does: the session begins while the
// renderer starts.
#include <SDL2/SDL_mixer.h>  // to ask whether the music plays
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "game/session.h"
#include "platform/assets.h"
#include "platform/assets_location.h"
#include "platform/backend.h"

namespace fs = std::filesystem;

namespace {

// Each test runs with XDG_CACHE_HOME pointing at a folder named after the process id, so test
// processes running side by side do not share one.
class WindowStart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    cache_ = fs::temp_directory_path() / ("window_start_" + std::to_string(getpid()));
    if (const char* c = std::getenv("XDG_CACHE_HOME")) oldCache_ = c;
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);  // rasters kept here, not in the user's folder
    game::RegisterAllTypes();
    probe_ = std::make_unique<eng::Assets>(eng::LocateAssets(""));
  }
  void TearDown() override {
    if (oldCache_.empty())
      unsetenv("XDG_CACHE_HOME");
    else
      setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
    // With an error code, remove_all reports failure without throwing, so a failed cleanup does
    // not fail the test.
    std::error_code ec;
    fs::remove_all(cache_, ec);
  }

  const eng::SdlOptions kWindow{800, 480, 0, true, "start"};
  fs::path cache_;
  std::string oldCache_;
  std::unique_ptr<eng::Assets> probe_;
};

TEST_F(WindowStart, ABattleBegunWhileTheRendererStartsHasTheWindowsShapeAndItsMusic) {
  std::unique_ptr<game::Session> session;
  eng::Display seen;
  bool started = false;
  std::string error;
  std::thread::id ranOn;
  // The callback fills these locals by reference and the checks below read them without a lock, so
  // it must have finished when MakeSdlBackend returns.
  auto backend = eng::MakeSdlBackend(*probe_, kWindow, &error, [&](eng::Backend& b) {
    ranOn = std::this_thread::get_id();
    seen = b.display();
    game::SessionOptions opts;
    opts.memoryStore = true;
    opts.level = 1;
    session = std::make_unique<game::Session>(opts, b);
    started = session->Start(&error);
  });
  ASSERT_TRUE(backend) << error;
  ASSERT_TRUE(started) << error;
  // A thread id never assigned would differ too; the check on started above shows that the
  // callback ran.
  EXPECT_NE(ranOn, std::this_thread::get_id()) << "begun after the renderer, not beside it";
  eng::Display shown = backend->display();
  EXPECT_EQ(seen.width, shown.width);
  EXPECT_EQ(seen.height, shown.height);
  EXPECT_EQ(seen.dpi, shown.dpi);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(session->Frame());
  EXPECT_TRUE(Mix_PlayingMusic()) << "the battle track, started meanwhile, does not play";
  // Locals are destroyed in reverse order, which would take backend first; the reset ends the
  // session while the backend it was given still exists.
  session.reset();
}

TEST_F(WindowStart, WhatFailsMeanwhileFailsInTheCaller) {
  std::string error;
  // An exception escaping a std::thread terminates the process, so passing requires it to be
  // carried back to the calling thread.
  EXPECT_THROW(eng::MakeSdlBackend(*probe_, kWindow, &error, [](eng::Backend&) { throw std::runtime_error("bad"); }),
               std::runtime_error);
}

}  // namespace
