// One running game: data, saved progress, a backend and the world.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/backend.h"

namespace game {

struct SessionOptions {
  std::string assetsDir;    // default: the build's assets folder
  std::string dataDir;      // where saved progress lives; "" = user data folder
  bool memoryStore = false; // tests and scenarios: nothing written to disk
  uint64_t seed = 1;
  int level = 0;            // > 0: start in that level's battle
  int scene = -1;           // >= 0: start in that scene
};

// Registers every component the data may name (engine and game). Idempotent.
void RegisterAllTypes();

class Session {
 public:
  Session(const SessionOptions& opts, eng::Backend& backend);
  ~Session();
  // Loads the first scene; false with `error` set when the data is broken.
  bool Start(std::string* error);
  // One frame: input, step, draw. False when the player closed the window.
  bool Frame();
  eng::World& world() { return *world_; }
  eng::Store& store() { return *store_; }
  eng::Assets& assets() { return *assets_; }
  eng::Backend& backend() { return backend_; }
  // Replaces the saved progress (scenario "store" lines) before Start.
  void UseStore(std::unique_ptr<eng::Store> s);

 private:
  SessionOptions opts_;
  eng::Backend& backend_;
  std::unique_ptr<eng::Assets> assets_;
  std::unique_ptr<eng::Store> store_;
  std::unique_ptr<eng::World> world_;
};

// The scene a session starts in for these options.
int StartScene(eng::Assets& assets, const SessionOptions& opts);

}  // namespace game
