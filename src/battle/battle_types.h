// The battle core's behaviours, made known to the data loader.
#pragma once

namespace battle {

void RegisterBattleTypes();

}  // namespace battle
