// What the windowed backend keeps of its sprites: the facts read from an
// SVG before rasterising, rasters kept by content and width, and the
// fingerprint that lets an unchanged frame go undrawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/draw_signature.h"
#include "platform/sprite_store.h"
#include "test_world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Checks three independent helpers that save drawing work: reading an SVG's shape and colour from
// its text, keeping finished rasters on disk, and reducing a frame to a number that tells whether
// it must be drawn again. The raster test works in a temporary cache folder that it removes
// afterwards; the others need no files. Each part is also given near misses, such as a rectangle
// one unit too narrow or one extra space, since a false match would show the wrong picture.
TEST(SpriteStore, SvgFacts) {
  // The aspect is width over height, so a viewBox of 40 by 20 gives 2, and 0 means unknown. Flat
  // means that one plain rectangle in a single colour covers the whole picture; rounded corners, a
  // stroke or a second shape rule it out.
  struct Case {
    const char* svg;
    float aspect;
    bool flat;
  } cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">
<rect width="10" height="10" fill="#000000"/></svg>)", 1, true},
      {R"(<svg viewBox="0 0 40 20"><rect x="0" y="0" width="40" height="20" fill="#336699" fill-opacity="0.5"/></svg>)", 2, true},
      {R"(<svg width="100" height="14" viewBox="0 0 100 14"><rect width="100" height="14" rx="4" fill="#5a1e16"/></svg>)", 100 / 14.f, false},
      {R"(<svg width="10" height="10"><rect width="9" height="10" fill="#000000"/></svg>)", 1, false},  // not all of it
      {R"(<svg width="10" height="10"><rect width="10" height="10" fill="#000"/><!-- c --></svg>)", 1, false},  // short colour
      {R"(<svg width="10" height="10"><rect width="10" height="10" fill="#000000"/><circle r="2"/></svg>)", 1, false},
      {R"(<svg width="10" height="10"><rect width="10" height="10" fill="#000000" stroke="#ffffff"/></svg>)", 1, false},
      {R"(<svg width="64" height="32"><circle cx="32" cy="16" r="16" fill="#ffffff"/></svg>)", 2, false},
      {R"(<svg><rect width="10" height="10" fill="#000000"/></svg>)", 0, false},  // no size: unknown
      {"not an svg", 0, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.svg);
    SvgFacts f = ReadSvgFacts(c.svg);
    EXPECT_NEAR(f.aspect, c.aspect, 1e-5f);
    EXPECT_EQ(f.flat, c.flat);
  }
  // The colour #336699 gives red 51 / 255 = 0.2 and blue 153 / 255 = 0.6, while alpha comes from
  // fill-opacity.
  SvgFacts half = ReadSvgFacts(cases[1].svg);
  EXPECT_NEAR(half.colour.r, 0x33 / 255.f, 1e-5f);
  EXPECT_NEAR(half.colour.b, 0x99 / 255.f, 1e-5f);
  EXPECT_NEAR(half.colour.a, 0.5f, 1e-5f);
}

TEST(SpriteStore, RastersAreKeptByContentAndWidth) {
  // The process id keeps test runs at the same time out of each other's folder; anything left
  // under that name is removed first.
  fs::path dir = fs::temp_directory_path() / ("sprite-store-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Has to be set before the folder is asked for, because the cache path is built from it.
  setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  std::string folder = SpriteCacheFolder();
  ASSERT_EQ(folder, (dir / "towerdefence" / "sprites").string());
  ASSERT_TRUE(fs::is_directory(folder));

  uint64_t key = ContentKey("<svg>one</svg>");
  // One added space is enough for another key, so an edited file never gets the old file's raster.
  EXPECT_NE(key, ContentKey("<svg>one </svg>"));
  // Rows padded to 4 pixels, as a surface may hold them; kept without the padding.
  const uint32_t padded[] = {1, 2, 3, 0xdead, 4, 5, 0xffffffffu, 0xbeef};
  SaveRaster(folder, key, 3, {3, 2, padded, 16});
  {
    // Lives in its own scope so that it is gone before the files are cut short below.
    KeptRaster back(folder, key, 3);
    const RasterView& v = back.view();
    ASSERT_TRUE(v.pixels);
    EXPECT_EQ(v.w, 3);
    EXPECT_EQ(v.h, 2);
    EXPECT_EQ(std::vector<uint32_t>(v.pixels, v.pixels + 6), (std::vector<uint32_t>{1, 2, 3, 4, 5, 0xffffffffu}));
  }
  EXPECT_FALSE(KeptRaster(folder, key, 4).view().pixels);                           // another width
  EXPECT_FALSE(KeptRaster(folder, ContentKey("<svg>two</svg>"), 3).view().pixels);  // another file
  // A cut-off file is not a raster.
  for (auto& e : fs::directory_iterator(folder)) fs::resize_file(e.path(), 20);
  // The six pixels alone need 24 bytes, so a file of 20 cannot hold them.
  EXPECT_FALSE(KeptRaster(folder, key, 3).view().pixels);
  fs::remove_all(dir);
}

TEST(DrawSignature, ChangesWithWhatIsDrawnOnly) {
  testing_world::TestWorld t;
  World& w = t.world();
  Display d;
  w.CreateObject("Camera")->AddComponent<Camera>();
  GameObject* o = w.CreateObject("thing");
  auto* s = o->AddComponent<SpriteRenderer>();
  s->sprite.name = "a";
  GameObject* label = w.CreateObject("label");
  auto* text = label->AddComponent<Text>();
  text->text = "hi";
  // The baseline for every case below; asking again without a change must give the same number.
  uint64_t before = DrawSignature(w, d);
  EXPECT_EQ(DrawSignature(w, d), before);
  w.CreateObject("empty");  // nothing drawn
  EXPECT_EQ(DrawSignature(w, d), before);
  // Each change comes with its undo. Returning to the baseline shows that the number depends on
  // the current state and not on how often something was changed, and it gives the next case a
  // clean start.
  struct Case {
    const char* what;
    std::function<void()> change, undo;
  } cases[] = {
      {"moved", [&] { o->setPosition({1, 0, 0}); }, [&] { o->setPosition({0, 0, 0}); }},
      {"turned", [&] { o->setLocalRotation(5); }, [&] { o->setLocalRotation(0); }},
      {"faded", [&] { s->animAlpha = 0.5f; }, [&] { s->animAlpha = 1; }},
      {"tinted", [&] { s->color = {1, 0, 0, 1}; }, [&] { s->color = Color::white(); }},
      {"another picture", [&] { s->sprite.name = "b"; }, [&] { s->sprite.name = "a"; }},
      {"hidden", [&] { o->SetActive(false); }, [&] { o->SetActive(true); }},
      {"text", [&] { text->text = "ho"; }, [&] { text->text = "hi"; }},
      {"screen", [&] { d.width = 800; }, [&] { d.width = Display{}.width; }},
      {"camera", [&] { w.mainCamera()->gameObject()->setPosition({0, 1, 0}); },
       [&] { w.mainCamera()->gameObject()->setPosition({0, 0, 0}); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_NE(DrawSignature(w, d), before);
    c.undo();
    EXPECT_EQ(DrawSignature(w, d), before);
  }
}

}  // namespace
