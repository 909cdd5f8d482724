// The saved progress keys: the only place that spells the key strings.
// Values are integers; a key never written reads 0; flags hold 1 for yes.
#pragma once
#include <string>

namespace progress {

enum class Branch { Archer, Barrack, Mage, Cannon, Rain, Solider };
inline constexpr Branch kBranches[] = {Branch::Archer, Branch::Barrack, Branch::Mage,
                                       Branch::Cannon, Branch::Rain,    Branch::Solider};

inline constexpr int kMaxLevel = 20;  // stars beyond it never count
inline constexpr int kBranchNodes = 5;

std::string LockKey();              // highest level shown on the map
std::string StarKey(int level);     // stars of a level's latest victory
std::string CostKey();              // stars spent in the upgrade tree
std::string HeroKey(int hero);      // 1: this hero enters battles
std::string RungKey();              // vibration switch
std::string BranchKey(Branch b);    // which nodes of a branch can be bought
std::string PerkKey(Branch b, int node);  // 1 once node 1..5 is bought

// Through the current world's store.
int Get(const std::string& key);
void Set(const std::string& key, int value);
bool Flag(const std::string& key);  // holds exactly 1

}  // namespace progress
