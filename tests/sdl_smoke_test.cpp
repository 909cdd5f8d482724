// The windowed backend draws real frames. Needs a display; CTest provides
// one with xvfb-run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL2/SDL_image.h>  // to read the screenshot back

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/engine.h"

namespace {

namespace fs = std::filesystem;
using eng::Vec2;

struct Rgb {
  int r, g, b;
};

// A screenshot read back, addressed in world units of a camera at `cam`
// with half-height 5. The window, 1280 x 480, is wider than 21:9, so the
// view is 1120 x 480 with bars of 80 px at the sides.
constexpr int kWinW = 1280, kWinH = 480, kBar = 80, kPpu = 48;
class Shot {
 public:
  explicit Shot(const std::string& file) {
    if (SDL_Surface* s = IMG_Load(file.c_str())) {
      surf_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(s);
    }
  }
  ~Shot() {
    if (surf_) SDL_FreeSurface(surf_);
  }
  bool ok() const { return surf_ && surf_->w == kWinW && surf_->h == kWinH; }
  Rgb At(int x, int y) const {
    Uint32 p = static_cast<const Uint32*>(surf_->pixels)[y * surf_->pitch / 4 + x];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  }
  Rgb AtWorld(Vec2 w, Vec2 cam = {}) const {
    return At(int(kWinW / 2 + (w.x - cam.x) * kPpu), int(kWinH / 2 - (w.y - cam.y) * kPpu));
  }
  int CountNear(Rgb c, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(At(x, y), c);
    return n;
  }
  static bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 12 && std::abs(a.g - b.g) <= 12 && std::abs(a.b - b.b) <= 12;
  }

 private:
  SDL_Surface* surf_ = nullptr;
};

::testing::AssertionResult Is(Rgb got, Rgb want) {
  if (Shot::Near(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << "), expected ("
                                       << want.r << "," << want.g << "," << want.b << ")";
}

constexpr Rgb kBackground{51, 102, 153};  // camera colour (0.2, 0.4, 0.6)
constexpr Rgb kBars{26, 51, 77};          // the same, darkened
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

class SdlSmoke : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("sdl_smoke_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
    fs::create_directories(dir_ / "sprites");
    fs::copy(fs::path(TD_ASSETS_DIR) / "fonts", dir_ / "fonts");  // text needs the game's font
    // White, so the tint alone decides the colour on screen.
    std::ofstream(dir_ / "sprites" / "square.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
           "<rect width='64' height='64' fill='#ffffff'/></svg>";
    assets_ = std::make_unique<eng::Assets>(dir_.string());
    std::string error;
    backend_ = eng::MakeSdlBackend(*assets_, {kWinW, kWinH, 0, true, "smoke"}, &error);
    ASSERT_TRUE(backend_) << error;
    world_ = std::make_unique<eng::World>(*assets_, audio_, store_);
    camera_ = world_->CreateObject("Camera")->AddComponent<eng::Camera>();
    camera_->background = {0.2f, 0.4f, 0.6f, 1};
  }
  void TearDown() override {
    world_.reset();
    backend_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  eng::SpriteRenderer* Sprite(Vec2 at, eng::Color tint, int order = 0) {
    auto* o = world_->CreateObject("Sprite");
    o->setPosition({at.x, at.y, 0});
    auto* s = o->AddComponent<eng::SpriteRenderer>();
    s->sprite = {"square"};
    s->color = tint;
    s->sortingOrder = order;
    return s;
  }
  eng::Canvas* ScreenCanvas() {
    auto* c = world_->CreateObject("Canvas")->AddComponent<eng::Canvas>();
    c->screenSpace = true;
    return c;
  }
  std::unique_ptr<Shot> Render() {
    backend_->Render(*world_);
    std::string file = (dir_ / "shot.png").string();
    EXPECT_TRUE(backend_->Screenshot(file));
    auto shot = std::make_unique<Shot>(file);
    EXPECT_TRUE(shot->ok());
    return shot;
  }

  fs::path dir_;
  std::unique_ptr<eng::Assets> assets_;
  std::unique_ptr<eng::Backend> backend_;
  eng::RecordingAudioSink audio_;
  eng::MemoryStore store_;
  std::unique_ptr<eng::World> world_;
  eng::Camera* camera_ = nullptr;
};

TEST_F(SdlSmoke, DrawsSpritesAndTextInsideTheView) {
  Vec2 cam{1, 0};
  camera_->gameObject()->setPosition({cam.x, cam.y, 0});
  auto* big = Sprite({3, 1}, {1, 0, 0, 1});
  big->size = {2, 2};
  // Bottom-left pivot, mirrored: the picture extends to the left of its point.
  auto* mirrored = Sprite({-4, -2}, {0, 1, 0, 1});
  mirrored->pivot = {0, 0};
  mirrored->gameObject()->setLocalScale({-1, 1, 1});
  // Higher order wins although it comes first in the scene.
  Sprite({0, -3}, {0, 0, 1, 1}, 1);
  Sprite({0, -3}, {1, 1, 0, 1}, 0);
  auto* canvas = ScreenCanvas();
  auto* label = world_->CreateObject("Label", canvas->gameObject());
  label->setLocalPosition({0, 3.5f, 0});
  auto* text = label->AddComponent<eng::Text>();
  text->text = "HELLO";
  text->size = {8, 1};
  text->fontSize = 1;
  text->bold = true;

  auto shot = Render();
  ASSERT_TRUE(shot->ok());
  EXPECT_TRUE(Is(shot->At(5, 5), kBars));
  EXPECT_TRUE(Is(shot->At(kWinW - 5, 475), kBars));
  EXPECT_TRUE(Is(shot->At(kBar + 5, 5), kBackground));
  EXPECT_TRUE(Is(shot->AtWorld({3, 1}, cam), kRed));
  EXPECT_TRUE(Is(shot->AtWorld({3.8f, 1.8f}, cam), kRed));
  EXPECT_TRUE(Is(shot->AtWorld({4.3f, 1}, cam), kBackground));
  EXPECT_TRUE(Is(shot->AtWorld({-4.5f, -1.5f}, cam), kGreen));
  EXPECT_TRUE(Is(shot->AtWorld({-3.5f, -1.5f}, cam), kBackground));
  EXPECT_TRUE(Is(shot->AtWorld({0, -3}, cam), kBlue));
  // Screen-space text stays centred on the view, not on the camera's world position.
  int letters = shot->CountNear(kWhite, kWinW / 2 - 150, 240 - 4 * kPpu - 24, kWinW / 2 + 150, 240 - 3 * kPpu + 24);
  EXPECT_GT(letters, 250);
  EXPECT_EQ(shot->CountNear(kWhite, 0, 0, kWinW, kWinH), letters);
}

// Pictures go out in runs of one texture: the order of the scene holds
// across the runs, a mirrored picture shows its far side first, and one
// whose point is off the view but which is turned into it is drawn.
TEST_F(SdlSmoke, PicturesKeepOrderMirrorAndReachIntoTheViewWhenTurned) {
  std::ofstream(dir_ / "sprites" / "halves.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='32' viewBox='0 0 64 32'>"
         "<rect width='32' height='32' fill='#ff0000'/><rect x='32' width='32' height='32' fill='#0000ff'/></svg>";
  auto halves = [&](Vec2 at, int order) {
    auto* s = Sprite(at, {1, 1, 1, 1}, order);
    s->sprite = {"halves"};
    s->size = {4, 2};
    return s;
  };
  std::ofstream(dir_ / "sprites" / "dot.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' "
                                                 "viewBox='0 0 64 64'><circle cx='32' cy='32' r='32' fill='#00ff00'/></svg>";
  halves({-6, 2}, 0);
  auto* dot = Sprite({-6, 2}, {1, 1, 1, 1}, 1);  // another texture between two runs of the first
  dot->sprite = {"dot"};
  dot->size = {1, 1};
  halves({-4, 2}, 2);                                // over the square's right half
  halves({4, 2}, 0)->gameObject()->setLocalScale({-1, 1, 1});
  auto* bar = Sprite({13.5f, -2}, {0, 1, 0, 1});  // the view ends at x = 11.7
  bar->size = {6, 0.5f};
  bar->pivot = {0, 0.5f};
  bar->gameObject()->setRotation(180);  // from its point, leftwards into the view

  auto shot = Render();
  ASSERT_TRUE(shot->ok());
  EXPECT_TRUE(Is(shot->AtWorld({-6.8f, 2}), kRed));
  EXPECT_TRUE(Is(shot->AtWorld({-6.3f, 2}), kGreen));
  EXPECT_TRUE(Is(shot->AtWorld({-5.7f, 2}), kRed)) << "drawn later, the second picture covers the dot";
  EXPECT_TRUE(Is(shot->AtWorld({-3, 2}), kBlue));
  EXPECT_TRUE(Is(shot->AtWorld({3, 2}), kBlue)) << "mirrored";
  EXPECT_TRUE(Is(shot->AtWorld({5, 2}), kRed));
  EXPECT_TRUE(Is(shot->AtWorld({10, -2}), kGreen));
  EXPECT_TRUE(Is(shot->AtWorld({10, -1}), kBackground));
}

// A picture is drawn only where its texels can show: a quad cut by the
// view's edge and one trimmed of its clear margins must still show each
// part of the picture in its place, mirrored or not; a solid picture drawn
// half see-through still blends.
TEST_F(SdlSmoke, PicturesCutToTheViewAndToTheirVisiblePartShowEachPartInItsPlace) {
  // A block of four colours with clear margins of 8, 16, 4 and 20 texels
  // (left, right, top, bottom).
  std::ofstream(dir_ / "sprites" / "quarters.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' viewBox='0 0 64 64'>"
         "<rect x='8' y='4' width='20' height='20' fill='#ff0000'/><rect x='28' y='4' width='20' height='20' "
         "fill='#00ff00'/><rect x='8' y='24' width='20' height='20' fill='#0000ff'/><rect x='28' y='24' "
         "width='20' height='20' fill='#ffffff'/></svg>";
  auto quarters = [&](Vec2 at, float scaleX) {
    auto* s = Sprite(at, {1, 1, 1, 1});
    s->sprite = {"quarters"};
    s->size = {4, 4};  // a texel is 1/16 unit: the block spans x -1.5..1 and y -0.75..1.75 about its point
    s->gameObject()->setLocalScale({scaleX, 1, 1});
  };
  quarters({-11, 2}, 1);  // the view's left edge is at x = -11.67
  quarters({4, 4}, -1);   // mirrored, its top beyond the view's top at y = 5
  std::ofstream(dir_ / "sprites" / "banner.svg")  // too large to share a texture; two shapes, so not flat
      << "<svg xmlns='http://www.w3.org/2000/svg' width='600' height='50' viewBox='0 0 600 50'>"
         "<rect width='600' height='50' fill='#ff0000'/><circle cx='25' cy='25' r='20' fill='#ff0000'/></svg>";
  for (float y : {-2.f, -4.f}) {
    auto* s = Sprite({0, y}, {1, 1, 1, y < -3 ? 0.5f : 1.f});
    s->sprite = {"banner"};
    s->size = {12.5f, 1.04f};
  }

  auto shot = Render();
  ASSERT_TRUE(shot->ok());
  EXPECT_TRUE(Is(shot->AtWorld({-11.5f, 3.2f}), kRed)) << "the cut quarter keeps its own texels";
  EXPECT_TRUE(Is(shot->AtWorld({-11.1f, 3.2f}), kGreen));
  EXPECT_TRUE(Is(shot->AtWorld({-11.5f, 1.6f}), kBlue));
  EXPECT_TRUE(Is(shot->AtWorld({-10.4f, 3.2f}), kGreen));
  EXPECT_TRUE(Is(shot->AtWorld({-10.4f, 1.6f}), kWhite));
  EXPECT_TRUE(Is(shot->AtWorld({-9.8f, 2}), kBackground)) << "the clear margin stays clear";
  EXPECT_TRUE(Is(shot->At(kBar - 5, kWinH / 2 - 2 * kPpu), kBars)) << "nothing drawn beside the view";
  EXPECT_TRUE(Is(shot->AtWorld({3.5f, 4.8f}), kGreen)) << "mirrored: the right-hand quarters on the left";
  EXPECT_TRUE(Is(shot->AtWorld({4.5f, 4.8f}), kRed));
  EXPECT_TRUE(Is(shot->AtWorld({3.5f, 4}), kWhite));
  EXPECT_TRUE(Is(shot->AtWorld({5.3f, 4}), kBlue));
  EXPECT_TRUE(Is(shot->AtWorld({2.7f, 4}), kBackground)) << "the wide margin, mirrored to the left";
  EXPECT_TRUE(Is(shot->AtWorld({0, -2}), kRed));
  EXPECT_TRUE(Is(shot->AtWorld({0, -4}), Rgb{153, 51, 76})) << "a solid picture at half alpha still blends";
}

// Small pictures share a few textures, so a picture's texels start where
// the packing put it: a fill of one far into its texture still shows its
// own part of its own picture.
TEST_F(SdlSmoke, AFillOfAPictureInASharedTextureShowsItsOwnPart) {
  camera_->background = {0, 0, 0, 1};
  // Two wide pictures fill the first row of the texture, so the next goes
  // below them.
  for (const char* name : {"wide1", "wide2"}) {
    std::ofstream(dir_ / "sprites" / (std::string(name) + ".svg"))
        << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='8' viewBox='0 0 64 8'><rect width='64' "
           "height='8' fill='#ff0000'/><circle cx='4' cy='4' r='4' fill='#ff0000'/></svg>";
    auto* s = Sprite({-4, 4}, {1, 1, 1, 1});
    s->sprite = {name};
    s->size = {10, 1.25f};
  }
  std::ofstream(dir_ / "sprites" / "twotone.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'><rect width='32' "
         "height='16' fill='#00ff00'/><rect y='16' width='32' height='16' fill='#0000ff'/></svg>";
  auto* canvas = ScreenCanvas();
  auto* fill = world_->CreateObject("Fill", canvas->gameObject())->AddComponent<eng::Image>();
  fill->sprite = {"twotone"};
  fill->size = {2, 2};
  fill->gameObject()->setLocalPosition({0, -3, 0});
  fill->fillMethod = "vertical";
  fill->fillAmount = 0.5f;

  auto shot = Render();
  ASSERT_TRUE(shot->ok());
  for (float y : {-3.9f, -3.5f, -3.1f}) EXPECT_TRUE(Is(shot->AtWorld({0, y}), kBlue)) << "at " << y;
  EXPECT_TRUE(Is(shot->AtWorld({0, -2.5f}), Rgb{0, 0, 0})) << "the upper half left out";
}

// A frame that would look like the last is not drawn again; a screenshot
// still shows it, and the next change is drawn. A picture that is more
// than a flat rectangle is rasterised (a circle: its corners stay clear).
TEST_F(SdlSmoke, AnUnchangedFrameIsNotDrawnAgainButStillSaved) {
  std::ofstream(dir_ / "sprites" / "disc.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64' "
                                                  "viewBox='0 0 64 64'><circle cx='32' cy='32' r='32' fill='#ffffff'/></svg>";
  auto* disc = Sprite({-3, 0}, {0, 0, 1, 1});
  disc->sprite = {"disc"};
  disc->size = {2, 2};
  auto* s = Sprite({0, 0}, {1, 0, 0, 1});
  auto check = [&](Vec2 red) {
    std::string file = (dir_ / "again.png").string();
    ASSERT_TRUE(backend_->Screenshot(file));
    Shot shot(file);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(Is(shot.AtWorld(red), kRed));
    EXPECT_TRUE(Is(shot.AtWorld({-3, 0}), kBlue));
    EXPECT_TRUE(Is(shot.AtWorld({-3.9f, 0.9f}), kBackground));  // outside the disc, inside its square
  };
  backend_->Render(*world_);
  backend_->Render(*world_);  // nothing changed: not drawn
  check({0, 0});
  s->gameObject()->setPosition({2, 1, 0});
  backend_->Render(*world_);
  check({2, 1});
  EXPECT_TRUE(Is(Render()->AtWorld({0, 0}), kBackground));
}

TEST_F(SdlSmoke, ImageFillsCoverTheRightPart) {
  auto* canvas = ScreenCanvas();
  auto* img = world_->CreateObject("Fill", canvas->gameObject())->AddComponent<eng::Image>();
  img->sprite = {"square"};
  img->size = {4, 4};
  img->color = {1, 0, 0, 1};
  struct Case {
    const char* method;
    float amount;
    std::vector<Vec2> filled, empty;  // 0..1 across the image, y up
  };
  const Case cases[] = {
      {"none", 0.3f, {{0.9f, 0.9f}, {0.1f, 0.1f}}, {}},
      {"horizontal", 0.5f, {{0.25f, 0.5f}}, {{0.75f, 0.5f}}},
      {"vertical", 0.25f, {{0.5f, 0.1f}}, {{0.5f, 0.5f}, {0.5f, 0.9f}}},
      {"radial", 0.25f, {{0.75f, 0.75f}}, {{0.25f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.25f}}},
      {"radial", 0.6f, {{0.9f, 0.9f}, {0.75f, 0.25f}, {0.4f, 0.1f}}, {{0.25f, 0.75f}, {0.1f, 0.4f}}},
      {"radial", 0.f, {}, {{0.75f, 0.75f}, {0.25f, 0.25f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.amount));
    img->fillMethod = c.method;
    img->fillAmount = c.amount;
    auto shot = Render();
    ASSERT_TRUE(shot->ok());
    auto at = [&](Vec2 uv) { return shot->AtWorld({(uv.x - 0.5f) * 4, (uv.y - 0.5f) * 4}); };
    for (Vec2 p : c.filled) EXPECT_TRUE(Is(at(p), kRed)) << "at " << p.x << "," << p.y;
    for (Vec2 p : c.empty) EXPECT_TRUE(Is(at(p), kBackground)) << "at " << p.x << "," << p.y;
  }
}

// A pause panel on the low-order interface canvas still covers a menu's
// price tag (a world canvas of higher order) and the info panel (a screen
// canvas of higher order), and takes the presses there.
TEST_F(SdlSmoke, AModalPanelCoversEveryCanvasAndTakesThePress) {
  auto square = [&](eng::Canvas* on, eng::Color tint) {
    auto* o = world_->CreateObject("Square", on->gameObject());
    auto* img = o->AddComponent<eng::Image>();
    img->sprite = {"square"};
    img->size = {2, 2};
    img->color = tint;
    auto* b = o->AddComponent<eng::Button>();
    b->size = {2, 2};
    return o;
  };
  auto* ui = ScreenCanvas();
  ui->sortingOrder = 10;
  eng::GameObject* panel = square(ui, {1, 0, 0, 1});
  panel->AddComponent<eng::Modal>();
  auto* tags = world_->CreateObject("Tags")->AddComponent<eng::Canvas>();
  tags->sortingOrder = 40;
  square(tags, {0, 1, 0, 1});
  auto* info = ScreenCanvas();
  info->sortingOrder = 30;
  square(info, {0, 0, 1, 1});
  auto shot = Render();
  ASSERT_TRUE(shot->ok());
  EXPECT_TRUE(Is(shot->AtWorld({0, 0}), kRed));
  eng::Button* pressed = world_->ButtonAt({0.5f, 0.5f});
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->gameObject(), panel);
}

TEST_F(SdlSmoke, MouseAndTouchAreOnePointerInViewCoordinates) {
  backend_->Render(*world_);
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  auto button = [](Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  };
  auto finger = [](Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  };
  float dt = 0;
  eng::PointerState p;
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  push(button(SDL_MOUSEBUTTONDOWN, 640, 120));  // a quarter below the top
  ASSERT_TRUE(backend_->BeginFrame(dt, p));
  EXPECT_GT(dt, 0);
  EXPECT_TRUE(p.pressed && p.held && !p.released);
  EXPECT_NEAR(p.view.x, 0.5f, 1e-3f);
  EXPECT_NEAR(p.view.y, 0.75f, 1e-3f);

  push(button(SDL_MOUSEBUTTONUP, kBar + 840, 480));
  ASSERT_TRUE(backend_->BeginFrame(dt, p));
  EXPECT_TRUE(p.released && !p.held && !p.pressed);
  EXPECT_NEAR(p.view.x, 0.75f, 1e-3f);
  EXPECT_NEAR(p.view.y, 0.f, 1e-3f);

  // A press on the bars, and the mouse copy of a touch, are not presses.
  push(button(SDL_MOUSEBUTTONDOWN, 20, 240));
  push(button(SDL_MOUSEBUTTONDOWN, 640, 240, SDL_TOUCH_MOUSEID));
  ASSERT_TRUE(backend_->BeginFrame(dt, p));
  EXPECT_FALSE(p.pressed || p.held);

  push(finger(SDL_FINGERDOWN, (kBar + 280) / float(kWinW), 0.5f));
  ASSERT_TRUE(backend_->BeginFrame(dt, p));
  EXPECT_TRUE(p.pressed && p.held);
  EXPECT_NEAR(p.view.x, 0.25f, 1e-3f);
  EXPECT_NEAR(p.view.y, 0.5f, 1e-3f);
  push(finger(SDL_FINGERUP, 0.5f, 0.5f));
  ASSERT_TRUE(backend_->BeginFrame(dt, p));
  EXPECT_TRUE(p.released && !p.held);
}

// Another screen's shape (a replay's) is drawn scaled into the window with
// bars, and reported as the display; the pointer lands where it is drawn.
// A 4:3 screen of 1600 x 1200 in the 1280 x 480 window: 640 x 480 from x 320.
TEST_F(SdlSmoke, AnotherScreenShapeIsShownScaledIntoTheWindow) {
  Sprite({0, 0}, {1, 0, 0, 1});
  eng::Display shape;
  shape.width = 1600;
  shape.height = 1200;
  backend_->ShowAs(shape);
  auto shot = Render();
  ASSERT_TRUE(shot->ok());
  EXPECT_EQ(backend_->display().width, 1600);
  EXPECT_EQ(world_->display().height, 1200);
  EXPECT_TRUE(Is(shot->At(300, 240), kBars));
  EXPECT_TRUE(Is(shot->At(980, 240), kBars));
  EXPECT_TRUE(Is(shot->At(330, 5), kBackground));
  EXPECT_TRUE(Is(shot->At(950, 475), kBackground));
  // Ten world units tall on either screen, so the sprite keeps its size.
  EXPECT_TRUE(Is(shot->At(640 + 20, 240), kRed));
  EXPECT_TRUE(Is(shot->At(640 + 30, 240), kBackground));

  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 320 + 160;
  e.button.y = 120;
  SDL_PushEvent(&e);
  float dt = 0;
  eng::PointerState p;
  ASSERT_TRUE(backend_->BeginFrame(dt, p));
  EXPECT_TRUE(p.pressed);
  EXPECT_NEAR(p.view.x, 0.25f, 1e-3f);
  EXPECT_NEAR(p.view.y, 0.75f, 1e-3f);

  backend_->ShowAs(std::nullopt);
  shot = Render();
  EXPECT_EQ(backend_->display().width, kWinW);
  EXPECT_TRUE(Is(shot->At(kBar + 5, 5), kBackground));
  EXPECT_TRUE(Is(shot->At(640 + 20, 240), kRed));
  EXPECT_TRUE(Is(shot->At(640 + 30, 240), kBackground));
}

}  // namespace
