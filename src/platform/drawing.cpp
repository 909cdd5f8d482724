#include "platform/drawing.h"

#include <algorithm>
#include <cstdio>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/world.h"

namespace eng {

namespace {

// Channels a track can drive, for restoring what the next clip leaves alone.
constexpr unsigned kSprite = 1, kOffset = 2, kRotation = 4, kScale = 8, kAlpha = 16;

Vec2 CameraCentre(const Camera& cam) {
  return cam.gameObject() ? cam.gameObject()->position().xy() : Vec2{};
}

// Calls `method` on every component of `obj` that registers it. The list is
// copied first: a handler may add components.
int CallOnComponents(GameObject* obj, const std::string& method) {
  if (!obj) return 0;
  std::vector<Component*> comps;
  for (auto& c : obj->components()) comps.push_back(c.get());
  ObjectKey key = obj->key();
  int called = 0;
  for (auto* c : comps) {
    if (!IsAlive(key)) break;
    if (const MethodInfo* m = c->type().findMethod(method)) {
      m->call(c);
      ++called;
    }
  }
  return called;
}

void WarnOnce(const std::string& what) {
  static std::set<std::string> told;
  if (told.insert(what).second) Log("%s", what.c_str());
}

unsigned Channels(const AnimTrack& t) {
  return (t.sprites.empty() ? 0u : kSprite) | (t.offset.empty() ? 0u : kOffset) |
         (t.rotation.empty() ? 0u : kRotation) | (t.scale.empty() ? 0u : kScale) |
         (t.alpha.empty() ? 0u : kAlpha);
}

unsigned Channels(const AnimClip* clip, const std::string& target) {
  unsigned m = 0;
  if (clip)
    for (auto& t : clip->tracks)
      if (t.target == target) m |= Channels(t);
  return m;
}

const AnimClip* ClipOf(const AnimController* ctrl, const std::string& state) {
  if (!ctrl) return nullptr;
  const AnimState* s = ctrl->findState(state);
  if (!s) return nullptr;
  auto it = ctrl->clips.find(s->clip);
  return it == ctrl->clips.end() ? nullptr : &it->second;
}

// Linear between keys, held before the first and after the last.
template <class V>
V Sample(const std::vector<std::pair<float, V>>& keys, float t) {
  if (t <= keys.front().first) return keys.front().second;
  for (size_t i = 1; i < keys.size(); ++i) {
    auto& [tb, b] = keys[i];
    if (t < tb) {
      auto& [ta, a] = keys[i - 1];
      float u = tb > ta ? (t - ta) / (tb - ta) : 1.f;
      return a + (b - a) * u;
    }
  }
  return keys.back().second;
}

const std::string& SpriteAt(const std::vector<std::pair<float, std::string>>& keys, float t) {
  const std::string* s = &keys.front().second;
  for (auto& [kt, name] : keys)
    if (kt <= t) s = &name;
  return *s;
}

void SetSprite(GameObject* obj, const SpriteRef& s) {
  if (auto* r = obj->GetComponent<SpriteRenderer>())
    r->sprite = s;
  else if (auto* img = obj->GetComponent<Image>())
    img->sprite = s;
}

SpriteRef SpriteOf(GameObject* obj) {
  if (auto* r = obj->GetComponent<SpriteRenderer>()) return r->sprite;
  if (auto* img = obj->GetComponent<Image>()) return img->sprite;
  return {};
}

void SetAlpha(GameObject* obj, float a) {
  for (auto* v : obj->GetComponents<Visual>()) v->animAlpha = a;
  for (auto* ch : obj->children()) SetAlpha(ch, a);
}

// Scale with one factor taken out and another put in. A factor of 0 has
// erased the object's own scale, so the captured one stands in for it.
Vec3 Rescale(Vec3 now, Vec3 oldF, Vec3 newF, Vec3 captured) {
  auto axis = [](float s, float o, float n, float c) {
    return std::fabs(o) > 1e-6f ? s / o * n : c * n;
  };
  return {axis(now.x, oldF.x, newF.x, captured.x), axis(now.y, oldF.y, newF.y, captured.y),
          axis(now.z, oldF.z, newF.z, captured.z)};
}

}  // namespace

// ---------------------------------------------------------------- camera

Vec2 Camera::ViewToWorld(Vec2 view) const {
  Vec2 c = CameraCentre(*this);
  return {c.x + (view.x - 0.5f) * 2 * halfWidth(), c.y + (view.y - 0.5f) * 2 * orthographicSize};
}

void Camera::OnLiveChanged(bool live) { gameObject()->world().OnCameraLive(this, live); }

Vec2 Camera::WorldToView(Vec2 world) const {
  Vec2 c = CameraCentre(*this);
  float w = 2 * halfWidth(), h = 2 * orthographicSize;
  return {w != 0 ? (world.x - c.x) / w + 0.5f : 0.5f, h != 0 ? (world.y - c.y) / h + 0.5f : 0.5f};
}

Vec2 Input::worldPosition() {
  if (World::hasCurrent())
    if (Camera* cam = World::current().mainCamera()) return cam->ViewToWorld(state_.view);
  return state_.view;
}

// ---------------------------------------------------------------- widgets

Canvas* Widget::canvas() const {
  for (GameObject* o = gameObject(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

bool Widget::inModal() const {
  for (GameObject* o = gameObject(); o; o = o->parent()) {
    if (o->GetComponent<Modal>()) return true;
    if (o->GetComponent<Canvas>()) return false;
  }
  return false;
}

Vec2 Widget::CanvasPosition() const {
  if (!gameObject()) return {};
  Vec2 p = gameObject()->position().xy();
  Canvas* c = canvas();
  if (c && c->screenSpace) p = p - c->gameObject()->position().xy();
  return p;
}

void Text::Validate(LoadContext& ctx) const {
  if (align == "left" || align == "center" || align == "right") return;
  FieldScope f(ctx, "align");
  ctx.Fail("must be \"left\", \"center\" or \"right\", not '" + align + "'");
}

void Image::Validate(LoadContext& ctx) const {
  for (const char* m : {"none", "horizontal", "vertical", "radial"})
    if (fillMethod == m) return;
  FieldScope f(ctx, "fillMethod");
  ctx.Fail("must be \"none\", \"horizontal\", \"vertical\" or \"radial\", not '" + fillMethod + "'");
}

void Button::Validate(LoadContext& ctx) const {
  if (handler.empty()) return;  // set by code, or a button that only blocks presses
  const GameObject* obj = target.key().gen ? target.get() : gameObject();
  if (!obj) return;  // a dangling target is the reference loader's error
  if (ctx.HasMethod(obj, handler)) return;
  FieldScope f(ctx, "handler");
  ctx.Fail("no method '" + handler + "' on object '" + obj->name + "'");
}

void Button::Click() {
  if (handler.empty()) return;
  // A target that was set and has since been destroyed does not fall back
  // to this object.
  GameObject* obj = target.key().gen ? target.get() : gameObject();
  if (!obj) return;
  if (CallOnComponents(obj, handler) == 0)
    WarnOnce("button '" + gameObject()->name + "': no method '" + handler + "' on object '" + obj->name + "'");
}

// ---------------------------------------------------------------- animator

void Animator::Advance(float dt) {
  if (!enabled() || !gameObject()) return;
  if (!ctrl_) {
    if (controller.empty()) return;
    try {
      ctrl_ = &World::current().assets().Animation(controller.name);
    } catch (const std::exception& e) {
      WarnOnce(e.what());
      return;
    }
    CaptureRest();
    const AnimState* s = ctrl_->findState(ctrl_->start);
    if (!s && !ctrl_->states.empty()) s = &ctrl_->states.front();
    if (!s) return;
    Enter(*s);
  }

  // State choice: a trigger first; "Change" only once a trigger state is done.
  bool entered = false;
  for (auto& s : ctrl_->states) {
    if (s.trigger.empty() || !triggers_.count(s.trigger)) continue;
    triggers_.erase(s.trigger);
    Enter(s);
    fromTrigger_ = true;
    entered = true;
    break;
  }
  if (!entered && !fromTrigger_) {
    int change = GetInteger("Change");
    const AnimState* cur = ctrl_->findState(state_);
    if (!cur || cur->change != change)
      for (auto& s : ctrl_->states)
        if (s.change != -1 && s.change == change) {
          Enter(s);
          break;
        }
  }

  const AnimClip* clip = ClipOf(ctrl_, state_);
  if (!clip) return;
  float len = clip->length;
  float step = std::max(0.f, dt * speed);
  if (clip->loop) {
    float t = time_ + step, from = time_;
    bool inclusive = false;
    int wraps = 0;
    while (t > len && len > 0) {
      FireEvents(*clip, from, len, inclusive);
      t -= len;
      from = 0;
      inclusive = true;  // events at 0 belong to the new loop
      fromTrigger_ = false;
      if (++wraps > 100) t = std::fmod(t, len);  // absurd speed: skip the rest
    }
    FireEvents(*clip, from, t, inclusive);
    time_ = t;
  } else if (!ended_) {
    float t = std::min(time_ + step, len);
    FireEvents(*clip, time_, t, false);
    time_ = t;
    if (time_ >= len) {
      ended_ = true;
      fromTrigger_ = false;
      const AnimState* cur = ctrl_->findState(state_);
      if (cur && !cur->then.empty())
        if (const AnimState* next = ctrl_->findState(cur->then)) Enter(*next);
    }
  }
  Apply();
}

void Animator::Enter(const AnimState& s) {
  const AnimClip* from = ClipOf(ctrl_, state_);
  auto it = ctrl_->clips.find(s.clip);
  const AnimClip* to = it == ctrl_->clips.end() ? nullptr : &it->second;
  if (from && from != to)
    for (auto& t : from->tracks) {
      unsigned gone = Channels(t) & ~Channels(to, t.target);
      if (gone)
        if (Rest* r = RestFor(t.target)) Reset(*r, gone);
    }
  state_ = s.name;
  time_ = 0;
  ended_ = false;
  fromTrigger_ = false;
  if (to) FireEvents(*to, 0, 0, true);
}

void Animator::FireEvents(const AnimClip& clip, float from, float to, bool fromInclusive) {
  // The loader keeps events in time order.
  std::vector<const std::string*> due;
  for (auto& [t, name] : clip.events)
    if ((fromInclusive ? t >= from : t > from) && t <= to) due.push_back(&name);
  for (auto* name : due) {
    if (!gameObject()) return;
    if (CallOnComponents(gameObject(), *name) == 0)
      WarnOnce("animation '" + controller.name + "': no method '" + *name + "' on object '" +
               gameObject()->name + "'");
  }
}

void Animator::CaptureRest() {
  for (auto& [name, clip] : ctrl_->clips)
    for (auto& t : clip.tracks) RestFor(t.target);
}

Animator::Rest* Animator::RestFor(const std::string& path) {
  GameObject* obj = path.empty() ? gameObject() : gameObject()->FindChild(path);
  if (!obj) return nullptr;
  Rest& r = rest_[path];
  if (!(r.key == obj->key())) {
    // First sight of this target, or the child was replaced by another.
    r = Rest{};
    r.obj = obj;
    r.key = obj->key();
    r.scale = obj->localScale();
    r.sprite = SpriteOf(obj);
  }
  return &r;
}

void Animator::Reset(Rest& r, unsigned channels) {
  if (!IsAlive(r.key)) return;
  GameObject* o = r.obj;
  if (channels & kSprite) SetSprite(o, r.sprite);
  if (channels & kOffset) {
    o->setLocalPosition(o->localPosition() - r.offset);
    r.offset = {};
  }
  if (channels & kRotation) {
    o->setLocalRotation(o->localRotation() - r.turn);
    r.turn = 0;
  }
  if (channels & kScale) {
    o->setLocalScale(Rescale(o->localScale(), r.factor, {1, 1, 1}, r.scale));
    r.factor = {1, 1, 1};
  }
  if (channels & kAlpha) SetAlpha(o, 1);
}

void Animator::Apply() {
  const AnimClip* clip = ClipOf(ctrl_, state_);
  if (!clip) return;
  for (auto& t : clip->tracks) {
    Rest* r = RestFor(t.target);
    if (!r) continue;
    GameObject* o = r->obj;
    if (!t.sprites.empty()) {
      const std::string& name = SpriteAt(t.sprites, time_);
      SetSprite(o, SpriteRef{name});
    }
    if (!t.offset.empty()) {
      Vec3 off = Sample(t.offset, time_);
      o->setLocalPosition(o->localPosition() - r->offset + off);
      r->offset = off;
    }
    if (!t.rotation.empty()) {
      float turn = Sample(t.rotation, time_);
      o->setLocalRotation(o->localRotation() - r->turn + turn);
      r->turn = turn;
    }
    if (!t.scale.empty()) {
      Vec2 s = Sample(t.scale, time_);
      Vec3 f{s.x, s.y, 1};
      o->setLocalScale(Rescale(o->localScale(), r->factor, f, r->scale));
      r->factor = f;
    }
    if (!t.alpha.empty()) SetAlpha(o, Sample(t.alpha, time_));
  }
}

void Animator::Validate(LoadContext& ctx) const {
  if (controller.empty() || !gameObject()) return;
  FieldScope f(ctx, "controller");
  const AnimController& c = World::current().assets().Animation(controller.name);
  for (auto& [name, clip] : c.clips) {
    for (auto& [t, method] : clip.events)
      if (!ctx.HasMethod(gameObject(), method))
        ctx.Fail("animation '" + controller.name + "' clip '" + name + "': no method '" + method +
                 "' on object '" + gameObject()->name + "'");
    for (auto& t : clip.tracks)
      if (!t.target.empty() && !gameObject()->FindChild(t.target))
        ctx.Fail("animation '" + controller.name + "' clip '" + name + "': no child '" + t.target +
                 "' under object '" + gameObject()->name + "'");
  }
}

}  // namespace eng
