// The screen the game is shown on, and where interface widgets land on it.
//
// The battle view fills any landscape window from 4:3 to 21:9 by showing
// more or less of the map sideways; outside that range it keeps the nearest
// of the two and bars the rest. A portrait window shows no game at all.
//
// Screen-space canvases are authored for a reference screen (17.78 x 10
// units, the camera at the origin). Each direct child of such a canvas is
// anchored to a corner, an edge or the centre of the display's safe area
// (by its `Anchor`, or by where it stands on the reference screen), and the
// whole canvas is scaled so its smallest button is a comfortable thumb
// target at the display's density.
#pragma once
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace eng {

class Canvas;
class Widget;
class World;

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;  // y grows downward
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

struct Display {
  int width = 1280, height = 720;  // drawable pixels
  PixelRect safe;                  // area clear of notches and rounded corners; empty = the whole display
  float dpi = 0;                   // 0 when the platform does not know
};

constexpr float kDefaultDpi = 160;  // a phone of middling density
constexpr float kMinTapMm = 7;
constexpr float kMinTapPixels = 44;
constexpr float kNarrowestAspect = 4.f / 3.f;
constexpr float kWidestAspect = 21.f / 9.f;
constexpr float kReferenceHalfHeight = 5;
constexpr float kReferenceHalfWidth = 5 * 16.f / 9.f;
// 12 px on a 480 px screen whose view is 10 units tall.
constexpr float kMinTextLine = 12.f / 480.f * 2 * kReferenceHalfHeight;

// One frame's mapping between world units, view coordinates and pixels.
struct ScreenFrame {
  Display display;
  PixelRect box;   // where the view is drawn, in display pixels
  bool portrait = false;
  float aspect = 16.f / 9.f;
  float halfHeight = kReferenceHalfHeight;  // of the view, in world units
  float ppu = 72;  // pixels per world unit
  Vec2 camera;     // world point at the view's centre

  float dpi() const { return display.dpi > 0 ? display.dpi : kDefaultDpi; }
  // The smallest size a tappable control may have on this screen.
  float minTapPixels() const;
  // The safe area inside the drawn box, relative to the box's top-left.
  PixelRect safeArea() const;
  // Pixels relative to the box's top-left; view (0,0) bottom-left, (1,1) top-right.
  Vec2 ViewToPixel(Vec2 view) const { return {view.x * box.w, (1 - view.y) * box.h}; }
  Vec2 PixelToView(Vec2 px) const { return {px.x / box.w, 1 - px.y / box.h}; }
  Vec2 WorldToPixel(Vec2 w) const {
    return {box.w / 2 + (w.x - camera.x) * ppu, box.h / 2 - (w.y - camera.y) * ppu};
  }
  Vec2 PixelToWorld(Vec2 px) const {
    return {camera.x + (px.x - box.w / 2) / ppu, camera.y - (px.y - box.h / 2) / ppu};
  }
};

ScreenFrame MakeScreenFrame(const Display& d, float halfHeight, Vec2 camera);

// Where a direct child of a screen-space canvas is pinned. "auto" picks the
// corner, edge or centre nearest to where it stands on the reference
// screen; "world" follows a world point (the widget's position is one);
// "fill" stretches over the whole view (full-screen blockers and dimmers),
// and may also sit on a widget deeper down, such as a panel's blocker.
class Anchor : public Component {
  ENG_COMPONENT(Anchor)
  static void Reflect(Reflector<Anchor>& r) { r.field("to", &Anchor::to); }
  std::string to = "auto";
  void Validate(LoadContext& ctx) const override;
};

// On a world-space menu: enlarges the whole menu (art, colliders and price
// tags) so its smallest tap target reaches the minimum tap size on this
// screen, and moves it, as a whole, inside the view and off the HUD's
// plates. Measured once when created; kept up as the window or the camera
// changes. `apart` names a child control that a move must never bring onto
// what the menu belongs to (its parent's tap box): a sell button, which one
// tap fires, onto its tower.
class ThumbSized : public Behaviour {
  ENG_COMPONENT(ThumbSized)
  static void Reflect(Reflector<ThumbSized>& r) { r.field("apart", &ThumbSized::apart); }
  std::string apart;
  void Validate(LoadContext& ctx) const override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Fit();
  void KeepInView(const ScreenFrame& f);
  Vec3 base_{1, 1, 1};
  float smallest_ = 0;  // world units at the base scale; 0: nothing to tap
  Vec3 wanted_;         // where the menu was put, before it was moved into view
  Vec3 placed_;         // where it was moved to
  bool moved_ = false;
};

// A widget as drawn: centre and size in box pixels, turn in degrees
// clockwise on screen.
struct PlacedWidget {
  Vec2 centre;
  float w = 0, h = 0;
  float angle = 0;
  bool contains(Vec2 px) const;
};

// How much a canvas's widgets are enlarged on this screen: enough that its
// smallest button (shown or not) reaches the minimum tap size and its
// smallest text the minimum line height. Screen canvases grow about their
// anchors, world canvases about each group's own place.
float CanvasScale(const Canvas& cv, const ScreenFrame& f);

// `scale` is CanvasScale of the widget's canvas, computed once per canvas.
PlacedWidget PlaceWidget(const Widget& w, const Canvas& cv, float scale, const ScreenFrame& f);

// Where the tappable objects among `o` and its active children are drawn
// (their art, colliders and price tags), in box pixels; w = 0 when none.
PixelRect ControlBounds(const GameObject* o, const ScreenFrame& f);
// Where the world-canvas widgets among `o` and its active children are
// drawn, in box pixels; w = 0 when none.
PixelRect WidgetBounds(const GameObject* o, const ScreenFrame& f);
// Pixels two rectangles share (0 when apart).
float OverlapArea(const PixelRect& a, const PixelRect& b);

// The HUD's plates: what screen canvases draw pinned to an edge or corner
// (not centred panels, dimmers or world-following widgets), in box pixels,
// each with the edge it hangs from.
struct Plate {
  PixelRect rect;
  int x = 0, y = 0;  // -1, 0, 1: left/bottom, middle, right/top
};
std::vector<Plate> HudPlates(World& world, const ScreenFrame& f);

// How far (in box pixels) to move `r` so it lies inside the safe area, a
// `margin` from its edges, and off each plate (pushed away from the edge
// the plate hangs from).
Vec2 ShiftIntoView(PixelRect r, const ScreenFrame& f, const std::vector<Plate>& plates, float margin);

}  // namespace eng
