// A settings file at the top of assets/ (physics.json, mixing.json).
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace eng {

// Its object; nothing when there is no such file. Anything but a JSON
// object throws LoadError naming the file as "assets/<name>".
std::optional<nlohmann::json> ReadSettingsFile(const std::string& assetsRoot, const std::string& name);

}  // namespace eng
