// What the windowed backend keeps of its sprites between runs: rasters in
// the user's cache folder, keyed by the SVG's content and the width drawn
// (an edited file or a new size makes a new raster), and the few facts it
// reads from an SVG before rasterising it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace eng {

// $XDG_CACHE_HOME/towerdefence/sprites (else ~/.cache/...), made if
// missing; "" when there is none (then nothing is kept).
std::string SpriteCacheFolder();

struct SvgFacts {
  float aspect = 0;   // width / height from the root's size or viewBox; 0 unknown
  bool flat = false;  // one plain rectangle over the whole picture
  Color colour;       // its colour, when flat
};
SvgFacts ReadSvgFacts(const std::string& svg);

uint64_t ContentKey(const std::string& bytes);

// ARGB pixels, w x h, row after row.
struct Raster {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
};
bool LoadRaster(const std::string& folder, uint64_t key, int width, Raster& out);
// Written whole or not at all (a half-written file never loads).
void SaveRaster(const std::string& folder, uint64_t key, int width, const Raster& r);

}  // namespace eng
