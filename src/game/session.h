// One running game: data, saved progress, a backend and the world.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/battle_journal.h"
#include "game/fixed_step.h"
#include "platform/engine.h"
#include "platform/backend.h"

namespace game {

struct SessionOptions {
  std::string assetsDir;    // default: the build's assets folder
  std::string dataDir;      // where saved progress lives; "" = user data folder
  bool memoryStore = false; // tests and scenarios: nothing written to disk
  uint64_t seed = 1;
  int level = 0;            // > 0: start in that level's battle (it must exist)
  int scene = -1;           // >= 0: start in that scene
};

// Registers every component the data may name (engine and game). Idempotent.
void RegisterAllTypes();

class Session {
 public:
  Session(const SessionOptions& opts, eng::Backend& backend);
  ~Session();
  // Loads the first scene, having checked every template it can reach;
  // false with `error` set when the data is broken (the world is then
  // empty and shows the error).
  bool Start(std::string* error);
  // The battle the store's journal holds, if it is one this game can play
  // again; a journal it cannot is dropped, and `discarded` says why.
  std::optional<ParsedJournal> UnfinishedBattle(std::string* discarded);
  // Starts by playing `journal` again, silently and undrawn, to the frame
  // it reached; the battle then goes on from there, paused.
  bool Resume(const ParsedJournal& journal, std::string* error);
  // Starts a replay: the journal's battle is played frame by frame as it
  // was, the player's own input ignored until its last frame.
  // It is shown on the screen shape it was recorded on, scaled into the
  // window, at `speed` times real time (fast-forward taps it holds add to
  // that).
  bool Replay(const ParsedJournal& journal, std::string* error);
  void SetReplaySpeed(double speed) { replaySpeed_ = speed; }
  // One frame: input, step, draw. False when the player closed the window.
  // Bad data met in a frame stops the game where it is and shows the error
  // (dataError()); a scene whose data is bad is refused and the current one
  // goes on, the error shown over it (refusedScene()).
  bool Frame();
  const std::string& dataError() const { return dataError_; }
  const std::string& refusedScene() const { return refusedScene_; }
  eng::World& world() { return *world_; }
  eng::Store& store() { return *store_; }
  eng::Assets& assets() { return *assets_; }
  eng::Backend& backend() { return backend_; }
  // Replaces the saved progress (scenario "store" lines) before Start.
  void UseStore(std::unique_ptr<eng::Store> s);
  // Sets the battle's gold (a scenario's "gold") before the next frame; the
  // journal keeps it, so a resume or replay sets it at the same frame.
  void SetGold(int amount);

 private:
  bool StartWith(const ParsedJournal* resume, std::string* error);
  // One fixed game frame with the input gathered for it.
  void StepGame();
  void StepWorld(const eng::PointerState& p, const eng::AppEvents& app);
  // The journal: begun when a battle loads, fed every frame, set aside as
  // the last battle's when the battle ends or is left.
  JournalStart StartRecord(uint64_t seed, int level);
  void BeginJournal(const JournalStart& start);
  void JournalFrame();
  void PlayAgain(const ParsedJournal& j);

  SessionOptions opts_;
  FixedStep fixed_;
  eng::Backend& backend_;
  JournalPointer pointer_;
  JournalWriter journal_;
  bool recording_ = false;
  bool outOfSight_ = false;  // said in the log when it changes, as a silent run's first clue
  std::optional<ParsedJournal> replay_;
  size_t replayNext_ = 0;
  double replaySpeed_ = 1;
  eng::PointerState replayPointer_;
  long journalFrame_ = 0;
  int battleScene_ = -1;
  std::unique_ptr<eng::Assets> assets_;
  std::unique_ptr<eng::Store> store_;
  std::unique_ptr<eng::World> world_;
  std::string dataError_, refusedScene_;
};

// The scene a session starts in for these options.
int StartScene(eng::Assets& assets, const SessionOptions& opts);

}  // namespace game
