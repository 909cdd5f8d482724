/*
 * Flashes counters, floats fading signs upward and fills in notice templates. Flash records its
 * resting colours and scale once in Awake; each later frame is blended from that record, not from
 * what is on screen, so repeated flashes cannot drift.
 */
#include "presentation/feedback.h"

#include <algorithm>
#include <functional>
#include <map>

namespace presentation {

namespace {

// Depth first, an object's own visuals before its children's. Flash pairs colours with visuals by
// this order alone, so the tree must keep its order after Awake.
void ForEachVisual(eng::GameObject* o, const std::function<void(eng::Visual*)>& fn) {
  for (auto* v : o->GetComponents<eng::Visual>()) fn(v);
  for (auto* ch : o->children()) ForEachVisual(ch, fn);
}

}  // namespace

void Flash::Awake() {
  scale_ = gameObject()->localScale();
  ForEachVisual(gameObject(), [&](eng::Visual* v) { colors_.push_back(v->color); });
}

// A flash already running restarts at full strength. Partners are set directly, not through their
// own Start_Flash, so two that list each other do not recurse.
void Flash::Start_Flash() {
  left_ = duration;
  Apply(1);
  for (auto& f : together)
    if (f && f.get() != this) {
      f->left_ = f->duration;
      f->Apply(1);
    }
}

void Flash::On(eng::GameObject* o) {
  if (!o) return;
  if (auto* f = o->GetComponent<Flash>()) f->Start_Flash();
}

// A life is lost in play, but the flash should finish even if the game is
// paused right after, so it runs on real time.
void Flash::Update() {
  if (left_ <= 0) return;
  left_ = std::max(0.f, left_ - eng::TheWorld().time().unscaledDeltaTime);
  // Strength falls in a straight line: with 0.3 s left of 0.6 it is 0.5, and a grow of 1.35 gives
  // scale 1.175. The last call passes exactly 0, which restores the resting look.
  Apply(duration > 0 ? left_ / duration : 0);
}

void Flash::Apply(float strength) {
  size_t i = 0;
  ForEachVisual(gameObject(), [&](eng::Visual* v) {
    if (i >= colors_.size()) return;
    const eng::Color& base = colors_[i++];
    v->color = {base.r + (color.r - base.r) * strength, base.g + (color.g - base.g) * strength,
                base.b + (color.b - base.b) * strength, base.a};
  });
  gameObject()->setLocalScale(scale_ * (1 + (grow - 1) * strength));
}

void RiseAndFade::Update() {
  float dt = eng::DeltaTime();
  age_ += dt;
  eng::Vec3 p = gameObject()->position();
  gameObject()->setPosition({p.x, p.y + speed * dt, p.z});
  // With no life the sign is invisible at once and removed in this same update.
  float alpha = life > 0 ? std::clamp(1 - age_ / life, 0.f, 1.f) : 0;
  ForEachVisual(gameObject(), [&](eng::Visual* v) { v->animAlpha = alpha; });
  if (age_ >= life) eng::Destroy(gameObject());
}

eng::GameObject* ShowNotice(const std::string& templatePath, eng::Vec3 at, int n, bool alone) {
  static std::map<std::string, eng::Ref<eng::GameObject>> last;
  if (alone)
    if (auto it = last.find(templatePath); it != last.end() && it->second) eng::Destroy(it->second.get());
  eng::GameObject* o = eng::TheWorld().Instantiate(templatePath, at);
  // Stored even when the copy failed, so the entry does not keep pointing at the notice just
  // destroyed.
  if (alone) last[templatePath] = o;
  if (!o) return nullptr;
  std::function<void(eng::GameObject*)> fill = [&](eng::GameObject* g) {
    for (auto* t : g->GetComponents<eng::Text>())
      if (size_t k = t->text.find("{n}"); k != std::string::npos) t->text.replace(k, 3, std::to_string(n));
    for (auto* ch : g->children()) fill(ch);
  };
  fill(o);
  return o;
}

void RegisterFeedbackTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<Flash>();
  r.add<RiseAndFade>();
}

}  // namespace presentation
