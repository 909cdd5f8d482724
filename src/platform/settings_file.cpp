/*
 * Reads the whole file into memory before parsing, with separate ways out for a missing file and a
 * bad one.
 */
#include "platform/settings_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/reflect.h"

namespace eng {

std::optional<nlohmann::json> ReadSettingsFile(const std::string& assetsRoot, const std::string& name) {
  std::string file = assetsRoot + "/" + name;
  if (!std::filesystem::exists(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error or empty text comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw LoadError("assets/" + name + ": malformed JSON");
  return j;
}

}  // namespace eng
