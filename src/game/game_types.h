// The game's side of start-up: its components and its launch options.
#pragma once

namespace game {

struct SessionOptions;

// Makes every game behaviour known to the data loader.
void RegisterGameTypes();
// Hands command-line choices (the level to play) to the game before the
// first scene loads.
void ApplyLaunchOptions(const SessionOptions& opts);

}  // namespace game
