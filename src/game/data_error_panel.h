// What the player sees when game data does not load: the error, file and
// field, over whatever scene is showing (or an empty screen at start-up).
// Built from engine parts alone, since the data itself is in doubt.
#pragma once
#include <string>

#include "platform/world.h"

namespace game {

eng::GameObject* ShowDataErrorPanel(eng::World& world, const std::string& error);

// An error as a player reads it: the file and field at fault first, then
// the files that led to it ("reached from scenes/Battle.json > ...").
std::string ForPlayer(const std::string& error);

// The message broken into lines of at most `width` characters, at spaces
// where it can.
std::string WrapLines(const std::string& text, size_t width);

}  // namespace game
