/*
 * Turns the physics settings into the bit mask and index pairs that PhysicsWorld::UseLayerRules
 * applies. Layers are read before pairs because each pair is resolved through the name table they
 * fill. The first problem found throws, so a caller never receives half-read rules.
 */
#include "platform/layer_rules.h"

#include <map>

#include "platform/reflect.h"
#include "platform/settings_file.h"

namespace eng {

namespace {
constexpr const char* kShown = "assets/physics.json";
constexpr int kLayerCount = 32;

[[noreturn]] void Fail(const std::string& field, const std::string& what) {
  throw LoadError(std::string(kShown) + ": " + field + ": " + what);
}
}  // namespace

LayerRules ReadLayerRules(const std::string& assetsRoot) {
  LayerRules rules;
  std::optional<nlohmann::json> file = ReadSettingsFile(assetsRoot, "physics.json");
  if (!file) return rules;
  nlohmann::json& j = *file;
  if (!j.contains("layers") || !j["layers"].is_object()) Fail("layers", "expected an object of layer names and numbers");
  std::map<std::string, int> byName;
  for (auto& [name, number] : j["layers"].items()) {
    if (!number.is_number_integer() || number.get<int>() < 0 || number.get<int>() >= kLayerCount)
      Fail("layers." + name, "expected a layer number from 0 to 31");
    int n = number.get<int>();
    // Two names may not share a number. The shift binds tighter than the mask, so this reads bit
    // n: with bits 0 and 9 set, n = 9 gives 1 and fails.
    if (rules.named >> n & 1u) Fail("layers." + name, "layer " + std::to_string(n) + " already has a name");
    rules.named |= 1u << n;
    byName[name] = n;
  }
  if (!j.contains("meet") || !j["meet"].is_array()) Fail("meet", "expected a list of pairs of layer names");
  for (size_t i = 0; i < j["meet"].size(); ++i) {
    const nlohmann::json& pair = j["meet"][i];
    std::string field = "meet[" + std::to_string(i) + "]";
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
      Fail(field, "expected a pair of layer names");
    int sides[2];
    for (int k = 0; k < 2; ++k) {
      auto it = byName.find(pair[k].get<std::string>());
      if (it == byName.end()) Fail(field, "unknown layer '" + pair[k].get<std::string>() + "'");
      sides[k] = it->second;
    }
    // Stored as written, repeats included. With Default as 0 and Road as 9, the pair Default, Road
    // becomes {0, 9}.
    rules.meet.push_back({sides[0], sides[1]});
  }
  return rules;
}

}  // namespace eng
