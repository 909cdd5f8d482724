/*
 * Turns a load error into text a player can read and puts it on screen. ShowDataErrorPanel passes
 * the error through ForPlayer, which moves the last file named to the front, then through
 * WrapLines, which breaks it to 64 characters a line with WrapParagraph. The helpers keep no
 * state, and the wrapped text goes into one widget on a canvas of its own.
 */
#include "game/data_error_panel.h"

#include "platform/drawing.h"

namespace game {

namespace {

constexpr size_t kLineWidth = 64;
constexpr float kLineHeight = 0.32f;
constexpr int kOnTop = 1000;
constexpr std::string_view kFile = "assets/";

// Width must be at least 1, since a cut of zero would not shorten the word. With width 4, "ab
// cdefghij" becomes "ab", "cdef", "ghij"; lengths count bytes.
std::string WrapParagraph(const std::string& text, size_t width) {
  std::string out, line;
  auto flush = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    size_t space = text.find(' ', i);
    std::string word = text.substr(i, space == std::string::npos ? std::string::npos : space - i);
    i = space == std::string::npos ? text.size() : space + 1;
    while (word.size() > width) {  // a long path: cut it
      if (!line.empty()) flush();
      line = word.substr(0, width);
      word = word.substr(width);
      flush();
    }
    if (!line.empty() && line.size() + 1 + word.size() > width) flush();
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) flush();
  return out;
}
}  // namespace

std::string ForPlayer(const std::string& error) {
  size_t last = error.rfind(kFile);
  if (last == std::string::npos || last == 0) return error;
  std::string through;
  // Each file before the last is listed without its prefix: "assets/a.json: assets/b.json: bad"
  // gives "assets/b.json: bad", then "reached from a.json > here".
  for (size_t at = error.find(kFile); at < last; at = error.find(kFile, at + 1)) {
    size_t end = error.find(".json", at);
    if (end == std::string::npos || end > last) break;
    through += error.substr(at + kFile.size(), end + 5 - at - kFile.size()) + " > ";
  }
  return error.substr(last) + "\n\nreached from " + through + "here";
}

std::string WrapLines(const std::string& text, size_t width) {
  std::string out;
  size_t start = 0;
  // Equality lets a text that ends in a newline keep its empty last line; blank lines between
  // paragraphs survive too.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (start > 0) out += '\n';
    out += WrapParagraph(text.substr(start, end - start), width);
    start = end + 1;
  }
  return out;
}

eng::GameObject* ShowDataErrorPanel(eng::World& world, const std::string& error) {
  if (!world.mainCamera()) world.CreateObject("DataErrorCamera")->AddComponent<eng::Camera>();
  eng::GameObject* panel = world.CreateObject("DataError");
  auto* canvas = panel->AddComponent<eng::Canvas>();
  canvas->screenSpace = true;
  canvas->sortingOrder = kOnTop;
  eng::GameObject* line = world.CreateObject("Message", panel);
  auto* text = line->AddComponent<eng::Text>();
  text->text = WrapLines("The game data has an error:\n" + ForPlayer(error), kLineWidth);
  text->fontSize = kLineHeight;
  text->size = {16, 9};
  text->outline = true;
  text->color = {1, 0.9f, 0.6f, 1};
  return panel;
}

}  // namespace game
