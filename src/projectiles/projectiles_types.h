#pragma once

namespace projectiles {
// Makes the shots, their hit effects and the towers' range zones known to
// the data loader.
void RegisterProjectileTypes();
}  // namespace projectiles
