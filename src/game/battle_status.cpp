#include "game/battle_status.h"

namespace game {

BattleStatus ReadBattleStatus(eng::World&) { return {}; }

}  // namespace game
