/*
 * Feeds the display, the main camera and the enabled sprites, images, texts and canvases of active
 * objects through one running 64-bit state. The result depends on the order of the values as well
 * as on the values, so the same walk over an unchanged world is what makes two frames agree. A
 * field that affects the picture but is not added here can change without the result changing, so
 * a new one needs its own Add.
 */
#include "platform/draw_signature.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/drawing.h"
#include "platform/world.h"

namespace eng {

namespace {

// A word at a time: this runs over every drawn thing every frame, a
// thousand attackers in a crowded battle.
class Mix {
 public:
  // Each of the three steps can be undone, so from one state two different words lead to two
  // different states. The shift brings high bits down, which the multiply only carries upwards.
  void Word(uint64_t w) {
    h_ ^= w;
    h_ *= 1099511628211ull;
    h_ ^= h_ >> 29;
  }
  // Takes the bit pattern, not the value: 0.0 and -0.0 compare equal yet hash differently.
  void Add(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Word(bits);
  }
  void Add(int i) { Word(static_cast<uint32_t>(i)); }
  void Add(bool b) { Add(b ? 1 : 2); }
  void Add(const std::string& s) { Word(std::hash<std::string>{}(s)); }
  void Add(Vec2 v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(const Color& c) {
    Add(c.r);
    Add(c.g);
    Add(c.b);
    Add(c.a);
  }
  void Add(const PixelRect& r) {
    Add(r.x);
    Add(r.y);
    Add(r.w);
    Add(r.h);
  }
  void Place(const GameObject* o) {
    Vec3 p = o->position(), s = o->lossyScale();
    Add(p.x);
    Add(p.y);
    Add(o->rotation());
    Add(s.x);
    Add(s.y);
  }
  // The kind goes in first, so an image and a text with equal colour and place still differ.
  void Visual(const eng::Visual& v, int kind) {
    Add(kind);
    Add(v.color);
    Add(v.animAlpha);
    Place(v.gameObject());
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

uint64_t DrawSignature(const World& world, const Display& display) {
  Mix m;
  m.Add(display.width);
  m.Add(display.height);
  m.Add(display.dpi);
  m.Add(display.safe);
  if (Camera* cam = world.mainCamera()) {
    m.Place(cam->gameObject());
    m.Add(cam->orthographicSize);
    m.Add(cam->aspect);
    m.Add(cam->background);
  }
  // The drawn kinds have no subclasses, so their type table tells them
  // apart, far cheaper than a cast per component.
  const TypeInfo *sprite = &TypeOf<SpriteRenderer>(), *image = &TypeOf<Image>(), *text = &TypeOf<Text>(),
                 *canvas = &TypeOf<Canvas>();
  world.ForEachActive([&](GameObject* o) {
    for (auto& c : o->components()) {
      if (!c->enabled()) continue;
      Component* p = c.get();
      const TypeInfo* type = &p->type();
      if (type == sprite) {
        auto* s = static_cast<const SpriteRenderer*>(p);
        m.Visual(*s, 1);
        m.Add(s->sprite.name);
        m.Add(s->size);
        m.Add(s->sortingOrder);
        m.Add(s->shown);
        m.Add(s->pivot);
      } else if (type == image) {
        auto* img = static_cast<const Image*>(p);
        m.Visual(*img, 2);
        m.Add(img->sprite.name);
        m.Add(img->size);
        m.Add(img->fillAmount);
        m.Add(img->fillMethod);
        m.Add(img->shown);
      } else if (type == text) {
        auto* t = static_cast<const Text*>(p);
        m.Visual(*t, 3);
        m.Add(t->text);
        m.Add(t->size);
        m.Add(t->fontSize);
        m.Add(t->align);
        m.Add(t->bold);
        m.Add(t->outline);
        m.Add(t->wrap);
      } else if (type == canvas) {
        auto* cv = static_cast<const Canvas*>(p);
        m.Add(4);
        m.Add(cv->screenSpace);
        m.Add(cv->sortingOrder);
        // Widgets of a screen-space canvas are placed relative to it, so its own place counts too.
        m.Place(o);
      }
    }
  });
  return m.value();
}

}  // namespace eng
