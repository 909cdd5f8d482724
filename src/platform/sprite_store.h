// What the windowed backend keeps of its sprites between runs: rasters in
// the user's cache folder, keyed by the SVG's content and the width drawn
// (an edited file or a new size makes a new raster), and the few facts it
// reads from an SVG before rasterising it.
#pragma once
#include <cstdint>
#include <cstddef>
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

// ARGB pixels, w x h, each row `pitch` bytes after the one before.
struct RasterView {
  int w = 0, h = 0;
  const uint32_t* pixels = nullptr;
  int pitch = 0;
};

// A raster an earlier run kept, mapped from its file rather than read: the
// first battle frame draws some 20 MB of them, and each copy of that much
// fresh memory costs more than the drawing.
class KeptRaster {
 public:
  KeptRaster(const std::string& folder, uint64_t key, int width);
  ~KeptRaster();
  KeptRaster(const KeptRaster&) = delete;
  KeptRaster& operator=(const KeptRaster&) = delete;
  // Empty when there is none, or its file is short or not one of ours.
  const RasterView& view() const { return view_; }

 private:
  void* map_ = nullptr;
  size_t size_ = 0;
  RasterView view_;
};

// Written whole or not at all (a half-written file never loads).
void SaveRaster(const std::string& folder, uint64_t key, int width, const RasterView& r);

}  // namespace eng
