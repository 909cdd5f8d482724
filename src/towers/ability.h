// Abilities a top-level tower buys from its menu with gold, each by name
// and level. A tower keeps what it bought until it is sold; the info panel
// lists it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace towers {

// The abilities some tower sells: "Chain", "Area" (lightning), "Gun",
// "Poison" (archers), "Ray", "Golem" (mage), "Health", "Blades" (barracks).
bool KnownAbility(std::string_view ability);

class AbilityHouse {
 public:
  virtual ~AbilityHouse() = default;
  // Does this tower sell `ability` now? A tower may withdraw one once a
  // rival ability is bought.
  virtual bool Sells(std::string_view ability) const = 0;
  // The artillery line's prices follow its own perk.
  virtual bool ArtilleryLine() const { return false; }

  // 0 until bought.
  int AbilityLevel(std::string_view ability) const;
  // Records the level and the title the info panel shows, then lets the
  // tower put it to work; its next attack uses it.
  void Buy(std::string_view ability, int level, const std::string& title);
  // "Chain 2, Area 1"; "" when nothing was bought.
  std::string BoughtSummary() const;

 protected:
  virtual void OnAbility(std::string_view ability, int level) = 0;

 private:
  struct Bought {
    std::string ability, title;
    int level;
  };
  std::vector<Bought> bought_;
};

}  // namespace towers
