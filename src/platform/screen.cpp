/*
 * Fits controls and interface to the display, so that they stay large enough to tap and read.
 * MakeScreenFrame turns a display into a view box and a pixels-per-unit figure, and layout is then
 * done in pixels of that box, with y growing downward. For canvases, CanvasScale picks one
 * enlargement and PlaceWidget applies it around the edge or point a widget is pinned to. For
 * tappable objects in the world, ThumbSized enlarges first, then measures with ControlBounds and
 * moves by what ShiftIntoView finds against the plates from HudPlates.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/drawing.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace eng {

namespace {

constexpr float kMmPerInch = 25.4f;

// -1, 0 or 1 per axis: left/bottom, centre, right/top.
struct Pin {
  int x = 0, y = 0;
  bool world = false, fill = false;
};

// Leaves p untouched when the name is unknown. "auto" is not in the table, so callers test for it
// themselves.
bool ParsePin(const std::string& s, Pin& p) {
  static const struct {
    const char* name;
    int x, y;
  } kPins[] = {{"top-left", -1, 1},    {"top", 0, 1},      {"top-right", 1, 1},       {"left", -1, 0},
               {"centre", 0, 0},       {"right", 1, 0},    {"bottom-left", -1, -1},   {"bottom", 0, -1},
               {"bottom-right", 1, -1}};
  for (auto& k : kPins)
    if (s == k.name) {
      p = {k.x, k.y};
      return true;
    }
  if (s == "world" || s == "fill") {
    p = {};
    p.world = s == "world";
    p.fill = s == "fill";
    return true;
  }
  return false;
}

// Thirds of the reference screen: what stands in the left third is pinned
// to the left edge, and so on.
int Third(float v, float half) { return v < -half / 3 ? -1 : v > half / 3 ? 1 : 0; }

// The direct child of the canvas's object that holds `o` (or the canvas's
// own object, for widgets on it).
GameObject* LayoutRoot(GameObject* o, const GameObject* canvasObj) {
  if (o == canvasObj) return o;
  while (o && o->parent() != canvasObj) o = o->parent();
  // Null when the walk runs out of parents before it meets the canvas's object; callers check for
  // that.
  return o;
}

// An explicit anchor wins; otherwise the place relative to the canvas decides. With a half width
// of 9 the limits are -3 and 3: x = -4 pins left, 2 centre and 4 right.
Pin PinOf(GameObject* root, const GameObject* canvasObj) {
  Pin p;
  if (auto* a = root->GetComponent<Anchor>(); a && a->to != "auto" && ParsePin(a->to, p)) return p;
  Vec2 at = root->position().xy() - canvasObj->position().xy();
  return {Third(at.x, kReferenceHalfWidth), Third(at.y, kReferenceHalfHeight)};
}

// Sizes in world units, still at the maximum float when nothing was found, which CanvasScale reads
// as no demand.
struct Smallest {
  float button = std::numeric_limits<float>::max();
  float line = std::numeric_limits<float>::max();
};

// A panel's own scale is left out: panels pop in from a fraction of their
// size, and their buttons in mid-animation must not blow up the whole canvas.
void FindSmallest(const GameObject* o, const Canvas& cv, Smallest& m, Vec2 undo = {1, 1}) {
  // A nested canvas is left out here, with all below it; it gets its own scale.
  if (auto* own = o->GetComponent<Canvas>(); own && own != &cv) return;
  if (o->GetComponent<Modal>()) {
    Vec3 own = o->localScale();
    // Cancels the panel's scale for its whole subtree, since undo is passed down by value. A panel
    // at 0.2 gives an undo of 5, so a button seen at 0.2 units counts as 1. A zero scale can't be
    // divided by; its zero sizes are dropped below.
    if (own.x != 0 && own.y != 0) undo = {undo.x / own.x, undo.y / own.y};
  }
  Vec3 s = o->lossyScale();
  s.x *= undo.x;
  s.y *= undo.y;
  for (auto* b : o->GetComponents<Button>()) {
    float side = std::min(std::fabs(b->size.x * s.x), std::fabs(b->size.y * s.y));
    // A button collapsed to nothing is skipped, as it would demand an endless enlargement in
    // CanvasScale.
    if (side > 0) m.button = std::min(m.button, side);
  }
  for (auto* t : o->GetComponents<Text>()) {
    float line = t->fontSize * std::fabs(s.y);
    if (line > 0) m.line = std::min(m.line, line);
  }
  for (auto* ch : o->children()) FindSmallest(ch, cv, m, undo);
}

bool TakesTaps(const GameObject* o) {
  for (auto& c : o->components())
    if (c->type().takesTaps) return true;
  return false;
}

// Lowers `smallest` to the narrowest tap collider in the tree, in world units: a circle's diameter
// or a box's shorter side. Polygon colliders don't count.
void SmallestTapTarget(const GameObject* o, float& smallest) {
  if (TakesTaps(o)) {
    Vec3 s = o->lossyScale();
    float least = std::min(std::fabs(s.x), std::fabs(s.y));
    for (auto* c : o->GetComponents<CircleCollider2D>()) smallest = std::min(smallest, 2 * c->radius * least);
    for (auto* b : o->GetComponents<BoxCollider2D>())
      smallest = std::min(smallest, std::min(std::fabs(b->size.x * s.x), std::fabs(b->size.y * s.y)));
  }
  for (auto* ch : o->children()) SmallestTapTarget(ch, smallest);
}

void EachControl(const GameObject* o, const ScreenFrame& f, const std::function<void(const PixelRect&)>& use);
PixelRect TapBox(const GameObject* o, const ScreenFrame& f);

}  // namespace

// Size and scale are read before the first Fit, because Fit changes the scale they come from. A
// smallest_ of 0 means no target was found: Fit then leaves the scale alone but still keeps the
// object in view.
void ThumbSized::Awake() {
  base_ = gameObject()->localScale();
  float smallest = std::numeric_limits<float>::max();
  SmallestTapTarget(gameObject(), smallest);
  smallest_ = smallest < std::numeric_limits<float>::max() ? smallest : 0;
  Fit();
}

void ThumbSized::OnEnable() { gameObject()->world().OnMenuShown(true); }
void ThumbSized::OnDisable() { gameObject()->world().OnMenuShown(false); }

// Fitting again on each update follows a changed display and an object that was moved elsewhere.
void ThumbSized::Update() { Fit(); }

void ThumbSized::Fit() {
  ScreenFrame f = World::current().screen();
  if (smallest_ > 0) {
    // Never shrinks. If 48 pixels are needed and a 0.5 unit target is drawn at 60 pixels per unit,
    // it shows as 30 and k is 1.6. Multiplying base_, not the current scale, keeps repeated fits
    // from compounding.
    float k = std::max(1.f, f.minTapPixels() / (smallest_ * f.ppu));
    gameObject()->setLocalScale(base_ * k);
  }
  KeepInView(f);
}

void ThumbSized::KeepInView(const ScreenFrame& f) {
  GameObject* o = gameObject();
  // Put somewhere else since the last move (its tower's spot, say): that
  // is where it belongs now.
  if (!moved_ || !SamePosition(o->position(), placed_)) wanted_ = o->position();
  // Measuring starts from the wanted place, not the shifted one, so shifts don't add up and the
  // object returns once there is room.
  o->setPosition(wanted_);
  PixelRect drawn = ControlBounds(o, f);
  float margin = f.minTapPixels() * 0.15f;
  Vec2 d = drawn.w > 0 ? ShiftIntoView(drawn, f, HudPlates(World::current(), f), margin) : Vec2{};
  // Moved, it may bring the control kept apart onto what it belongs to: it
  // goes on the same way until they are apart.
  PixelRect owner = TapBox(o->parent(), f);
  const GameObject* kept = apart.empty() ? nullptr : o->FindChild(apart);
  if ((d.x != 0 || d.y != 0) && owner.w > 0 && kept) {
    bool upright = std::fabs(d.y) >= std::fabs(d.x);
    // Signed like the move, and holds the largest extra any control needs. With an upward move, an
    // owner starting at y 300, a margin of 6 and a control now ending at 350, it is 300 - 6 - 350
    // = -56, which puts the control's end at 294.
    float more = 0;
    EachControl(kept, f, [&](const PixelRect& c) {
      PixelRect at{c.x + d.x, c.y + d.y, c.w, c.h};
      if (OverlapArea(at, owner) <= 0) return;
      if (upright)
        more = d.y < 0 ? std::min(more, owner.y - margin - (at.y + at.h)) : std::max(more, owner.y + owner.h + margin - at.y);
      else
        more = d.x < 0 ? std::min(more, owner.x - margin - (at.x + at.w)) : std::max(more, owner.x + owner.w + margin - at.x);
    });
    (upright ? d.y : d.x) += more;
  }
  // Back from pixels to world units; y changes sign because pixels grow downward. The next call
  // compares the position with placed_ to tell its own move from someone else's.
  placed_ = wanted_ + Vec3(d.x / f.ppu, -d.y / f.ppu, 0);
  o->setPosition(placed_);
  moved_ = true;
}

namespace {

// Widens r to take in a box given by its centre; an r without width counts as empty and is
// replaced. {0, 0, 10, 10} grown by a 10 by 10 box centred at (15, 5) becomes {0, 0, 20, 10}.
void Grow(PixelRect& r, Vec2 centre, float w, float h) {
  if (w <= 0 || h <= 0) return;
  float x0 = centre.x - w / 2, y0 = centre.y - h / 2;
  if (r.w <= 0) {
    r = {x0, y0, w, h};
    return;
  }
  // The far edges are worked out first, while r.x and r.y still hold their old values.
  float x1 = std::max(r.x + r.w, x0 + w), y1 = std::max(r.y + r.h, y0 + h);
  r.x = std::min(r.x, x0);
  r.y = std::min(r.y, y0);
  r.w = x1 - r.x;
  r.h = y1 - r.y;
}

// A control's own art and collider, and the price tags and labels below it;
// not what it shows on the map (a range preview on the spot).
void AddWidgets(const GameObject* o, const ScreenFrame& f, PixelRect& r) {
  if (!o->activeSelf()) return;
  for (auto* w : o->GetComponents<Widget>()) {
    Canvas* cv = w->canvas();
    if (!w->enabled() || !cv || cv->screenSpace) continue;
    PlacedWidget p = PlaceWidget(*w, *cv, CanvasScale(*cv, f), f);
    Grow(r, p.centre, p.w, p.h);
  }
  for (auto* ch : o->children()) AddWidgets(ch, f, r);
}

// Each control under `o` (an object that takes taps), as drawn.
void EachControl(const GameObject* o, const ScreenFrame& f, const std::function<void(const PixelRect&)>& use) {
  // The search stops at the first object that takes taps: what lies below it adds its widgets to
  // that control's box and is not reported as a control of its own.
  if (!o->activeSelf()) return;
  if (!TakesTaps(o)) {
    for (auto* ch : o->children()) EachControl(ch, f, use);
    return;
  }
  PixelRect r;
  Vec3 s = o->lossyScale();
  Vec2 at = f.WorldToPixel(o->position().xy());
  for (auto* sp : o->GetComponents<SpriteRenderer>())
    if (sp->enabled() && sp->shown) Grow(r, at, std::fabs(sp->size.x * s.x) * f.ppu, std::fabs(sp->size.y * s.y) * f.ppu);
  float least = std::min(std::fabs(s.x), std::fabs(s.y));
  for (auto* c : o->GetComponents<CircleCollider2D>()) Grow(r, at, 2 * c->radius * least * f.ppu, 2 * c->radius * least * f.ppu);
  AddWidgets(o, f, r);
  if (r.w > 0) use(r);
}

// Where an object's own tap box is drawn; empty without one.
PixelRect TapBox(const GameObject* o, const ScreenFrame& f) {
  auto* box = o ? o->GetComponent<BoxCollider2D>() : nullptr;
  if (!box || !box->enabled()) return {};
  Vec3 s = o->lossyScale();
  Vec2 at = f.WorldToPixel(o->position().xy() + Vec2{box->offset.x * s.x, box->offset.y * s.y});
  float w = std::fabs(box->size.x * s.x) * f.ppu, h = std::fabs(box->size.y * s.y) * f.ppu;
  return {at.x - w / 2, at.y - h / 2, w, h};
}

// Negative when there is a gap: 0..10 and 6..20 give 4, 0..10 and 12..20 give -2.
float Overlap(float a0, float a1, float b0, float b1) { return std::min(a1, b1) - std::max(a0, b0); }

}  // namespace

PixelRect WidgetBounds(const GameObject* o, const ScreenFrame& f) {
  PixelRect r;
  AddWidgets(o, f, r);
  return r;
}

float OverlapArea(const PixelRect& a, const PixelRect& b) {
  // Each axis is held at 0 before multiplying, or gaps of -2 and -3 would pass for an area of 6.
  return std::max(0.f, Overlap(a.x, a.x + a.w, b.x, b.x + b.w)) * std::max(0.f, Overlap(a.y, a.y + a.h, b.y, b.y + b.h));
}

PixelRect ControlBounds(const GameObject* o, const ScreenFrame& f) {
  PixelRect r;
  EachControl(o, f, [&](const PixelRect& c) { Grow(r, {c.x + c.w / 2, c.y + c.h / 2}, c.w, c.h); });
  return r;
}

std::vector<Plate> HudPlates(World& world, const ScreenFrame& f) {
  std::vector<Plate> plates;
  std::vector<std::pair<const Canvas*, float>> scales;
  world.ForEachActive([&](GameObject* o) {
    for (auto* w : o->GetComponents<Widget>()) {
      Canvas* cv = w->canvas();
      if (!w->isActiveAndEnabled() || !cv || !cv->screenSpace || !cv->isActiveAndEnabled() || w->color.a < 0.05f)
        continue;
      if (auto* img = dynamic_cast<Image*>(w); img && !img->shown) continue;
      GameObject* root = LayoutRoot(o, cv->gameObject());
      if (!root) continue;
      Pin pin = PinOf(root, cv->gameObject());
      // Only a plate pinned to an edge says which way to step off it, and ShiftIntoView needs that
      // direction.
      if (pin.world || pin.fill || (pin.x == 0 && pin.y == 0)) continue;
      auto known = std::find_if(scales.begin(), scales.end(), [&](auto& s) { return s.first == cv; });
      // Kept per canvas, since CanvasScale walks the canvas's whole tree.
      if (known == scales.end()) known = scales.insert(scales.end(), {cv, CanvasScale(*cv, f)});
      PlacedWidget p = PlaceWidget(*w, *cv, known->second, f);
      // A cover as tall or as wide as the view (the scene gate's doors)
      // hangs from no edge, and nothing can step off it.
      if (p.w >= f.box.w || p.h >= f.box.h) continue;
      plates.push_back({{p.centre.x - p.w / 2, p.centre.y - p.h / 2, p.w, p.h}, pin.x, pin.y});
    }
  });
  return plates;
}

// Returns the move for r, not its new place. The view is applied last in each round, so it wins
// over the plates: when both can't be met, r may still overlap a plate.
Vec2 ShiftIntoView(PixelRect r, const ScreenFrame& f, const std::vector<Plate>& plates, float margin) {
  Vec2 d;
  auto keepInside = [&] {
    PixelRect s = f.safeArea();
    // With room from 5 to 95, a box at 90 that is 10 wide ends at 100 and moves by -5.
    float x0 = s.x + margin, x1 = s.x + s.w - margin, y0 = s.y + margin, y1 = s.y + s.h - margin;
    float at = r.x + d.x, top = r.y + d.y;
    // Larger than the room: centred in it.
    d.x += r.w > x1 - x0 ? (x0 + x1 - r.w) / 2 - at : at < x0 ? x0 - at : at + r.w > x1 ? x1 - at - r.w : 0;
    d.y += r.h > y1 - y0 ? (y0 + y1 - r.h) / 2 - top : top < y0 ? y0 - top : top + r.h > y1 ? y1 - top - r.h : 0;
  };
  keepInside();
  // A move off one plate may land on another; a few rounds settle it.
  for (int round = 0; round < 3; ++round) {
    bool clear = true;
    for (const Plate& p : plates) {
      // Read afresh for each plate, as an earlier one may have changed d. A top plate ending at 40
      // with a margin of 5 moves a box from 30 to 45. Corner plates push up or down, because y is
      // tested before x.
      float x0 = r.x + d.x, y0 = r.y + d.y;
      if (Overlap(x0, x0 + r.w, p.rect.x, p.rect.x + p.rect.w) <= 0 ||
          Overlap(y0, y0 + r.h, p.rect.y, p.rect.y + p.rect.h) <= 0)
        continue;
      clear = false;
      // Pixels grow downward: a plate hanging from the top pushes down.
      if (p.y > 0)
        d.y += p.rect.y + p.rect.h + margin - y0;
      else if (p.y < 0)
        d.y -= y0 + r.h - (p.rect.y - margin);
      else if (p.x < 0)
        d.x += p.rect.x + p.rect.w + margin - x0;
      else
        d.x -= x0 + r.w - (p.rect.x - margin);
    }
    keepInside();
    if (clear) break;
  }
  return d;
}

// The larger of a pixel floor and a physical size; at 254 dpi a millimetre is 10 pixels.
float ScreenFrame::minTapPixels() const { return std::max(kMinTapPixels, kMinTapMm / kMmPerInch * dpi()); }

// The result is relative to the view box. With a box from x 100 to 900 and a safe area from 120 to
// 1000, it starts at 20 and is 780 wide. Without any overlap the whole box is used.
PixelRect ScreenFrame::safeArea() const {
  PixelRect s = display.safe.w > 0 && display.safe.h > 0
                    ? display.safe
                    : PixelRect{0, 0, float(display.width), float(display.height)};
  float x0 = std::max(s.x, box.x), y0 = std::max(s.y, box.y);
  float x1 = std::min(s.x + s.w, box.x + box.w), y1 = std::min(s.y + s.h, box.y + box.h);
  if (x1 <= x0 || y1 <= y0) return {0, 0, box.w, box.h};
  return {x0 - box.x, y0 - box.y, x1 - x0, y1 - y0};
}

ScreenFrame MakeScreenFrame(const Display& d, float halfHeight, Vec2 camera) {
  ScreenFrame f;
  f.display = d;
  f.camera = camera;
  f.halfHeight = halfHeight > 0 ? halfHeight : kReferenceHalfHeight;
  // At least one pixel each way, so a display without a size causes no division by zero.
  float w = std::max(1, d.width), h = std::max(1, d.height);
  f.portrait = h > w;
  float shown = std::clamp(w / h, kNarrowestAspect, kWidestAspect);
  float bw = w, bh = h;
  if (w / h > shown)
    bw = std::max(1.f, std::round(h * shown));
  else
    bh = std::max(1.f, std::round(w / shown));
  // Centres the box and leaves bars around it. Were the aspect held at 1.25 on a 1000 by 1000
  // display, the box would be 800 high and start at y 100.
  f.box = {std::floor((w - bw) / 2), std::floor((h - bh) / 2), bw, bh};
  f.aspect = bw / bh;
  f.ppu = bh / (2 * f.halfHeight);
  return f;
}

void ThumbSized::Validate(LoadContext& ctx) const {
  // An object without such a child fails the load; an empty name means nothing is kept apart.
  if (apart.empty() || !gameObject() || gameObject()->FindChild(apart)) return;
  FieldScope s(ctx, "apart");
  ctx.Fail("no child '" + apart + "' under object '" + gameObject()->name + "'");
}

void Anchor::Validate(LoadContext& ctx) const {
  Pin p;
  // Uses the layout's own parser, so the names accepted here and there can't drift apart.
  if (to == "auto" || ParsePin(to, p)) return;
  FieldScope s(ctx, "to");
  ctx.Fail("must be auto, world, fill, centre, top, bottom, left, right or a corner such as top-left, not '" + to +
           "'");
}

bool PlacedWidget::contains(Vec2 px) const {
  // Into the widget's own axes, so turned buttons hit where they are drawn.
  float rad = angle * 3.14159265f / 180.f;
  Vec2 d = px - centre;
  // At an angle of 90, a point 10 pixels below the centre gives u = 10 and v = 0, so it is tested
  // against the width.
  float u = d.x * std::cos(rad) + d.y * std::sin(rad);
  float v = -d.x * std::sin(rad) + d.y * std::cos(rad);
  return std::fabs(u) <= w / 2 && std::fabs(v) <= h / 2;
}

// One factor for the whole canvas, never below 1, set by its neediest button or text line. A
// button drawn at 20 pixels where 40 are needed gives 2.
float CanvasScale(const Canvas& cv, const ScreenFrame& f) {
  if (!cv.gameObject()) return 1;
  Smallest m;
  FindSmallest(cv.gameObject(), cv, m);
  float k = 1;
  if (m.button < std::numeric_limits<float>::max()) k = std::max(k, f.minTapPixels() / (m.button * f.ppu));
  if (m.line < std::numeric_limits<float>::max()) k = std::max(k, kMinTextLine / m.line);
  return k;
}

PlacedWidget PlaceWidget(const Widget& w, const Canvas& cv, float scale, const ScreenFrame& f) {
  GameObject* o = w.gameObject();
  Vec3 s = o->lossyScale();
  PlacedWidget out;
  out.w = std::fabs(w.size.x * s.x) * f.ppu;
  out.h = std::fabs(w.size.y * s.y) * f.ppu;
  GameObject* cvObj = cv.gameObject();
  GameObject* root = LayoutRoot(o, cvObj);
  out.w *= scale;
  out.h *= scale;
  if (!cv.screenSpace) {
    // Each group grows about its own place in the world.
    Vec2 rootAt = root ? root->position().xy() : o->position().xy();
    // With the group at x 10 and a scale of 1.5, a widget at 12 is drawn at 13.
    out.centre = f.WorldToPixel(rootAt + (o->position().xy() - rootAt) * scale);
    out.angle = -o->rotation();
    return out;
  }
  out.angle = -(o->rotation() - cvObj->rotation());
  Pin pin = root ? PinOf(root, cvObj) : Pin{};
  Vec2 at = o->position().xy() - cvObj->position().xy();
  if (pin.world) {
    // Children keep their offsets from the followed point, enlarged with the canvas.
    Vec2 rootAt = root->position().xy();
    Vec2 c = f.WorldToPixel(rootAt);
    Vec2 off = o->position().xy() - rootAt;
    out.centre = {c.x + off.x * f.ppu * scale, c.y - off.y * f.ppu * scale};
    return out;
  }
  auto* own = o->GetComponent<Anchor>();
  // A filling group stretches only its root; a child below it needs a "fill" anchor of its own.
  if ((pin.fill && o == root) || (own && own->to == "fill")) {
    out.centre = {f.box.w / 2, f.box.h / 2};
    out.w = f.box.w;
    out.h = f.box.h;
    return out;
  }
  PixelRect safe = f.safeArea();
  // Turns a pin of -1, 0 or 1 into 0, half or all of the safe area; y is flipped, so top is 0.
  Vec2 anchorPx{safe.x + safe.w * (pin.x + 1) / 2, safe.y + safe.h * (1 - pin.y) / 2};
  Vec2 anchorRef{pin.x * kReferenceHalfWidth, pin.y * kReferenceHalfHeight};
  // Keeps the distance from the pinned edge as on the reference screen. One unit left of the right
  // edge, at 50 pixels per unit and a scale of 1.5, is 75 pixels left of the safe area's right
  // edge.
  out.centre = {anchorPx.x + (at.x - anchorRef.x) * f.ppu * scale, anchorPx.y - (at.y - anchorRef.y) * f.ppu * scale};
  return out;
}

}  // namespace eng
