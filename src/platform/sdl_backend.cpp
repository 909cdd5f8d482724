// The windowed backend: SDL2 renderer, SVG/PNG sprites through SDL2_image,
// text through SDL2_ttf, audio through the mixer sink.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/assets.h"
#include "platform/audio_crowd.h"
#include "platform/audio_mixer.h"
#include "platform/backend.h"
#include "platform/draw_signature.h"
#include "platform/drawing.h"
#include "platform/gl_warmup.h"
#include "platform/sprite_store.h"
#include "platform/world.h"

namespace eng {

namespace {

constexpr int kMaxRaster = 2048;
constexpr float kPi = 3.14159265358979f;

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

void LogOnce(const std::string& msg) {
  static std::set<std::string> seen;
  if (seen.insert(msg).second) Log("%s", msg.c_str());
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Runs job(0) .. job(n - 1), on as many threads as there are cores.
template <class Job>
void SideBySide(size_t n, const Job& job) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  for (size_t i = 0; i < n; ++i) job(i);
#else
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < n; i = next++) job(i);
  };
  size_t helpers = std::min<size_t>(n, std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  try {
    for (size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had: those started, and this one, do the rest.
  }
  work();
  for (auto& t : threads) t.join();
#endif
}

// ---------------------------------------------------------------- atlas

// A picture: a texture and the texels of it to draw.
struct Picture {
  SDL_Texture* tex = nullptr;
  SDL_Rect src{};
  // Where its visible texels are, within `src` and a texel wider each way
  // so that blending at the edge sees what it would without the cut; empty
  // when that is all of it.
  SDL_Rect visible{};
};

// The smallest rectangle holding every texel that is not fully clear.
SDL_Rect VisibleArea(const RasterView& v) {
  int x0 = v.w, y0 = v.h, x1 = -1, y1 = -1;
  for (int y = 0; y < v.h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(v.pixels) + size_t(y) * v.pitch);
    for (int x = 0; x < v.w; ++x)
      if (row[x] >> 24) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) return {0, 0, 0, 0};
  x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
  x1 = std::min(v.w - 1, x1 + 1), y1 = std::min(v.h - 1, y1 + 1);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}


// Small rasters share a few large textures, and flat quads draw from a
// white patch of the first: a battle's attackers, their shadows and bars
// then go to the renderer as a few dozen lists instead of hundreds, each a
// change of state and a flush the driver pays for. A battle's small
// rasters fill less than one page; a larger page costs start-up time.
class Atlas {
 public:
  explicit Atlas(SDL_Renderer* r) : r_(r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
      side_ = std::min({side_, info.max_texture_width, info.max_texture_height});
  }
  ~Atlas() { Clear(); }

  // Where the raster went; no texture when it is too large to share one.
  Picture Add(const RasterView& v) {
    if (v.w > side_ / 2 || v.h > side_ / 2) return {};
    int w = v.w + 2 * kPad, h = v.h + 2 * kPad;
    SDL_Rect slot{};
    Page* page = nullptr;
    for (auto& p : pages_)
      if (Room(*p, w, h, slot)) {
        page = p.get();
        break;
      }
    if (!page) {
      page = NewPage();
      if (!page || !Room(*page, w, h, slot)) return {};
    }
    // The edge texels repeated into the padding: a blended sample at the
    // edge sees what it would at the edge of a texture of its own.
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(v.pixels) +
                                                    size_t(std::clamp(y - kPad, 0, v.h - 1)) * size_t(v.pitch));
      for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = row[std::clamp(x - kPad, 0, v.w - 1)];
    }
    SDL_Rect at{slot.x, slot.y, w, h};
    if (SDL_UpdateTexture(page->tex, &at, px.data(), w * 4) != 0) {
      page->freed.push_back(slot);
      return {};
    }
    ++page->live;
    slots_[{page->tex, slot.x + kPad, slot.y + kPad}] = slot;
    SDL_Rect seen = VisibleArea(v);
    if (seen.w == v.w && seen.h == v.h) seen = {};
    return {page->tex, {slot.x + kPad, slot.y + kPad, v.w, v.h}, seen};
  }

  bool Owns(SDL_Texture* tex) const {
    return std::any_of(pages_.begin(), pages_.end(), [&](const auto& p) { return p->tex == tex; });
  }

  // Its room goes to a later raster that fits; a page left empty goes.
  void Remove(const Picture& pic) {
    auto slot = slots_.find({pic.tex, pic.src.x, pic.src.y});
    if (slot == slots_.end()) return;
    for (size_t i = 0; i < pages_.size(); ++i) {
      Page& p = *pages_[i];
      if (p.tex != pic.tex) continue;
      p.freed.push_back(slot->second);
      if (--p.live == 0 && i > 0) {  // the first holds the white patch
        SDL_DestroyTexture(p.tex);
        pages_.erase(pages_.begin() + long(i));
      }
      break;
    }
    slots_.erase(slot);
  }

  // Texels of pure white, well inside their patch so a blended sample
  // sees white too: a flat quad tinted by its vertices.
  Picture White() {
    if (pages_.empty() && !NewPage()) return {};
    return white_;
  }

  void Clear() {
    for (auto& p : pages_) SDL_DestroyTexture(p->tex);
    pages_.clear();
    slots_.clear();
  }

 private:
  static constexpr int kPad = 2;
  static constexpr int kWhite = 8;
  struct Page {
    SDL_Texture* tex = nullptr;
    int x = 0, y = 0, rowH = 0;  // the open row of the shelves, at the bottom
    int live = 0;
    std::vector<SDL_Rect> freed;
  };

  bool Room(Page& p, int w, int h, SDL_Rect& slot) {
    for (size_t i = 0; i < p.freed.size(); ++i)
      if (p.freed[i].w >= w && p.freed[i].h >= h) {
        slot = p.freed[i];
        p.freed.erase(p.freed.begin() + long(i));
        return true;
      }
    if (p.x + w > side_) {
      p.y += p.rowH;
      p.x = p.rowH = 0;
    }
    if (p.y + h > side_) return false;
    slot = {p.x, p.y, w, h};
    p.x += w;
    p.rowH = std::max(p.rowH, h);
    return true;
  }

  Page* NewPage() {
    SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side_, side_);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    pages_.push_back(std::make_unique<Page>());
    Page* p = pages_.back().get();
    p->tex = tex;
    if (pages_.size() == 1) {
      std::vector<uint32_t> white(kWhite * kWhite, 0xffffffffu);
      SDL_Rect at{0, 0, kWhite, kWhite};
      SDL_UpdateTexture(tex, &at, white.data(), kWhite * 4);
      white_ = {tex, {kWhite / 2 - 1, kWhite / 2 - 1, 2, 2}};
      p->x = kWhite;
      p->rowH = kWhite;
    }
    return p;
  }

  SDL_Renderer* r_;
  int side_ = 1024;
  std::vector<std::unique_ptr<Page>> pages_;
  std::map<std::tuple<SDL_Texture*, int, int>, SDL_Rect> slots_;  // by the picture's first texel
  Picture white_;
};

// ---------------------------------------------------------------- sprites

class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* r, Assets& a) : r_(r), assets_(a), folder_(SpriteCacheFolder()), atlas_(r) {}
  ~SpriteCache() { Clear(); }

  // A picture good for drawing `name` at w x h pixels; no texture if the
  // sprite cannot be drawn (said once) or is a flat colour (see Flat).
  Picture Get(const std::string& name, float w, float h, long frame) {
    Source& s = SourceFor(name);
    if (!s.ok || s.facts.flat) return {};
    if (!s.svg) {  // a PNG has one picture, whatever the size
      if (auto it = s.rasters.find(0); it != s.rasters.end()) return Use(it->second, frame);
      return Keep(name, 0, s, Upload(IMG_Load_RW(SDL_RWFromConstMem(s.bytes.data(), int(s.bytes.size())), 1)), frame);
    }
    int need = RasterWidth(s, w, h);
    // A raster a little wider serves too, so a sprite that an animation
    // swells and shrinks is not rasterised again at every size.
    if (auto it = s.rasters.lower_bound(need); it != s.rasters.end() && it->first <= need * kReuse)
      return Use(it->second, frame);
    Picture pic;
    if (noting_ && s.facts.aspect > 0) {
      Note(name, s, need);
      return {};
    }
    pic = Load(s, need);
    if (pic.tex && s.facts.aspect == 0) {
      // A file whose shape its header does not give: known now, check the
      // width covers the height too.
      s.facts.aspect = float(pic.src.w) / float(std::max(1, pic.src.h));
      int better = RasterWidth(s, w, h);
      if (better != need) {
        Release(pic);
        need = better;
        pic = Load(s, need);
      }
    }
    return Keep(name, need, s, pic, frame);
  }

  // The colour of a sprite that is one plain rectangle (drawn as a filled
  // quad, never rasterised), else null.
  const Color* Flat(const std::string& name) {
    Source& s = SourceFor(name);
    return s.ok && s.facts.flat ? &s.facts.colour : nullptr;
  }
  Picture White() { return atlas_.White(); }

  // While noting, a sprite without a texture yet is noted and left undrawn;
  // MakeNoted then reads or rasterises all of them side by side and uploads
  // them together. The first frame of a battle needs some twenty, three of
  // them as large as the screen; and a software renderer asked to change a
  // texture a list already drew from first finishes drawing that list.
  void Noting(bool on) { noting_ = on; }
  bool HasNoted() const { return !noted_.empty(); }
  void MakeNoted(long frame) {
    // The largest first, so the longest job is not the last to start.
    std::stable_sort(noted_.begin(), noted_.end(), [](const Noted& a, const Noted& b) { return a.width > b.width; });
    std::vector<std::unique_ptr<KeptRaster>> kept(noted_.size());
    std::vector<SDL_Surface*> made(noted_.size());
    SideBySide(noted_.size(), [&](size_t i) {
      const Noted& n = noted_[i];
      kept[i] = std::make_unique<KeptRaster>(folder_, n.source->key, n.width);
      if (!kept[i]->view().pixels) made[i] = Rasterise(*n.source, n.width);
    });
    for (size_t i = 0; i < noted_.size(); ++i) {
      const Noted& n = noted_[i];
      Picture pic = made[i] ? Upload(made[i]) : Upload(kept[i]->view());
      Keep(n.name, n.width, *n.source, pic, frame);
    }
    noted_.clear();
  }

  // Drops rasters not drawn for a while (old window sizes, gone objects).
  void Sweep(long frame) {
    if (frame % 300 != 0) return;
    for (auto& [name, s] : sources_)
      for (auto it = s.rasters.begin(); it != s.rasters.end();) {
        if (it->second.used < frame - 300) {
          Release(it->second.pic);
          it = s.rasters.erase(it);
        } else {
          ++it;
        }
      }
  }

  void Clear() {
    for (auto& [name, s] : sources_) {
      for (auto& [width, r] : s.rasters) Release(r.pic);
      s.rasters.clear();
    }
    atlas_.Clear();
  }

 private:
  static constexpr float kReuse = 1.25f;
  struct Raster {
    Picture pic;
    long used;
  };
  struct Source {
    bool ok = false;
    bool svg = false;
    std::string bytes;
    uint64_t key = 0;  // of the file's content
    SvgFacts facts;
    std::map<int, Raster> rasters;  // by width; a PNG's at 0
  };
  struct Noted {
    std::string name;
    Source* source;
    int width;
  };

  // Once per sprite and width, or a width a noted one serves too.
  void Note(const std::string& name, Source& s, int width) {
    for (const Noted& n : noted_)
      if (n.source == &s && n.width >= width && n.width <= width * kReuse) return;
    noted_.push_back({name, &s, width});
  }

  static Picture Use(Raster& r, long frame) {
    r.used = frame;
    return r.pic;
  }

  // No texture (said once) for a picture that did not load.
  Picture Keep(const std::string& name, int width, Source& s, const Picture& pic, long frame) {
    if (!pic.tex) {
      LogOnce("sprite '" + name + "' cannot be drawn: " + SDL_GetError());
      s.ok = false;
      return {};
    }
    auto [it, fresh] = s.rasters.try_emplace(width, Raster{pic, frame});
    if (!fresh) {  // made meanwhile (a noted one drawn twice)
      Release(pic);
      return Use(it->second, frame);
    }
    return pic;
  }

  Picture Upload(SDL_Surface* surf) {
    if (!surf) return {};
    SDL_Surface* argb = surf->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surf
                            : SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    Picture pic;
    if (argb && argb->w > 0 && argb->h > 0)
      pic = Upload({argb->w, argb->h, static_cast<const uint32_t*>(argb->pixels), argb->pitch});
    if (argb != surf) SDL_FreeSurface(argb);
    SDL_FreeSurface(surf);
    return pic;
  }

  // Into the atlas when small enough, else a texture of its own.
  Picture Upload(const RasterView& v) {
    if (Picture pic = atlas_.Add(v); pic.tex) return pic;
    SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, v.w, v.h);
    if (tex && SDL_UpdateTexture(tex, nullptr, v.pixels, v.pitch) != 0) {
      SDL_DestroyTexture(tex);
      return {};
    }
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return {tex, {0, 0, v.w, v.h}};
  }

  void Release(const Picture& pic) {
    if (atlas_.Owns(pic.tex))
      atlas_.Remove(pic);
    else if (pic.tex)
      SDL_DestroyTexture(pic.tex);
  }

  Source& SourceFor(const std::string& name) {
    auto [it, fresh] = sources_.try_emplace(name);
    Source& s = it->second;
    if (!fresh) return s;
    std::string file = assets_.SpriteFile(name);
    if (file.empty()) {
      LogOnce("sprite '" + name + "' is missing");
      return s;
    }
    if (!ReadWholeFile(file, s.bytes)) {
      LogOnce("sprite '" + name + "': cannot read " + file);
      return s;
    }
    s.svg = std::filesystem::path(file).extension() != ".png";
    if (s.svg) {
      s.key = ContentKey(s.bytes);
      s.facts = ReadSvgFacts(s.bytes);
    }
    s.ok = true;
    return s;
  }

  // SDL_image fits an SVG inside the asked size keeping its shape, so ask
  // by width, wide enough that the height is covered as well.
  static int RasterWidth(const Source& s, float w, float h) {
    float aspect = s.facts.aspect;
    float want = aspect > 0 ? std::max(w, h * aspect) : std::max(w, h);
    int width = static_cast<int>(std::ceil(std::clamp(want, 1.f, float(kMaxRaster)) - 1e-3f));
    if (aspect > 0) width = std::min(width, static_cast<int>(kMaxRaster * std::min(1.f, aspect)));
    return std::max(1, width);
  }

  // From the cache folder when an earlier run made it, else rasterised.
  Picture Load(const Source& s, int width) {
    if (KeptRaster kept(folder_, s.key, width); kept.view().pixels) return Upload(kept.view());
    return Upload(Rasterise(s, width));
  }

  // Rasterised, and kept in the cache folder for the next run. Touches
  // nothing shared, so several run at once.
  SDL_Surface* Rasterise(const Source& s, int width) const {
    SDL_RWops* rw = SDL_RWFromConstMem(s.bytes.data(), static_cast<int>(s.bytes.size()));
    SDL_Surface* surf = IMG_LoadSizedSVG_RW(rw, width, 0);
    SDL_RWclose(rw);
    if (!surf) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surf);
    if (argb && argb->w == width && !folder_.empty())
      SaveRaster(folder_, s.key, width, {argb->w, argb->h, static_cast<const uint32_t*>(argb->pixels), argb->pitch});
    return argb;
  }

  SDL_Renderer* r_;
  Assets& assets_;
  std::string folder_;
  std::unordered_map<std::string, Source> sources_;  // nodes: a Source never moves
  bool noting_ = false;
  std::vector<Noted> noted_;
  Atlas atlas_;
};

// ---------------------------------------------------------------- text

// The font ships with the game, so text looks the same on every system.
std::string FontFile(const Assets& assets, bool bold) {
  return assets.root() + (bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf");
}

class TextCache {
 public:
  explicit TextCache(const Assets& assets) : assets_(assets) {}
  ~TextCache() {
    Clear();
    CloseFonts();
  }

  struct Rendered {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };

  // `px` is the line height in pixels; `wrapPx` the width to wrap at (0:
  // only at line breaks).
  Rendered Get(SDL_Renderer* r, const Text& t, int px, int wrapPx) {
    SDL_Color fg{Byte(t.color.r), Byte(t.color.g), Byte(t.color.b), 255};
    std::string key = t.text + '\x1f' + std::to_string(px) + '\x1f' + std::to_string(fg.r) + ',' +
                      std::to_string(fg.g) + ',' + std::to_string(fg.b) + (t.bold ? "b" : "") +
                      (t.outline ? "o" : "") + t.align + '\x1f' + std::to_string(wrapPx);
    if (auto it = index_.find(key); it != index_.end()) {
      lru_.splice(lru_.begin(), lru_, it->second);
      return it->second->second;
    }
    Rendered out = Render(r, t, px, wrapPx, fg);
    if (!out.tex) return out;
    lru_.emplace_front(key, out);
    index_[key] = lru_.begin();
    if (lru_.size() > kCapacity) {
      SDL_DestroyTexture(lru_.back().second.tex);
      index_.erase(lru_.back().first);
      lru_.pop_back();
    }
    return out;
  }

  void Clear() {
    for (auto& [k, v] : lru_) SDL_DestroyTexture(v.tex);
    lru_.clear();
    index_.clear();
  }

 private:
  static constexpr size_t kCapacity = 256;

  TTF_Font* Font(bool bold, int px) {
    int key = px * 2 + (bold ? 1 : 0);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (fonts_.size() > 32) CloseFonts();  // many window sizes seen; start over
    std::string file = FontFile(assets_, bold);
    TTF_Font* f = TTF_OpenFont(file.c_str(), px);
    if (!f) {
      LogOnce("font " + file + " cannot be opened: " + TTF_GetError());
    } else if (int h = TTF_FontHeight(f); h > 0 && h != px) {
      // Point size is not line height; scale so a line is px tall.
      TTF_SetFontSize(f, std::max(1, static_cast<int>(std::lround(float(px) * px / h))));
    }
    fonts_[key] = f;
    return f;
  }

  void CloseFonts() {
    for (auto& [k, f] : fonts_)
      if (f) TTF_CloseFont(f);
    fonts_.clear();
  }

  Rendered Render(SDL_Renderer* r, const Text& t, int px, int wrapPx, SDL_Color fg) {
    TTF_Font* f = Font(t.bold, px);
    if (!f) return {};
    TTF_SetFontWrappedAlign(f, t.align == "left"    ? TTF_WRAPPED_ALIGN_LEFT
                               : t.align == "right" ? TTF_WRAPPED_ALIGN_RIGHT
                                                    : TTF_WRAPPED_ALIGN_CENTER);
    bool multiLine = wrapPx > 0 || t.text.find('\n') != std::string::npos;
    auto draw = [&](SDL_Color c) {
      return multiLine ? TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), c, wrapPx)
                       : TTF_RenderUTF8_Blended(f, t.text.c_str(), c);
    };
    SDL_Surface* surf = draw(fg);
    if (surf && t.outline) {
      constexpr int kOutline = 2;
      TTF_SetFontOutline(f, kOutline);
      SDL_Surface* back = draw(SDL_Color{20, 20, 24, 255});
      TTF_SetFontOutline(f, 0);
      if (back) {
        SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_BLEND);
        SDL_Rect at{kOutline, kOutline, surf->w, surf->h};
        SDL_BlitSurface(surf, nullptr, back, &at);
        SDL_FreeSurface(surf);
        surf = back;
      }
    }
    if (!surf) {
      LogOnce(std::string("text cannot be drawn: ") + TTF_GetError());
      return {};
    }
    Rendered out{SDL_CreateTextureFromSurface(r, surf), surf->w, surf->h};
    SDL_FreeSurface(surf);
    if (out.tex) SDL_SetTextureBlendMode(out.tex, SDL_BLENDMODE_BLEND);
    return out;
  }

  const Assets& assets_;
  std::unordered_map<int, TTF_Font*> fonts_;
  std::list<std::pair<std::string, Rendered>> lru_;
  std::unordered_map<std::string, std::list<std::pair<std::string, Rendered>>::iterator> index_;
};

// ---------------------------------------------------------------- batches

// Pictures drawn one after another from one texture (an atlas page, most
// of them) go to the renderer as one list of triangles, the tint in the
// vertices: a renderer pays far more per list than per pixel, and a battle
// draws a health bar back and fill per attacker, all alike.
//
// A software renderer also has a much cheaper way for an upright quad than
// for two triangles, and it takes it only while every corner of its list
// lies inside the view and the list is short enough to reach it whole. So
// upright quads are cut to the view here, and long lists are sent in parts.
class QuadBatch {
 public:
  explicit QuadBatch(SDL_Renderer* r) : r_(r) {}

  // The drawing area, from (0, 0); upright quads are cut to it.
  void SetView(float w, float h) { viewW_ = w, viewH_ = h; }

  // The quad turns clockwise by `angle` degrees about `pivot`, measured
  // from its top-left. A flat quad (from a patch of one colour) looks the
  // same sampled either way, so it never breaks a list.
  void Add(const Picture& pic, const SDL_FRect& dst, const SDL_FPoint& pivot, double angle, SDL_RendererFlip flip,
           SDL_Color col, bool flat = false) {
    int tw = 1, th = 1;
    SDL_QueryTexture(pic.tex, nullptr, nullptr, &tw, &th);
    const SDL_Rect* src = &pic.src;
    // Upright at its own size, a raster is copied pixel for pixel: sampling
    // the nearest texel then looks the same and costs a software renderer
    // a quarter of blending four.
    bool crisp = angle == 0 && std::fabs(float(src->w) - dst.w) <= 1 && std::fabs(float(src->h) - dst.h) <= 1;
    if (pic.tex != tex_ || (!flat && sampling_ != Sampling::Either && (sampling_ == Sampling::Nearest) != crisp) ||
        verts_.size() >= 4 * kMostQuads)
      Flush();
    tex_ = pic.tex;
    if (!flat) sampling_ = crisp ? Sampling::Nearest : Sampling::Linear;
    // Only the part holding visible texels is drawn: most of a small
    // picture's corners are clear, and clear pixels cost as much as any.
    SDL_Rect part = pic.visible.w > 0 ? pic.visible : SDL_Rect{0, 0, src->w, src->h};
    float fx0 = float(part.x) / float(src->w), fx1 = float(part.x + part.w) / float(src->w);
    float fy0 = float(part.y) / float(src->h), fy1 = float(part.y + part.h) / float(src->h);
    float u0 = float(src->x + part.x) / float(tw), u1 = float(src->x + part.x + part.w) / float(tw);
    float v0 = float(src->y + part.y) / float(th), v1 = float(src->y + part.y + part.h) / float(th);
    if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1), fx0 = 1 - fx0, fx1 = 1 - fx1, std::swap(fx0, fx1);
    if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1), fy0 = 1 - fy0, fy1 = 1 - fy1, std::swap(fy0, fy1);
    float lx0 = fx0 * dst.w, lx1 = fx1 * dst.w, ly0 = fy0 * dst.h, ly1 = fy1 * dst.h;  // from the top-left
    if (angle == 0) {
      AddUpright({dst.x + lx0, dst.y + ly0, lx1 - lx0, ly1 - ly0}, u0, v0, u1, v1, col);
      return;
    }
    float rad = static_cast<float>(angle) * kPi / 180.f, cs = std::cos(rad), sn = std::sin(rad);
    float ox = dst.x + pivot.x, oy = dst.y + pivot.y;
    auto corner = [&](float x, float y, float u, float v) {
      float dx = x - pivot.x, dy = y - pivot.y;
      return SDL_Vertex{{ox + dx * cs - dy * sn, oy + dx * sn + dy * cs}, col, {u, v}};
    };
    Push(corner(lx0, ly0, u0, v0), corner(lx1, ly0, u1, v0), corner(lx1, ly1, u1, v1), corner(lx0, ly1, u0, v1));
  }

  // Each list runs before the next is queued: the renderer would otherwise
  // merge lists of one texture into a list too long for its cheap way, and
  // draw them all with the sampling set last.
  void Flush() {
    if (verts_.empty()) return;
    SDL_SetTextureColorMod(tex_, 255, 255, 255);  // the vertices carry the tint
    SDL_SetTextureAlphaMod(tex_, 255);
    SDL_SetTextureScaleMode(tex_, sampling_ == Sampling::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderGeometry(r_, tex_, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    SDL_RenderFlush(r_);
    verts_.clear();
    indices_.clear();
    sampling_ = Sampling::Either;
  }

 private:
  enum class Sampling { Either, Nearest, Linear };
  // A software renderer takes a list in parts of 4095 corners; a part that
  // does not end on a whole quad loses the cheap way for all of it.
  static constexpr size_t kMostQuads = 680;

  // The part of the quad inside the view, its texture cut alike.
  void AddUpright(const SDL_FRect& dst, float u0, float v0, float u1, float v1, SDL_Color col) {
    float x0 = std::max(dst.x, 0.f), x1 = std::min(dst.x + dst.w, viewW_);
    float y0 = std::max(dst.y, 0.f), y1 = std::min(dst.y + dst.h, viewH_);
    if (x1 - x0 < 1e-2f || y1 - y0 < 1e-2f) return;
    // An edge left whole keeps its texel exactly: one a hair past the
    // picture loses the whole quad on a software renderer.
    auto cut = [](float a, float b, float from, float at, float size) {
      return at == from ? a : std::clamp(a + (b - a) * ((at - from) / size), std::min(a, b), std::max(a, b));
    };
    float cu0 = cut(u0, u1, dst.x, x0, dst.w), cu1 = x1 == dst.x + dst.w ? u1 : cut(u0, u1, dst.x, x1, dst.w);
    float cv0 = cut(v0, v1, dst.y, y0, dst.h), cv1 = y1 == dst.y + dst.h ? v1 : cut(v0, v1, dst.y, y1, dst.h);
    Push({{x0, y0}, col, {cu0, cv0}}, {{x1, y0}, col, {cu1, cv0}}, {{x1, y1}, col, {cu1, cv1}},
         {{x0, y1}, col, {cu0, cv1}});
  }

  void Push(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Vertex& d) {
    int first = static_cast<int>(verts_.size());
    verts_.insert(verts_.end(), {a, b, c, d});
    indices_.insert(indices_.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }

  SDL_Renderer* r_;
  SDL_Texture* tex_ = nullptr;
  Sampling sampling_ = Sampling::Either;
  float viewW_ = 1e9f, viewH_ = 1e9f;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
};

SDL_Color Tinted(const Color& c, float alpha) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)}; }

// ---------------------------------------------------------------- backend

class SdlBackend final : public Backend {
 public:
  explicit SdlBackend(Assets& a) : assets_(a) {}
  ~SdlBackend() override;
  bool Init(const SdlOptions& opts, std::string& error, const std::function<void(Backend&)>& meanwhile);

  bool BeginFrame(float& realDt, PointerState& pointer) override;
  void Render(World& world) override;
  bool Screenshot(const std::string& file) override;
  AudioSink& audio() override { return *audio_; }
  Display display() const override { return display_; }
  void ShowAs(const std::optional<Display>& shape) override {
    shownAs_ = shape;
    redraw_ = true;
  }
  AppEvents TakeAppEvents() override { return std::exchange(app_, {}); }

 private:
  // Events come in order within a frame (creating the renderer hides and
  // shows the window once): the last one says where the frame ends.
  void SetInSight(bool inSight) {
    app_.hidden = !inSight;
    app_.shown = inSight;
  }
  using Placed = PlacedWidget;

  void OpenAudio();
  void UpdateDisplay();
  void UpdateBox();
  Vec2 PixelToView(float x, float y) const;
  void PointerDown(float x, float y);
  void PointerUp(float x, float y);
  void PointerMove(float x, float y);
  void DropTextures();

  void DrawFrame(World& world);
  bool InView(const SDL_FRect& dst, const SDL_FPoint& pivot, double angle) const;
  void DrawBands(const Color& bg);
  void DrawFlat(const SDL_FRect& dst, const SDL_FPoint& pivot, double angle, const Color& c, const Color& tint,
                float alpha);
  void DrawSprites(World& world);
  void DrawSprite(const SpriteRenderer& s);
  void DrawCanvases(World& world);
  // A modal panel met on the way is put in `modals` (when given) to be
  // drawn after everything else.
  struct ModalPanel {
    GameObject* root;
    const Canvas* canvas;
    float scale;
  };
  void DrawWidgets(GameObject* o, const Canvas& cv, float scale, std::vector<ModalPanel>* modals);
  void DrawImage(const Image& img, const Canvas& cv, float scale);
  void DrawPie(const Picture& pic, const Placed& at, float fill, const Color& c, float alpha);
  void DrawText(const Text& t, const Canvas& cv, float scale);
  void DrawTurnPhone();

  Assets& assets_;
  bool videoUp_ = false, ttfUp_ = false, imgUp_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsync_ = false;
  bool rendered_ = false;
  // The world drawn last and what it looked like: a frame that would look
  // the same is not drawn again, and a screenshot draws the last one anew.
  World* lastWorld_ = nullptr;
  uint64_t lastLook_ = 0;
  bool redraw_ = true;   // the window needs a fresh picture whatever the world
  bool skipped_ = false;  // the last frame was not presented, so vsync did not pace it
  long frameNo_ = 0;
  std::unique_ptr<SpriteCache> sprites_;
  std::unique_ptr<QuadBatch> batch_;  // flushed before anything drawn another way
  std::unique_ptr<TextCache> text_;
  std::unique_ptr<AudioSink> audio_;
  std::unique_ptr<GlDriverWarmup> glWarmup_;

  float dpiOverride_ = 0;
  Display display_;
  // Another screen's shape shown in the window: drawn at its size, then
  // scaled by `scale_` and centred.
  std::optional<Display> shownAs_;
  float scale_ = 1, offsetX_ = 0, offsetY_ = 0;
  int outW_ = 0, outH_ = 0;
  ScreenFrame frameOut_;  // this frame's mapping from world and canvases to pixels
  SDL_Rect box_{0, 0, 1, 1};

  Uint64 lastCounter_ = 0;
  PointerState pointer_;
  AppEvents app_;
  enum class Holder { None, Mouse, Finger } holder_ = Holder::None;
  SDL_FingerID finger_ = 0;
};

SdlBackend::~SdlBackend() {
  glWarmup_.reset();
  audio_.reset();  // before the audio subsystem goes
  text_.reset();  // fonts close before TTF_Quit
  sprites_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (ttfUp_) TTF_Quit();
  if (imgUp_) IMG_Quit();
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool SdlBackend::Init(const SdlOptions& opts, std::string& error, const std::function<void(Backend&)>& meanwhile) {
  glWarmup_ = std::make_unique<GlDriverWarmup>();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL cannot start: ") + SDL_GetError();
    return false;
  }
  videoUp_ = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Nothing is drawn in depth: without depth and stencil buffers a software
  // renderer can take its fast path for upright pictures.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (opts.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  window_ = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.width,
                             opts.height, flags);
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  dpiOverride_ = opts.dpi;
  UpdateDisplay();  // from the window's pixels until the renderer reports its own
  // Starting the renderer (the GL driver loads) is most of a start; the
  // sound device opens, and the caller's work runs, beside it.
  auto rest = [&] {
    OpenAudio();
    if (meanwhile) meanwhile(*this);
  };
  std::exception_ptr failed;
  bool beside = false;
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  std::thread other;
  try {
    other = std::thread([&] {
      try {
        rest();
      } catch (...) {
        failed = std::current_exception();
      }
    });
    beside = true;
  } catch (const std::system_error&) {
    // No thread to be had: one after the other.
  }
#endif
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) error = std::string("no renderer: ") + SDL_GetError();
  glWarmup_->Done();
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
  if (beside) other.join();
#endif
  if (failed) std::rethrow_exception(failed);
  if (!renderer_) return false;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  vsync_ = info.flags & SDL_RENDERER_PRESENTVSYNC;
  imgUp_ = true;
  IMG_Init(IMG_INIT_PNG);
  if (TTF_Init() == 0)
    ttfUp_ = true;
  else
    LogOnce(std::string("no text: ") + TTF_GetError());
  sprites_ = std::make_unique<SpriteCache>(renderer_, assets_);
  batch_ = std::make_unique<QuadBatch>(renderer_);
  text_ = std::make_unique<TextCache>(assets_);
  if (!beside) {
    UpdateDisplay();
    rest();
  }
  UpdateDisplay();
  return true;
}

void SdlBackend::OpenAudio() {
  std::string report;
  audio_ = OpenMixerAudio(assets_.root() + "/sounds", &report);
  if (!report.empty()) Log("%s", report.c_str());
  if (!audio_) audio_ = std::make_unique<SilentAudioSink>();
  CrowdRules rules;
  try {
    rules = ReadCrowdRules(assets_.root());
  } catch (const LoadError& e) {
    Log("%s; sound goes on with the usual limits.", e.what());  // a broken mix is no reason to stop
  }
  audio_ = std::make_unique<CrowdLimitedAudioSink>(
      std::move(audio_), [] { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); },
      rules);
}

// ---- pointer and time

#ifdef __EMSCRIPTEN__
constexpr bool kBrowserPacesFrames = true;  // and a wait there would only spin
#else
constexpr bool kBrowserPacesFrames = false;
#endif

// SDL 2 has no notch query, so the safe area is the whole window; the
// density comes from the display the window is on.
void SdlBackend::UpdateDisplay() {
  if (renderer_)
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
  else
    SDL_GetWindowSizeInPixels(window_, &outW_, &outH_);
  outW_ = std::max(outW_, 1);
  outH_ = std::max(outH_, 1);
  if (shownAs_) {
    display_ = *shownAs_;
    scale_ = std::min(outW_ / float(std::max(display_.width, 1)), outH_ / float(std::max(display_.height, 1)));
    offsetX_ = (outW_ - display_.width * scale_) / 2;
    offsetY_ = (outH_ - display_.height * scale_) / 2;
    UpdateBox();
    return;
  }
  scale_ = 1;
  offsetX_ = offsetY_ = 0;
  display_.width = outW_;
  display_.height = outH_;
  display_.safe = {0, 0, float(outW_), float(outH_)};
  float ddpi = 0;
  int index = SDL_GetWindowDisplayIndex(window_);
  if (dpiOverride_ > 0)
    display_.dpi = dpiOverride_;
  else if (index >= 0 && SDL_GetDisplayDPI(index, &ddpi, nullptr, nullptr) == 0 && ddpi >= 50 && ddpi <= 1000)
    display_.dpi = ddpi;
  else
    display_.dpi = 0;
  UpdateBox();
}

// In drawing units: display pixels, the scale applied by the renderer.
void SdlBackend::UpdateBox() {
  frameOut_ = MakeScreenFrame(display_, frameOut_.halfHeight, frameOut_.camera);
  const PixelRect& b = frameOut_.box;
  box_ = {int(std::lround(offsetX_ / scale_ + b.x)), int(std::lround(offsetY_ / scale_ + b.y)), int(b.w), int(b.h)};
}

Vec2 SdlBackend::PixelToView(float x, float y) const {
  return {(x / scale_ - box_.x) / float(box_.w), 1.f - (y / scale_ - box_.y) / float(box_.h)};
}

// Mouse positions are in window points, which differ from renderer pixels
// on high-density screens.
SDL_FPoint WindowToPixel(SDL_Window* win, int outW, int outH, float x, float y) {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(win, &ww, &wh);
  return {x * outW / float(std::max(ww, 1)), y * outH / float(std::max(wh, 1))};
}

void SdlBackend::PointerDown(float x, float y) {
  Vec2 v = PixelToView(x, y);
  if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return;  // on the bars
  pointer_.pressed = pointer_.held = true;
  pointer_.view = v;
}

void SdlBackend::PointerUp(float x, float y) {
  pointer_.view = PixelToView(x, y);
  if (!pointer_.held) return;
  pointer_.held = false;
  pointer_.released = true;
}

void SdlBackend::PointerMove(float x, float y) { pointer_.view = PixelToView(x, y); }

void SdlBackend::DropTextures() {
  sprites_->Clear();
  text_->Clear();
  redraw_ = true;
}

bool SdlBackend::BeginFrame(float& realDt, PointerState& pointer) {
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 now = SDL_GetPerformanceCounter();
  if ((!vsync_ || skipped_) && !kBrowserPacesFrames && lastCounter_) {
    // Without vsync, keep to about 60 frames a second instead of spinning.
    double spent = double(now - lastCounter_) / double(freq);
    if (spent < 1.0 / 60) SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
    now = SDL_GetPerformanceCounter();
  }
  realDt = lastCounter_ ? static_cast<float>(double(now - lastCounter_) / double(freq)) : 1.f / 60.f;
  lastCounter_ = now;

  UpdateDisplay();
  pointer_.pressed = pointer_.released = false;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_KEYDOWN:
        if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) app_.back = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) app_.focusLost = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) app_.focusGained = true;
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN || e.window.event == SDL_WINDOWEVENT_MINIMIZED) SetInSight(false);
        if (e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED) SetInSight(true);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
          redraw_ = true;
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        app_.focusLost = true;
        SetInSight(false);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        app_.focusGained = true;
        SetInSight(true);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (holder_ != Holder::None) break;
        {
          SDL_FPoint p = WindowToPixel(window_, outW_, outH_, e.button.x, e.button.y);
          PointerDown(p.x, p.y);
          if (pointer_.held) holder_ = Holder::Mouse;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (holder_ == Holder::Mouse) {
          SDL_FPoint p = WindowToPixel(window_, outW_, outH_, e.button.x, e.button.y);
          PointerUp(p.x, p.y);
          holder_ = Holder::None;
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || holder_ == Holder::Finger) break;
        {
          SDL_FPoint p = WindowToPixel(window_, outW_, outH_, e.motion.x, e.motion.y);
          PointerMove(p.x, p.y);
        }
        break;
      case SDL_FINGERDOWN:
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || holder_ != Holder::None) break;
        PointerDown(e.tfinger.x * outW_, e.tfinger.y * outH_);
        if (pointer_.held) {
          holder_ = Holder::Finger;
          finger_ = e.tfinger.fingerId;
        }
        break;
      case SDL_FINGERMOTION:
        if (holder_ == Holder::Finger && e.tfinger.fingerId == finger_)
          PointerMove(e.tfinger.x * outW_, e.tfinger.y * outH_);
        break;
      case SDL_FINGERUP:
        if (holder_ == Holder::Finger && e.tfinger.fingerId == finger_) {
          PointerUp(e.tfinger.x * outW_, e.tfinger.y * outH_);
          holder_ = Holder::None;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        DropTextures();
        break;
      default:
        break;
    }
  }
  pointer = pointer_;
  return open;
}

// ---- drawing

void SdlBackend::Render(World& world) {
  UpdateDisplay();
  world.SetDisplay(display_);
  lastWorld_ = &world;
  uint64_t look = DrawSignature(world, display_);
  skipped_ = !redraw_ && rendered_ && look == lastLook_;
  if (skipped_) return;
  sprites_->Noting(true);
  DrawFrame(world);
  sprites_->Noting(false);
  if (sprites_->HasNoted()) {
    sprites_->MakeNoted(frameNo_);
    DrawFrame(world);  // again, now with every sprite
  }
  SDL_RenderPresent(renderer_);
  rendered_ = true;
  redraw_ = false;
  lastLook_ = look;
  sprites_->Sweep(++frameNo_);
}

// Straight into the window: one pass, no picture kept aside.
void SdlBackend::DrawFrame(World& world) {
  frameOut_ = world.screen();
  Camera* cam = world.mainCamera();
  Color bg = cam ? cam->background : Color{0.1f, 0.1f, 0.12f, 1};
  SDL_RenderSetScale(renderer_, scale_, scale_);
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  SDL_RenderClear(renderer_);
  DrawBands(bg);
  SDL_RenderSetViewport(renderer_, &box_);
  batch_->SetView(float(box_.w), float(box_.h));

  if (frameOut_.portrait) {
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderSetViewport(renderer_, nullptr);
    DrawTurnPhone();
  } else {
    DrawSprites(world);
    DrawCanvases(world);
    batch_->Flush();
  }

  SDL_RenderSetScale(renderer_, 1, 1);
  SDL_RenderSetViewport(renderer_, nullptr);
}

// Beside a view of another shape than the screen, a shade darker. A clear
// costs a renderer next to nothing, so the view's colour is the clear's and
// only these bands are drawn.
void SdlBackend::DrawBands(const Color& bg) {
  float w = float(outW_) / scale_, h = float(outH_) / scale_;
  float x0 = float(box_.x), x1 = float(box_.x + box_.w), y0 = float(box_.y), y1 = float(box_.y + box_.h);
  batch_->SetView(w, h);
  Color dark{bg.r * 0.5f, bg.g * 0.5f, bg.b * 0.5f, 1};
  for (SDL_FRect band : {SDL_FRect{0, 0, x0, h}, SDL_FRect{x1, 0, w - x1, h}, SDL_FRect{x0, 0, x1 - x0, y0},
                         SDL_FRect{x0, y1, x1 - x0, h - y1}})
    if (band.w >= 1 && band.h >= 1) DrawFlat(band, {0, 0}, 0, dark, {1, 1, 1, 1}, 1);
  batch_->Flush();
}

// Does the picture, turned clockwise by `angle` degrees about `pivot`,
// touch the view? Off-screen pictures (the ground's mirrored copies beside
// a 16:9 view, the battle's doors slid open) cost the renderer as much as
// shown ones.
bool SdlBackend::InView(const SDL_FRect& dst, const SDL_FPoint& pivot, double angle) const {
  float rad = static_cast<float>(angle) * kPi / 180.f, cs = std::cos(rad), sn = std::sin(rad);
  float ox = dst.x + pivot.x, oy = dst.y + pivot.y;
  float x0 = ox, x1 = ox, y0 = oy, y1 = oy;
  for (SDL_FPoint c : {SDL_FPoint{0, 0}, {dst.w, 0}, {dst.w, dst.h}, {0, dst.h}}) {
    float dx = c.x - pivot.x, dy = c.y - pivot.y;
    float x = ox + dx * cs - dy * sn, y = oy + dx * sn + dy * cs;
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  return x1 > 0 && x0 < box_.w && y1 > 0 && y0 < box_.h;
}

// A flat sprite: a filled quad in its colour times the tint, turned
// clockwise by `angle` degrees about `pivot` (from the quad's top-left).
void SdlBackend::DrawFlat(const SDL_FRect& dst, const SDL_FPoint& pivot, double angle, const Color& c,
                          const Color& tint, float alpha) {
  Color col{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  Picture white = sprites_->White();
  if (white.tex) batch_->Add(white, dst, pivot, angle, SDL_FLIP_NONE, Tinted(col, alpha), true);
}

void SdlBackend::DrawSprites(World& world) {
  std::vector<SpriteRenderer*> list;
  const TypeInfo* sprite = &TypeOf<SpriteRenderer>();  // it has no subclasses: no cast per component
  world.ForEachActive([&](GameObject* o) {
    for (auto& c : o->components())
      if (&c->type() == sprite) {
        auto* s = static_cast<SpriteRenderer*>(c.get());
        if (s->enabled() && s->shown && !s->sprite.empty()) list.push_back(s);
      }
  });
  std::stable_sort(list.begin(), list.end(),
                   [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
  for (auto* s : list) DrawSprite(*s);
}

void SdlBackend::DrawSprite(const SpriteRenderer& s) {
  GameObject* o = s.gameObject();
  Vec3 scale = o->lossyScale();
  float w = std::fabs(s.size.x * scale.x) * frameOut_.ppu, h = std::fabs(s.size.y * scale.y) * frameOut_.ppu;
  if (w < 0.5f || h < 0.5f) return;
  Vec2 at = frameOut_.WorldToPixel(o->position().xy());
  bool flipX = scale.x < 0, flipY = scale.y < 0;
  // The pivot, measured from the top-left of the picture as drawn.
  float px = (flipX ? 1 - s.pivot.x : s.pivot.x) * w;
  float py = (flipY ? s.pivot.y : 1 - s.pivot.y) * h;
  SDL_FRect dst{at.x - px, at.y - py, w, h};
  SDL_FPoint centre{px, py};
  if (!InView(dst, centre, -o->rotation())) return;
  if (const Color* flat = sprites_->Flat(s.sprite.name)) {
    DrawFlat(dst, centre, -o->rotation(), *flat, s.color, s.animAlpha);
    return;
  }
  Picture pic = sprites_->Get(s.sprite.name, w, h, frameNo_);
  if (!pic.tex) return;
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  batch_->Add(pic, dst, centre, -o->rotation(), static_cast<SDL_RendererFlip>(flip), Tinted(s.color, s.animAlpha));
}

void SdlBackend::DrawCanvases(World& world) {
  std::vector<Canvas*> list;
  const TypeInfo* canvas = &TypeOf<Canvas>();
  world.ForEachActive([&](GameObject* o) {
    for (auto& c : o->components())
      if (&c->type() == canvas && c->enabled()) list.push_back(static_cast<Canvas*>(c.get()));
  });
  std::stable_sort(list.begin(), list.end(), [](const Canvas* a, const Canvas* b) {
    if (a->screenSpace != b->screenSpace) return !a->screenSpace;
    return a->sortingOrder < b->sortingOrder;
  });
  std::vector<ModalPanel> modals;
  for (auto* c : list) DrawWidgets(c->gameObject(), *c, CanvasScale(*c, frameOut_), &modals);
  for (auto& m : modals) DrawWidgets(m.root, *m.canvas, m.scale, nullptr);
}

void SdlBackend::DrawWidgets(GameObject* o, const Canvas& cv, float scale, std::vector<ModalPanel>* modals) {
  auto* own = o->GetComponent<Canvas>();
  if (own && own != &cv) return;  // a nested canvas draws its own widgets
  if (modals && o->GetComponent<Modal>()) {
    modals->push_back({o, &cv, scale});
    return;
  }
  for (auto& c : o->components()) {
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(c.get())) {
      if (img->shown && !img->sprite.empty()) DrawImage(*img, cv, scale);
    } else if (auto* t = dynamic_cast<const Text*>(c.get())) {
      if (!t->text.empty()) DrawText(*t, cv, scale);
    }
  }
  for (auto* ch : o->children())
    if (ch->activeSelf()) DrawWidgets(ch, cv, scale, modals);
}

void SdlBackend::DrawImage(const Image& img, const Canvas& cv, float scale) {
  Placed at = PlaceWidget(img, cv, scale, frameOut_);
  if (at.w < 0.5f || at.h < 0.5f) return;
  float fill = std::clamp(img.fillAmount, 0.f, 1.f);
  bool partial = img.fillMethod != "none" && fill < 1;
  if (partial && fill <= 0) return;
  SDL_FRect whole{at.centre.x - at.w / 2, at.centre.y - at.h / 2, at.w, at.h};
  if (!InView(whole, {at.w / 2, at.h / 2}, at.angle)) return;  // the battle's doors, slid open
  const Color* flat = sprites_->Flat(img.sprite.name);
  Picture pic = flat ? sprites_->White() : sprites_->Get(img.sprite.name, at.w, at.h, frameNo_);
  if (!pic.tex) return;
  if (partial && img.fillMethod == "radial") {
    Color c = img.color;
    if (flat) c = {c.r * flat->r, c.g * flat->g, c.b * flat->b, c.a * flat->a};
    DrawPie(pic, at, fill, c, img.animAlpha);
    return;
  }
  const SDL_Rect full{pic.src};
  SDL_Rect& src = pic.src;
  if (partial) pic.visible = {};  // measured on the whole picture
  SDL_FRect dst{at.centre.x - at.w / 2, at.centre.y - at.h / 2, at.w, at.h};
  if (partial && img.fillMethod == "horizontal") {
    src.w = static_cast<int>(std::lround(full.w * fill));
    dst.w = at.w * fill;
  } else if (partial && img.fillMethod == "vertical") {
    src.h = static_cast<int>(std::lround(full.h * fill));
    src.y = full.y + full.h - src.h;
    dst.y += at.h * (1 - fill);
    dst.h = at.h * fill;
  }
  SDL_FPoint pivot{at.centre.x - dst.x, at.centre.y - dst.y};  // turn about the whole widget's centre
  if (flat) {
    if (dst.w > 0 && dst.h > 0) DrawFlat(dst, pivot, at.angle, *flat, img.color, img.animAlpha);
    return;
  }
  if (src.w <= 0 || src.h <= 0) return;
  batch_->Add(pic, dst, pivot, at.angle, SDL_FLIP_NONE, Tinted(img.color, img.animAlpha));
}

// A pie clockwise from the top, as triangles from the centre to the
// rectangle's edge; the corners are vertices so the edge stays straight.
void SdlBackend::DrawPie(const Picture& pic, const Placed& at, float fill, const Color& c, float alpha) {
  batch_->Flush();
  float end = fill * 360.f;
  std::vector<float> angles{0};
  for (float corner : {45.f, 135.f, 225.f, 315.f})
    if (corner < end) angles.push_back(corner);
  angles.push_back(end);

  SDL_Color col{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * alpha)};
  float rad = at.angle * kPi / 180.f, cs = std::cos(rad), sn = std::sin(rad);
  int tw = 1, th = 1;
  SDL_QueryTexture(pic.tex, nullptr, nullptr, &tw, &th);
  auto vertex = [&](float u, float v) {  // u right, v up, 0..1 across the widget
    float x = (u - 0.5f) * at.w, y = (0.5f - v) * at.h;
    SDL_FPoint texel{(float(pic.src.x) + u * float(pic.src.w)) / float(tw),
                     (float(pic.src.y) + (1 - v) * float(pic.src.h)) / float(th)};
    return SDL_Vertex{{at.centre.x + x * cs - y * sn, at.centre.y + x * sn + y * cs}, col, texel};
  };
  std::vector<SDL_Vertex> verts{vertex(0.5f, 0.5f)};
  for (float a : angles) {
    float dx = std::sin(a * kPi / 180.f), dy = std::cos(a * kPi / 180.f);
    float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    verts.push_back(vertex(0.5f + dx * k, 0.5f + dy * k));
  }
  std::vector<int> idx;
  for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) idx.insert(idx.end(), {0, i, i + 1});
  // The vertex colours carry the tint; a leftover texture tint would apply twice.
  SDL_SetTextureColorMod(pic.tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(pic.tex, 255);
  SDL_SetTextureScaleMode(pic.tex, SDL_ScaleModeLinear);
  SDL_RenderGeometry(renderer_, pic.tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void SdlBackend::DrawText(const Text& t, const Canvas& cv, float scale) {
  if (!ttfUp_) return;
  Placed at = PlaceWidget(t, cv, scale, frameOut_);
  float lineUnits = t.fontSize * std::fabs(t.gameObject()->lossyScale().y) * scale;
  int px = std::min(512, static_cast<int>(std::lround(lineUnits * frameOut_.ppu)));
  if (px < 3) return;
  int wrapPx = t.wrap ? std::max(1, static_cast<int>(at.w)) : 0;
  TextCache::Rendered r = text_->Get(renderer_, t, px, wrapPx);
  if (!r.tex) return;
  float x = t.align == "left"    ? at.centre.x - at.w / 2
            : t.align == "right" ? at.centre.x + at.w / 2 - r.w
                                 : at.centre.x - r.w / 2.f;
  SDL_FRect dst{x, at.centre.y - r.h / 2.f, float(r.w), float(r.h)};
  SDL_FPoint pivot{at.centre.x - dst.x, at.centre.y - dst.y};
  batch_->Add({r.tex, {0, 0, r.w, r.h}}, dst, pivot, at.angle, SDL_FLIP_NONE,
              {255, 255, 255, Byte(t.color.a * t.animAlpha)});
}

// A portrait window: no game (the session holds it paused), only the ask.
void SdlBackend::DrawTurnPhone() {
  float w = float(outW_), h = float(outH_), u = std::min(w, h) / 10;
  SDL_SetRenderDrawColor(renderer_, 24, 30, 22, 255);
  SDL_RenderClear(renderer_);
  auto outline = [&](SDL_FRect r, Uint8 a) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 240, 226, 190, a);
    float t = std::max(2.f, u * 0.18f);
    SDL_FRect sides[4] = {{r.x, r.y, r.w, t}, {r.x, r.y + r.h - t, r.w, t}, {r.x, r.y, t, r.h}, {r.x + r.w - t, r.y, t, r.h}};
    SDL_RenderFillRectsF(renderer_, sides, 4);
  };
  // The phone as held now, faint, and as it should be held.
  outline({w / 2 - 1.6f * u, h * 0.36f - 2.6f * u, 3.2f * u, 5.2f * u}, 90);
  outline({w / 2 - 2.6f * u, h * 0.36f - 1.6f * u, 5.2f * u, 3.2f * u}, 255);
  if (!ttfUp_) return;
  auto line = [&](const char* text, float y, float px, bool bold) {
    Text t;
    t.text = text;
    t.bold = bold;
    t.color = {0.94f, 0.89f, 0.75f, 1};
    TextCache::Rendered r = text_->Get(renderer_, t, std::max(12, int(px)), 0);
    if (!r.tex) return;
    SDL_FRect dst{(w - r.w) / 2, y - r.h / 2.f, float(r.w), float(r.h)};
    SDL_RenderCopyF(renderer_, r.tex, nullptr, &dst);
  };
  line("Turn your phone", h * 0.66f, u * 0.9f, true);
  line("The battle waits for you in landscape.", h * 0.66f + u * 1.1f, u * 0.5f, false);
}

bool SdlBackend::Screenshot(const std::string& file) {
  if (!rendered_ || !lastWorld_) return false;
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, outW_, outH_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) return false;
  // After a present the window's buffer is undefined: the last world is
  // drawn once more, read back and not shown. Only a screenshot pays that.
  DrawFrame(*lastWorld_);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, surf->pixels, surf->pitch) == 0;
  ok = ok && IMG_SavePNG(surf, file.c_str()) == 0;
  if (!ok) Log("screenshot %s failed: %s", file.c_str(), SDL_GetError());
  SDL_FreeSurface(surf);
  return ok;
}

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(Assets& assets, const SdlOptions& opts, std::string* error,
                                        const std::function<void(Backend&)>& meanwhile) {
  auto b = std::make_unique<SdlBackend>(assets);
  std::string err;
  if (!b->Init(opts, err, meanwhile)) {
    if (error) *error = err;
    return nullptr;
  }
  return b;
}

}  // namespace eng
