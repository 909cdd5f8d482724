// A level added as data only, the way the README tells a designer to: a
// copy of level 10's template as level 11, a hero point and an eleventh
// flag on the map. It is reached from the map once level 10 is won and
// played to its end.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "assets_copy.h"
#include "game/scenario.h"

namespace {

// The object literal around the first `"name": "<name>"` in JSON text.
std::string ObjectNamed(const std::string& text, const std::string& name, size_t* begin = nullptr) {
  size_t at = text.find("\"name\": \"" + name + "\"");
  if (at == std::string::npos) return "";
  size_t open = text.rfind('{', at);
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '{') ++depth;
    if (text[i] == '}' && --depth == 0) {
      if (begin) *begin = open;
      return text.substr(open, i + 1 - open);
    }
  }
  return "";
}

void AddLevel11(AssetsCopy& a) {
  std::string level = a.Read("templates/Level/Level10.json");
  level.replace(level.find("\"Level10\""), 9, "\"Level11\"");
  a.Write("templates/Level/Level11.json", level);

  std::string battle = a.Read("scenes/Battle.json");
  size_t points = battle.find("[", battle.find("\"children\"", battle.find("\"name\": \"HeroPoints\"")));
  battle.insert(points + 1, R"({"name": "Level11", "position": [1, -4]},)");
  size_t listed = battle.find("\"HeroPoints/Level10\"") + std::string("\"HeroPoints/Level10\"").size();
  battle.insert(listed, R"(, "HeroPoints/Level11")");
  a.Write("scenes/Battle.json", battle);

  std::string map = a.Read("scenes/Map.json");
  size_t at = 0;
  std::string flag = ObjectNamed(map, "Flag10", &at);
  flag = std::regex_replace(flag, std::regex("Flag10"), "Flag11");
  flag = std::regex_replace(flag, std::regex(R"("indexLV": 10)"), R"("indexLV": 11)");
  flag = std::regex_replace(flag, std::regex(R"("title": "[^"]*")"), R"("title": "Level 11: Copied Throne")");
  flag = std::regex_replace(flag, std::regex(R"("position": \[[^\]]*\])"), R"("position": [6.6, -2.2])",
                            std::regex_constants::format_first_only);
  map.insert(at + ObjectNamed(map, "Flag10").size(), "," + flag);
  a.Write("scenes/Map.json", map);
}

TEST(NewLevel, AnEleventhLevelMadeOfDataOpensFromTheMapAndPlays) {
  AssetsCopy a("new-level");
  AddLevel11(a);
  const std::string fromMap =
      "seed 3\nstore fresh\nset-key Lock 11\nset-key Star10 3\nscene 1\nwait 1\n"
      "tap-on Level Flag11\nwait 0.5\ntap-button Battle\nwait 2\n";

  auto r = game::RunScenario(fromMap + "tap-on Circle_Spawn\nrun-until ended 1500\n", "level 11", a.root());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(r.json.find("\"level\":11"), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"outcome\":\"lost\""), std::string::npos) << r.json;
  EXPECT_NE(r.json.find("\"skipped\":0"), std::string::npos) << r.json;

  // Before level 10 is won its flag is not there to choose: no battle starts.
  auto locked = game::RunScenario(
      "seed 3\nstore fresh\nset-key Lock 10\nscene 1\nwait 1\ntap-on Level Flag11\nwait 0.5\n"
      "tap-button Battle\nwait 2\n",
      "locked", a.root());
  ASSERT_TRUE(locked.ok) << locked.error;
  EXPECT_NE(locked.json.find("\"scene\":1"), std::string::npos) << locked.json;
}

}  // namespace
