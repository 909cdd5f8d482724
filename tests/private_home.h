// A home of the program's own under a temporary folder: HOME and the XDG
// data, cache and config folders point into it, so what the game keeps
// there (saved progress, sprite rasters) never reaches the developer's own.
// The test and benchmark mains make one before anything runs.
#pragma once
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace testing_world {

class PrivateHome {
 public:
  PrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "td-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      perror("no temporary folder for a private home");
      abort();
    }
    root_ = pattern;
    Next();
  }
  ~PrivateHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  // A fresh, empty home in place of the last one, which is removed.
  void Next() {
    std::error_code ec;
    if (!home_.empty()) std::filesystem::remove_all(home_, ec);
    home_ = root_ / std::to_string(++count_);
    std::filesystem::create_directories(home_);
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", (home_ / ".local" / "share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home_ / ".cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
  }

 private:
  std::filesystem::path root_, home_;
  int count_ = 0;
};

}  // namespace testing_world
