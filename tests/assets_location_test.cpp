/*
 * Checks the order in which LocateAssetsFrom picks the data folder by growing one temporary
 * program layout and asking again after each step. A choice added later outranks the ones before
 * it, which stay in place, so an expectation shows both the winner and what it beats. The folder
 * is unique to the object and is removed with it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/assets_location.h"

namespace fs = std::filesystem;

namespace {

// A prefix laid out as a game could be: bin/, bin/assets, share/towerdefence.
struct Layout {
  Layout() {
    std::string tmpl = (fs::temp_directory_path() / "assets-location-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so tmpl must be writable; root copies
    // the finished path.
    root = ::mkdtemp(tmpl.data());
    fs::create_directories(root / "bin");
  }
  ~Layout() { fs::remove_all(root); }
  void Data(const fs::path& dir) {
    fs::create_directories(dir / "scenes");
    // The scenes folder with a file in it is what separates game data from the empty assets folder
    // the test makes first.
    std::ofstream(dir / "scenes" / "build.json") << "[]";
  }
  std::string Base() const { return (root / "bin").string() + "/"; }
  fs::path root;
};

}  // namespace

TEST(AssetsLocation, ExplicitChoicesWinThenBesideTheProgramThenTheInstalledShareThenTheBuild) {
  Layout l;
  EXPECT_EQ(eng::LocateAssetsFrom("", "", l.Base(), "/compiled"), "/compiled");
  fs::create_directories(l.root / "bin" / "assets");  // a folder with no scenes is not game data
  EXPECT_EQ(eng::LocateAssetsFrom("", "", l.Base(), "/compiled"), "/compiled");
  l.Data(l.root / "share" / "towerdefence");
  EXPECT_EQ(eng::LocateAssetsFrom("", "", l.Base(), "/compiled"), (l.root / "share" / "towerdefence").string());
  l.Data(l.root / "bin" / "assets");
  EXPECT_EQ(eng::LocateAssetsFrom("", "", l.Base(), "/compiled"), (l.root / "bin" / "assets").string());
  EXPECT_EQ(eng::LocateAssetsFrom("", "/env", l.Base(), "/compiled"), "/env");
  EXPECT_EQ(eng::LocateAssetsFrom("/chosen", "/env", l.Base(), "/compiled"), "/chosen");
  EXPECT_EQ(eng::LocateAssetsFrom("", "", "", "/compiled"), "/compiled");  // no known program folder
}
