/*
 * Matches template paths against fixed or numbered patterns, and keeps the list of declared paths.
 * A CodePath splits its pattern once when built, while both queries go through PatternMatches.
 */
#include "platform/code_paths.h"

#include <algorithm>
#include <cctype>

namespace eng {

namespace {
constexpr std::string_view kNumber = "<n>";

// The number is written in decimal with no leading zeros.
bool PatternMatches(std::string_view pattern, std::string_view path) {
  bool numbered = pattern.size() > kNumber.size() && pattern.substr(pattern.size() - kNumber.size()) == kNumber;
  if (!numbered) return path == pattern;
  std::string_view prefix = pattern.substr(0, pattern.size() - kNumber.size());
  if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix) return false;
  std::string_view n = path.substr(prefix.size());
  // "Archer/Zone0" and "Archer/Zone3" match, "Archer/Zone03" does not, as std::to_string would
  // never write it.
  if (n.size() > 1 && n[0] == '0') return false;
  // Nine digits always fit an int. The cast matters because isdigit is undefined for negative char
  // values.
  return n.size() <= 9 && std::all_of(n.begin(), n.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}
}  // namespace

CodePath::CodePath(std::string pattern, std::vector<Builder> builders)
    : pattern_(std::move(pattern)), builders_(std::move(builders)) {
  std::string_view p = pattern_;
  numbered_ = p.size() > kNumber.size() && p.substr(p.size() - kNumber.size()) == kNumber;
  prefix_ = numbered_ ? std::string(p.substr(0, p.size() - kNumber.size())) : pattern_;
}

bool CodePath::BuiltBy(std::string_view typeName, std::string_view templatePath) const {
  return std::any_of(builders_.begin(), builders_.end(), [&](const Builder& b) {
    // A builder with a `within` pattern does not match in a scene, where the template path is "".
    return b.type == typeName && (b.within.empty() || PatternMatches(b.within, templatePath));
  });
}

bool CodePath::Matches(std::string_view path) const { return PatternMatches(pattern_, path); }

namespace {
std::vector<const CodePath*>& Registry() {
  // Created on first use, so Add works even from another file's static initialisers.
  static std::vector<const CodePath*> all;
  return all;
}
}  // namespace

void CodePaths::Add(const CodePath& p) {
  auto& all = Registry();
  // Stores the address, so the CodePath must outlive the list's use. Duplicates are told by
  // address, not by pattern.
  if (std::find(all.begin(), all.end(), &p) == all.end()) all.push_back(&p);
}

const std::vector<const CodePath*>& CodePaths::All() { return Registry(); }

}  // namespace eng
