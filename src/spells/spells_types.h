#pragma once

namespace spells {
// Makes the power buttons, markers and meteors known to the data loader.
void RegisterSpellTypes();
}  // namespace spells
