#include "platform/draw_signature.h"

#include <cstring>
#include <string>

#include "platform/drawing.h"
#include "platform/world.h"

namespace eng {

namespace {

class Mix {
 public:
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
      h_ ^= b[i];
      h_ *= 1099511628211ull;
    }
  }
  void Add(float f) { Bytes(&f, sizeof f); }
  void Add(int i) { Bytes(&i, sizeof i); }
  void Add(bool b) { Add(b ? 1 : 2); }
  void Add(const std::string& s) {
    Add(static_cast<int>(s.size()));
    Bytes(s.data(), s.size());
  }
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
  world.ForEachActive([&](GameObject* o) {
    for (auto& c : o->components()) {
      if (!c->enabled()) continue;
      Component* p = c.get();
      if (auto* s = dynamic_cast<const SpriteRenderer*>(p)) {
        m.Visual(*s, 1);
        m.Add(s->sprite.name);
        m.Add(s->size);
        m.Add(s->sortingOrder);
        m.Add(s->shown);
        m.Add(s->pivot);
      } else if (auto* img = dynamic_cast<const Image*>(p)) {
        m.Visual(*img, 2);
        m.Add(img->sprite.name);
        m.Add(img->size);
        m.Add(img->fillAmount);
        m.Add(img->fillMethod);
        m.Add(img->shown);
      } else if (auto* t = dynamic_cast<const Text*>(p)) {
        m.Visual(*t, 3);
        m.Add(t->text);
        m.Add(t->size);
        m.Add(t->fontSize);
        m.Add(t->align);
        m.Add(t->bold);
        m.Add(t->outline);
        m.Add(t->wrap);
      } else if (auto* cv = dynamic_cast<const Canvas*>(p)) {
        m.Add(4);
        m.Add(cv->screenSpace);
        m.Add(cv->sortingOrder);
        m.Place(o);
      }
    }
  });
  return m.value();
}

}  // namespace eng
