/*
 * Keeps drawn sprites as files between runs, and picks a few facts out of SVG text by plain string
 * search. A raster's file is named by content key and width, so SaveRaster and KeptRaster meet on
 * one path when given the same folder, key and width. An empty folder turns both into no-ops, and
 * a raster that cannot be loaded shows as an empty view.
 */
#include "platform/sprite_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace eng {

namespace fs = std::filesystem;

namespace {

// A file is these 4 bytes, width and height as int32 in the machine's byte order, then the pixel
// rows. SaveRaster and KeptRaster must agree on this layout.
constexpr char kMagic[4] = {'T', 'D', 'P', 'X'};

// Key 255 at width 64 gives "00000000000000ff-64.px".
std::string RasterFile(const std::string& folder, uint64_t key, int width) {
  char name[48];
  std::snprintf(name, sizeof name, "%016llx-%d.px", static_cast<unsigned long long>(key), width);
  return folder + "/" + name;
}

// The value of attribute `name` in a tag's text, or "".
std::string Attribute(const std::string& tag, const std::string& name) {
  for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
    // A match must start a word, or "width" would be found inside "stroke-width"; the '=' test
    // below likewise keeps "fill" from matching "fill-opacity".
    if (at > 0 && !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    size_t i = at + name.size();
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    size_t end = tag.find(tag[i], i + 1);
    if (end == std::string::npos) return "";
    return tag.substr(i + 1, end - i - 1);
  }
  return "";
}

// The elements after the root: name and attribute text of each opening tag.
std::vector<std::pair<std::string, std::string>> Elements(const std::string& body) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t lt = body.find('<'); lt != std::string::npos; lt = body.find('<', lt + 1)) {
    size_t gt = body.find('>', lt);
    if (gt == std::string::npos) break;
    char first = lt + 1 < body.size() ? body[lt + 1] : 0;
    if (first == '/' || first == '!' || first == '?') continue;  // closing tags, comments
    size_t name = lt + 1;
    while (name < gt && std::isalpha(static_cast<unsigned char>(body[name]))) ++name;
    // The name stops at the first non-letter, and a self-closing slash stays in the attribute
    // text: <rect x="0"/> gives "rect" and ` x="0"/`.
    out.push_back({body.substr(lt + 1, name - lt - 1), body.substr(name, gt - name)});
  }
  return out;
}

// An absent attribute gives `otherwise`, while "48px" gives -1, which callers' range checks turn
// down.
float Number(const std::string& s, float otherwise) {
  if (s.empty()) return otherwise;
  char* end = nullptr;
  float v = std::strtof(s.c_str(), &end);
  return end && *end == 0 ? v : -1;  // units or junk: not a plain number
}

}  // namespace

std::string SpriteCacheFolder() {
  std::string base;
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
    base = x;
  else if (const char* home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.cache";
  if (base.empty()) return "";
  std::string folder = base + "/towerdefence/sprites";
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The folder's presence decides, not the error from creating it.
  return fs::is_directory(folder, ec) ? folder : "";
}

SvgFacts ReadSvgFacts(const std::string& svg) {
  SvgFacts f;
  size_t open = svg.find("<svg");
  size_t close = open == std::string::npos ? open : svg.find('>', open);
  if (close == std::string::npos) return f;
  std::string root = svg.substr(open + 4, close - open - 4);
  float vw = 0, vh = 0;
  std::string box = Attribute(root, "viewBox");
  float vx = 0, vy = 0;
  if (!box.empty() && std::sscanf(box.c_str(), "%f %f %f %f", &vx, &vy, &vw, &vh) != 4) vw = vh = 0;
  // A missing size falls back to the viewBox: "0 0 64 32" alone gives an aspect of 2.
  float w = Number(Attribute(root, "width"), vw), h = Number(Attribute(root, "height"), vh);
  if (vw <= 0 || vh <= 0) {
    vw = w;
    vh = h;
  }
  if (w > 0 && h > 0) f.aspect = w / h;
  // Flat: the only element is a rectangle filling the view with one colour.
  std::string body = svg.substr(close + 1);
  std::vector<std::pair<std::string, std::string>> elements = Elements(body);
  // Any second opening tag, even a group or title, rules out flat.
  if (elements.size() != 1 || elements[0].first != "rect" || vw <= 0 || vh <= 0) return f;
  const std::string& rect = elements[0].second;
  // Each of these could change the rectangle's shape or colour, so its presence means a real
  // drawing is needed.
  for (const char* unsupported : {"rx", "ry", "stroke", "transform", "style", "opacity", "class", "filter", "mask"})
    if (!Attribute(rect, unsupported).empty()) return f;
  // x and y default to 0 as in SVG; a missing width or height becomes -1, which never equals the
  // positive view size.
  if (Number(Attribute(rect, "x"), 0) != vx || Number(Attribute(rect, "y"), 0) != vy ||
      Number(Attribute(rect, "width"), -1) != vw || Number(Attribute(rect, "height"), -1) != vh)
    return f;
  std::string fill = Attribute(rect, "fill");
  unsigned rgb = 0;
  // Only the #rrggbb form counts; "#f00" or a colour name leaves the picture not flat.
  if (fill.size() != 7 || fill[0] != '#' || std::sscanf(fill.c_str() + 1, "%6x", &rgb) != 1) return f;
  float alpha = Number(Attribute(rect, "fill-opacity"), 1);
  if (alpha < 0 || alpha > 1) return f;
  f.flat = true;
  // "#ff8000" becomes red 1, green 128/255 (about 0.5) and blue 0.
  f.colour = {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, alpha};
  return f;
}

// Mixes in one byte at a time, so order matters; the unsigned product wraps at 64 bits. Changing
// either constant changes the keys, and rasters already kept are no longer found.
uint64_t ContentKey(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

KeptRaster::KeptRaster(const std::string& folder, uint64_t key, int width) {
  if (folder.empty()) return;
  int fd = ::open(RasterFile(folder, key, width).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  constexpr size_t kHeader = 4 + 2 * sizeof(int32_t);
  // The header must fit before it is read below. The mapping outlives the descriptor, which is
  // closed either way.
  if (::fstat(fd, &st) == 0 && size_t(st.st_size) >= kHeader) {
#ifdef MAP_POPULATE
    // All of it is read at once: one fault in the kernel, not one a page.
    constexpr int kFlags = MAP_PRIVATE | MAP_POPULATE;
#else
    constexpr int kFlags = MAP_PRIVATE;
#endif
    void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, kFlags, fd, 0);
    if (map != MAP_FAILED) {
      map_ = map;
      size_ = size_t(st.st_size);
    }
  }
  ::close(fd);
  if (!map_) return;
  const char* bytes = static_cast<const char*>(map_);
  int32_t size[2];
  std::memcpy(size, bytes + 4, sizeof size);
  // The size must match exactly: 64 x 64 needs 12 + 16384 bytes. On a mismatch the view stays
  // empty, but map_ stays set so the destructor still unmaps it.
  if (std::memcmp(bytes, kMagic, 4) != 0 || size[0] != width || size[1] <= 0 || size[1] > 16384 ||
      size_ != kHeader + size_t(size[0]) * size_t(size[1]) * 4)
    return;
  view_ = {size[0], size[1], reinterpret_cast<const uint32_t*>(bytes + kHeader), size[0] * 4};
}

KeptRaster::~KeptRaster() {
  if (map_) ::munmap(map_, size_);
}

void SaveRaster(const std::string& folder, uint64_t key, int width, const RasterView& r) {
  // The width names the file and is checked on load, so a raster of another width could never be
  // used.
  if (folder.empty() || r.w != width || r.h <= 0 || !r.pixels) return;
  // Its own part file: two pictures of the same content may be saved at
  // once, by two threads or two running games.
  std::string file = RasterFile(folder, key, width);
  std::string part = file + "." + std::to_string(::getpid()) + "-" +
                     std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    int32_t size[2] = {r.w, r.h};
    out.write(kMagic, 4);
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    // Rows are written without their pitch padding, which is why a loaded view's pitch is width *
    // 4.
    for (int y = 0; y < r.h; ++y)
      out.write(reinterpret_cast<const char*>(r.pixels) + size_t(y) * r.pitch, std::streamsize(r.w) * 4);
    if (!out) {
      out.close();
      std::error_code ec;
      fs::remove(part, ec);
      return;
    }
  }
  std::error_code ec;
  // Within one folder the rename replaces an older file in a single step; a KeptRaster still
  // mapping that one keeps its pixels.
  fs::rename(part, file, ec);
}

}  // namespace eng
