/*
 * Keeps a tower's purchases as one record per ability, in order of first purchase; buying again
 * overwrites the level and title.
 */
#include "towers/ability.h"

namespace towers {

bool KnownAbility(std::string_view ability) {
  for (const char* known : {"Chain", "Area", "Gun", "Poison", "Ray", "Golem", "Health", "Blades"})
    if (ability == known) return true;
  return false;
}

int AbilityHouse::AbilityLevel(std::string_view ability) const {
  for (auto& b : bought_)
    if (b.ability == ability) return b.level;
  return 0;
}

void AbilityHouse::Buy(std::string_view ability, int level, const std::string& title) {
  bool known = false;
  for (auto& b : bought_)
    if (b.ability == ability) {
      b.level = level;
      b.title = title;
      known = true;
    }
  if (!known) bought_.push_back({std::string(ability), title, level});
  // Called after the record is stored, so an override that reads AbilityLevel or BoughtSummary
  // already sees the new purchase.
  OnAbility(ability, level);
}

std::string AbilityHouse::BoughtSummary() const {
  std::string out;
  for (auto& b : bought_) {
    if (!out.empty()) out += ", ";
    out += b.title + " " + std::to_string(b.level);
  }
  return out;
}

}  // namespace towers
