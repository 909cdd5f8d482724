/*
 * Turns levels, heroes and upgrade branches into key strings, and reads and writes integers under
 * such keys in the current world's store.
 */
#include "battle/progress.h"

#include "platform/engine.h"

namespace progress {

namespace {
const char* BranchName(Branch b) {
  switch (b) {
    case Branch::Archer: return "Archer";
    case Branch::Barrack: return "Barrack";
    case Branch::Mage: return "Mage";
    case Branch::Cannon: return "Cannon";
    case Branch::Rain: return "Rain";
    case Branch::Solider: return "Solider";
  }
  return "";
}
}  // namespace

std::string LockKey() { return "Lock"; }
std::string StarKey(int level) { return "Star" + std::to_string(level); }
std::string CostKey() { return "Cost"; }
std::string HeroKey(int hero) { return "Hero" + std::to_string(hero); }
std::string RungKey() { return "Rung"; }
std::string BranchKey(Branch b) { return BranchName(b); }
// Node 2 of Archer gives "Archerupgrade2". Respelling a branch name or the joining word would
// leave values already saved under the old key unread.
std::string PerkKey(Branch b, int node) { return std::string(BranchName(b)) + "upgrade" + std::to_string(node); }

int Get(const std::string& key) { return eng::TheWorld().store().GetInt(key, 0); }
void Set(const std::string& key, int value) { eng::TheWorld().store().SetInt(key, value); }
bool Flag(const std::string& key) { return Get(key) == 1; }

}  // namespace progress
