/*
 * Converts between view and world positions, checks and clicks widgets, and plays animation
 * controllers. Button clicks and animation events both end in CallOnComponents, which looks a
 * method up by its registered name. Advance drives an animator: the first successful load runs
 * SetUp, which turns names into indices; after that a state is chosen, the clock moves, the events
 * it passed fire, and Apply writes the picture. Each target's Rest remembers the offset, turn and
 * scale factor last written, so Apply and Reset can take out that part alone.
 */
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
  // The key is taken before any handler runs and checked before each call, because a handler may
  // destroy the object and leave the copied pointers dangling.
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

// The whole text is the key, so the same problem on another object is still reported. The set
// lasts as long as the process.
void WarnOnce(const std::string& what) {
  static std::set<std::string> told;
  if (told.insert(what).second) Log("%s", what.c_str());
}

unsigned Channels(const AnimTrack& t) {
  return (t.sprites.empty() ? 0u : kSprite) | (t.offset.empty() ? 0u : kOffset) |
         (t.rotation.empty() ? 0u : kRotation) | (t.scale.empty() ? 0u : kScale) |
         (t.alpha.empty() ? 0u : kAlpha);
}

// Joins all tracks of the clip that drive this target. A null clip gives 0, so the caller treats
// every channel as left alone.
unsigned Channels(const AnimClip* clip, const std::string& target) {
  unsigned m = 0;
  if (clip)
    for (auto& t : clip->tracks)
      if (t.target == target) m |= Channels(t);
  return m;
}

// Linear between keys, held before the first and after the last.
template <class V>
V Sample(const std::vector<std::pair<float, V>>& keys, float t) {
  // Needs at least one key, in time order; callers test for empty first. With keys (0, 0) and (2,
  // 10), t = 0.5 gives u = 0.25 and the value 2.5.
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
  // Sprites step instead of blending: with keys at 0, 0.2 and 0.4, t = 0.3 shows the second.
  // Before the first key the first name is used.
  const std::string* s = &keys.front().second;
  for (auto& [kt, name] : keys)
    if (kt <= t) s = &name;
  return *s;
}

// Reaches the whole subtree, and writes animAlpha so that the colour set by game code stays as it
// is.
void SetAlpha(GameObject* obj, float a) {
  for (auto& c : obj->components())
    if (auto* v = dynamic_cast<Visual*>(c.get())) v->animAlpha = a;
  for (auto* ch : obj->children()) SetAlpha(ch, a);
}

// Scale with one factor taken out and another put in. A factor of 0 has
// erased the object's own scale, so the captured one stands in for it.
Vec3 Rescale(Vec3 now, Vec3 oldF, Vec3 newF, Vec3 captured) {
  // A scale of 3 under factor 1.5 becomes 3 / 1.5 * 2 = 4 under factor 2, and a flipped -3 becomes
  // -4. After a factor of 0, a captured 3 with new factor 0.5 gives 1.5.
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
  // View 0.5 is the camera's centre. With a half-width of 10 and the camera at x = 0, view x = 1
  // gives (1 - 0.5) * 2 * 10 = 10.
  return {c.x + (view.x - 0.5f) * 2 * halfWidth(), c.y + (view.y - 0.5f) * 2 * orthographicSize};
}

void Camera::OnLiveChanged(bool live) { gameObject()->world().OnCameraLive(this, live); }

Vec2 Camera::WorldToView(Vec2 world) const {
  Vec2 c = CameraCentre(*this);
  float w = 2 * halfWidth(), h = 2 * orthographicSize;
  // A camera with no width or height would divide by zero; that axis reports the middle of the
  // view instead.
  return {w != 0 ? (world.x - c.x) / w + 0.5f : 0.5f, h != 0 ? (world.y - c.y) / h + 0.5f : 0.5f};
}

// Without a current world or a main camera the view position comes back unconverted.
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
    // Modal is tested before Canvas, so an object carrying both counts as modal. The climb ends at
    // the nearest canvas; a Modal above that does not count.
    if (o->GetComponent<Modal>()) return true;
    if (o->GetComponent<Canvas>()) return false;
  }
  return false;
}

Vec2 Widget::CanvasPosition() const {
  if (!gameObject()) return {};
  Vec2 p = gameObject()->position().xy();
  Canvas* c = canvas();
  // Taking the canvas's position out leaves the widget's place relative to it: a widget at (12, 1)
  // on a canvas at (10, 0) gives (2, 1).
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
  // Zero means no handler ran, so nothing has destroyed either object and both names can still be
  // read for the message.
  if (CallOnComponents(obj, handler) == 0)
    WarnOnce("button '" + gameObject()->name + "': no method '" + handler + "' on object '" + obj->name + "'");
}

// ---------------------------------------------------------------- animator

void Animator::SetInteger(std::string_view name, int value) {
  for (auto& [n, v] : params_)
    if (n == name) {
      v = value;
      return;
    }
  params_.emplace_back(name, value);
}

int Animator::GetInteger(std::string_view name) const {
  for (auto& [n, v] : params_)
    if (n == name) return v;
  return 0;
}

// Setting a waiting trigger again has no further effect. It waits until a state takes it or
// ResetTrigger removes it.
void Animator::SetTrigger(std::string_view name) {
  if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
  triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

const std::string& Animator::stateName() const {
  static const std::string none;
  return state_ >= 0 ? states_[state_].state->name : none;
}

void Animator::Advance(float dt) {
  if (!enabled() || !gameObject()) return;
  if (!ctrl_) {
    if (controller.empty()) return;
    try {
      ctrl_ = &World::current().assets().Animation(controller.name);
    } catch (const std::exception& e) {
      // ctrl_ is still null here, so the next frame tries the load again, while the same message
      // is logged only once.
      WarnOnce(e.what());
      return;
    }
    SetUp();
    int start = -1;
    for (size_t i = 0; i < states_.size() && start < 0; ++i)
      if (states_[i].state->name == ctrl_->start) start = int(i);
    // A start name that matches no state falls back to the first one.
    if (start < 0 && !states_.empty()) start = 0;
    if (start < 0) return;
    Enter(start);
  }

  // State choice: a trigger first; "Change" only once a trigger state is done.
  bool entered = false;
  if (!triggers_.empty())
    for (size_t i = 0; i < states_.size(); ++i) {
      const std::string& trigger = states_[i].state->trigger;
      if (trigger.empty()) continue;
      auto it = std::find(triggers_.begin(), triggers_.end(), trigger);
      if (it == triggers_.end()) continue;
      triggers_.erase(it);
      Enter(int(i));
      // Must follow Enter, which clears the flag.
      fromTrigger_ = true;
      entered = true;
      break;
    }
  if (!entered && !fromTrigger_) {
    // An unset "Change" reads as 0, so it selects a state whose change is 0. When the value equals
    // the current state's, nothing is entered and the clip does not restart.
    int change = GetInteger("Change");
    const Resolved* cur = current();
    if (!cur || cur->state->change != change)
      for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].state->change != -1 && states_[i].state->change == change) {
          Enter(int(i));
          break;
        }
  }

  const AnimClip* clip = current() ? current()->clip : nullptr;
  if (!clip) return;
  float len = clip->length;
  // A negative speed or frame time holds the clip still; it does not play backwards.
  float step = std::max(0.f, dt * speed);
  if (clip->loop) {
    float t = time_ + step, from = time_;
    bool inclusive = false;
    int wraps = 0;
    // With length 1, time 0.9 and step 0.3, events in (0.9, 1] fire first, then t becomes 0.2 and
    // those in [0, 0.2] fire below.
    while (t > len && len > 0) {
      FireEvents(*clip, from, len, inclusive);
      t -= len;
      from = 0;
      inclusive = true;  // events at 0 belong to the new loop
      // A looping clip has no end, so one full pass counts as finishing a trigger state.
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
      // Set before Enter, which clears it for the next state. With no next state it stays set: the
      // clock stops and Apply keeps holding the last pose.
      ended_ = true;
      fromTrigger_ = false;
      if (current() && current()->then >= 0) Enter(current()->then);
    }
  }
  Apply();
}

// Names become indices once: each state's clip and next state, each
// track's target. The targets are captured as they stand now.
void Animator::SetUp() {
  auto stateNamed = [&](const std::string& name) {
    for (size_t i = 0; i < ctrl_->states.size(); ++i)
      if (ctrl_->states[i].name == name) return int(i);
    return -1;
  };
  // Goes through the clips of the whole controller, so their targets are captured before any track
  // has changed them.
  for (auto& [name, clip] : ctrl_->clips)
    for (auto& t : clip.tracks) Target(RestIndex(t.target));
  states_.clear();
  for (const AnimState& s : ctrl_->states) {
    Resolved r;
    // State and clip point into the controller's own data, which must stay in place while this
    // animator uses it.
    r.state = &s;
    auto it = ctrl_->clips.find(s.clip);
    r.clip = it == ctrl_->clips.end() ? nullptr : &it->second;
    r.then = s.then.empty() ? -1 : stateNamed(s.then);
    if (r.clip)
      for (auto& t : r.clip->tracks) r.rests.push_back(RestIndex(t.target));
    states_.push_back(std::move(r));
  }
}

void Animator::Enter(int next) {
  const Resolved* from = current();
  const Resolved& to = states_[next];
  if (from && from->clip && from->clip != to.clip)
    for (size_t k = 0; k < from->clip->tracks.size(); ++k) {
      const AnimTrack& t = from->clip->tracks[k];
      // Only channels the new clip does not drive on the same target are reset. Going from sprite
      // and offset (1 | 2) to sprite alone (1) leaves 2, the offset.
      unsigned gone = Channels(t) & ~Channels(to.clip, t.target);
      if (gone)
        if (Rest* r = Target(from->rests[k])) Reset(*r, gone);
    }
  state_ = next;
  time_ = 0;
  ended_ = false;
  fromTrigger_ = false;
  // Fires only the events at time 0. Advance then starts just after 0, so they do not fire twice.
  // The state fields are set first because handlers may read them.
  if (to.clip) FireEvents(*to.clip, 0, 0, true);
}

void Animator::FireEvents(const AnimClip& clip, float from, float to, bool fromInclusive) {
  if (clip.events.empty()) return;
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

// Rests are known by index because adding one can move the others in memory; a pointer from Target
// does not outlast that.
int Animator::RestIndex(const std::string& path) {
  for (size_t i = 0; i < rests_.size(); ++i)
    if (rests_[i].path == path) return int(i);
  rests_.push_back({});
  rests_.back().path = path;
  return int(rests_.size() - 1);
}

// The target of a rest: the one found before while it is still there as
// that child, else found again by its path (and captured afresh if it is
// another object now).
Animator::Rest* Animator::Target(int index) {
  Rest& r = rests_[index];
  GameObject* self = gameObject();
  GameObject* obj;
  if (r.path.empty())
    obj = self;
  else if (r.obj && IsAlive(r.key) && r.obj->parent() == self && r.obj->name == r.path)
    obj = r.obj;
  else
    obj = self->FindChild(r.path);
  if (!obj) return nullptr;
  if (!(r.key == obj->key())) {
    // A different object starts from an empty Rest, since the old offset, turn and factor were
    // never applied to it. Only the path is carried over.
    std::string path = std::move(r.path);
    r = Rest{};
    r.path = std::move(path);
    r.obj = obj;
    r.key = obj->key();
    r.scale = obj->localScale();
    r.renderer = obj->GetComponent<SpriteRenderer>();
    r.image = r.renderer ? nullptr : obj->GetComponent<Image>();
    r.sprite = r.renderer ? r.renderer->sprite : r.image ? r.image->sprite : SpriteRef{};
  }
  return &r;
}

void Animator::Reset(Rest& r, unsigned channels) {
  if (!IsAlive(r.key)) return;
  GameObject* o = r.obj;
  if (channels & kSprite) {
    if (r.renderer)
      r.renderer->sprite = r.sprite;
    else if (r.image)
      r.image->sprite = r.sprite;
  }
  if (channels & kOffset) {
    // Takes out the animator's share alone: at position 7 with offset 2 the object returns to 5,
    // wherever game code has moved it meanwhile.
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
  const Resolved* cur = current();
  if (!cur || !cur->clip) return;
  const std::vector<AnimTrack>& tracks = cur->clip->tracks;
  for (size_t k = 0; k < tracks.size(); ++k) {
    const AnimTrack& t = tracks[k];
    Rest* r = Target(cur->rests[k]);
    if (!r) continue;
    GameObject* o = r->obj;
    if (!t.sprites.empty()) {
      const std::string& name = SpriteAt(t.sprites, time_);
      SpriteRef* shown = r->renderer ? &r->renderer->sprite : r->image ? &r->image->sprite : nullptr;
      if (shown && shown->name != name) shown->name = name;
    }
    if (!t.offset.empty()) {
      Vec3 off = Sample(t.offset, time_);
      // With the object at 7, old offset 2 and new offset 3, the result is 8. The new offset must
      // be stored afterwards, or the next frame would subtract the wrong amount.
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
    // Alpha is written outright, not as a difference, so where subtrees overlap the later track
    // wins.
    if (!t.alpha.empty()) SetAlpha(o, Sample(t.alpha, time_));
  }
}

void Animator::Validate(LoadContext& ctx) const {
  if (controller.empty() || !gameObject()) return;
  FieldScope f(ctx, "controller");
  const AnimController& c = World::current().assets().Animation(controller.name);
  // Checks every clip, even one no state plays. An empty track target is the animator's own object
  // and needs no lookup.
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
