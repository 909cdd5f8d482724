// Template paths the code builds rather than reads from data: a fixed path
// ("Archer/Arrow") or a prefix the code appends a number to ("Archer/Zone<n>"),
// each with the behaviours whose code builds it. The game declares all of
// them in one place (src/game/template_paths.cpp) and builds its paths
// through them, so the loader can check every template a loaded behaviour may
// build, before the scene that holds it starts, instead of when the code
// first builds it in the middle of a battle.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class CodePath {
 public:
  // A behaviour whose code builds the path; with `within`, only that
  // behaviour inside templates of that pattern (the upgrade button of an
  // archer's menu builds archer towers).
  struct Builder {
    std::string type;
    std::string within;
  };
  // `pattern` is a template path, optionally ending in "<n>".
  CodePath(std::string pattern, std::vector<Builder> builders);
  // A numbered path: prefix + n ("Archer/Zone" + 2).
  std::string operator()(int n) const { return prefix_ + std::to_string(n); }
  // A fixed path.
  const std::string& path() const { return prefix_; }
  bool numbered() const { return numbered_; }
  const std::string& prefix() const { return prefix_; }
  const std::string& pattern() const { return pattern_; }
  const std::vector<Builder>& builders() const { return builders_; }
  // Does a `typeName` behaviour in template `templatePath` ("" in a scene)
  // build it?
  bool BuiltBy(std::string_view typeName, std::string_view templatePath) const;
  // Does `path` belong to this family ("Archer/Zone3" to "Archer/Zone<n>")?
  bool Matches(std::string_view path) const;

 private:
  std::string pattern_, prefix_;
  bool numbered_ = false;
  std::vector<Builder> builders_;
};

// The paths registered so far (the game registers its own at start-up).
class CodePaths {
 public:
  static void Add(const CodePath& p);
  static const std::vector<const CodePath*>& All();
};

}  // namespace eng
