// The scenario runner: the headless game driven by a small text script, one
// command a line ('#' starts a comment):
//
//   seed 7 | store fresh | store FILE | set-key KEY VALUE
//   level N | scene N
//   wait SECONDS
//   tap X Y | tap-on BEHAVIOUR [OBJECT-NAME] [#K] | tap-button HANDLER [#K]
//   press X Y | drag X Y | release X Y
//   back | lose-focus | regain-focus   (the Back key, the window losing and regaining focus)
//   gold AMOUNT                  (sets the battle's gold)
//   run-until won|lost|ended LIMIT-SECONDS
//   run-frames N                 (exactly N game frames)
//
// It ends by printing one JSON line with the battle's state.
#pragma once
#include <functional>
#include <string>

#include "platform/world.h"

namespace game {

struct ScenarioResult {
  bool ok = false;       // false: the script is malformed or the data broken
  std::string error;     // "line 3: ..." when !ok
  std::string json;      // the summary line when ok
  std::string outcome;   // won, lost or running
};

// Runs a script's text. `scriptName` names it in error messages.
// `atEnd` sees the final world before it is torn down (to draw it, say).
// The game plays on `display` (the window a screenshot is taken in), so
// what fits itself to the screen does so as a player there sees it.
using ScenarioEnd = std::function<void(eng::World&, eng::Assets&)>;
// Where a scenario keeps saved progress: in memory unless `dataDir` names a
// folder (then its journal stays there when the script ends mid-battle);
// `resume` first resumes the unfinished battle found there; `replay` plays
// a journal file's battle to its end before the first line.
struct ScenarioStore {
  std::string dataDir;
  bool resume = false;
  std::string replay;  // a journal file: the battle it holds is played first
};
ScenarioResult RunScenario(const std::string& text, const std::string& scriptName,
                           const std::string& assetsDir = "", const ScenarioEnd& atEnd = {},
                           const eng::Display& display = {}, const ScenarioStore& store = {});
// Checks every line as RunScenario would, without playing: ok, or the first
// error with its line.
ScenarioResult CheckScenario(const std::string& text, const std::string& scriptName, const std::string& assetsDir = "");
ScenarioResult RunScenarioFile(const std::string& file, const std::string& assetsDir = "",
                               const ScenarioEnd& atEnd = {}, const eng::Display& display = {},
                               const ScenarioStore& store = {});

// Where a tap on this object lands, in view coordinates (0..1).
eng::Vec2 ViewPointOf(eng::World& world, eng::GameObject* o);
eng::Vec2 ViewPointOfWorld(eng::World& world, eng::Vec2 p);

}  // namespace game
