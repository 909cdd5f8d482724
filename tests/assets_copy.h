// A copy of the shipped data for a test to change: the JSON folders copied,
// the heavy ones linked. Removed with the object.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class AssetsCopy {
 public:
  explicit AssetsCopy(const std::string& tag = "bad-data") {
    namespace fs = std::filesystem;
    root_ = fs::temp_directory_path() /
            (tag + "-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (auto& e : fs::directory_iterator(TD_ASSETS_DIR)) {
      std::string name = e.path().filename().string();
      if (name == "templates" || name == "scenes" || name == "animations")
        fs::copy(e.path(), root_ / name, fs::copy_options::recursive);
      else
        fs::create_directory_symlink(e.path(), root_ / name);
    }
  }
  ~AssetsCopy() { std::filesystem::remove_all(root_); }
  AssetsCopy(const AssetsCopy&) = delete;
  AssetsCopy& operator=(const AssetsCopy&) = delete;
  // Puts a misspelt key first in the file's top object.
  void Break(const std::string& rel) {
    std::string text = Read(rel);
    text.insert(text.find('{') + 1, "\"lyaer\": 1,");
    Write(rel, text);
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(root_ / rel);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  std::string root() const { return root_.string(); }

 private:
  std::filesystem::path root_;
};
