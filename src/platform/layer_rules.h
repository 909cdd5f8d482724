// Which collider layers meet, from assets/physics.json:
//
//   { "layers": { "Default": 0, "Road": 9, ... },
//     "meet": [ ["Default", "Default"], ["Default", "Road"], ... ] }
//
// Two named layers meet only if a pair lists them; a layer without a name
// meets every layer. Colliders of layers that do not meet are never paired:
// no tests, no events. Queries (taps, searches by radius) see every layer.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct LayerRules {
  uint32_t named = 0;  // bit i: layer i has a name
  std::vector<std::pair<int, int>> meet;
};

// No file: no rules (every layer meets every layer). A broken file throws
// LoadError naming the file and the field.
LayerRules ReadLayerRules(const std::string& assetsRoot);

}  // namespace eng
