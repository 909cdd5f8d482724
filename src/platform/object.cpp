/*
 * Computes world transforms on demand by walking the parent chain, and tells the World when an
 * object's effective activity changes. No world value is cached, so a getter costs in proportion
 * to depth, and a world setter converts into the parent's frame before storing local values.
 * Transform and parent changes call Moved, whose stamp lets physics skip colliders that stayed
 * put.
 */
#include "platform/object.h"

#include <algorithm>
#include <cmath>

#include "platform/component.h"
#include "platform/world.h"

namespace eng {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.f;

// 2D affine transform of one object relative to its parent.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
  // Scale applies first, then rotation, then translation: at 90 degrees with scale (2, 1), local
  // (1, 0) lands at pos + (0, 2).
  static Affine Of(Vec3 pos, float rotDeg, Vec3 scale) {
    // Most objects never turn: the same numbers without the trigonometry.
    if (rotDeg == 0) return {scale.x, 0, 0, scale.y, pos.x, pos.y};
    float r = rotDeg * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    return {cs * scale.x, sn * scale.x, -sn * scale.y, cs * scale.y, pos.x, pos.y};
  }
  // The right operand acts first, so parent * child takes a child's local point out through the
  // parent.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 applyInverse(Vec2 p) const {
    float det = a * d - b * c;
    // A zero scale on either axis leaves no inverse; the local origin is returned instead of
    // dividing by almost nothing.
    if (std::fabs(det) < 1e-12f) return {0, 0};
    float x = p.x - tx, y = p.y - ty;
    return {(d * x - c * y) / det, (-b * x + a * y) / det};
  }
};

Affine WorldAffine(const GameObject* o) {
  Affine m = Affine::Of(o->localPosition(), o->localRotation(), o->localScale());
  for (auto* p = o->parent(); p; p = p->parent())
    m = Affine::Of(p->localPosition(), p->localRotation(), p->localScale()) * m;
  return m;
}

// Depth only adds up along the chain; scale and rotation do not touch it.
float WorldZ(const GameObject* o) {
  float z = 0;
  for (auto* p = o; p; p = p->parent()) z += p->localPosition().z;
  return z;
}
}  // namespace

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (auto* p = this; p; p = p->parent_)
    if (!p->active_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (on == active_) return;
  // Compared before and after because an inactive ancestor masks the flag: it is stored, but the
  // world hears nothing until the effective state changes.
  bool was = activeInHierarchy();
  active_ = on;
  bool now = activeInHierarchy();
  if (!inScene_ || was == now) return;
  if (now)
    world_->OnActivated(this);
  else
    world_->OnDeactivated(this);
}

Vec3 GameObject::position() const {
  if (!parent_) return localPos_;
  Vec2 p = WorldAffine(parent_).apply(localPos_.xy());
  return {p.x, p.y, WorldZ(this)};
}

void GameObject::setPosition(Vec3 p) {
  if (!parent_) {
    localPos_ = p;
    Moved();
    return;
  }
  Vec2 l = WorldAffine(parent_).applyInverse(p.xy());
  // Depth is converted by subtraction: a target z of 5 under a parent at world z 2 stores 3.
  localPos_ = {l.x, l.y, p.z - WorldZ(parent_)};
  Moved();
}

float GameObject::rotation() const {
  float r = 0;
  for (auto* p = this; p; p = p->parent_) r += p->localRot_;
  return r;
}

void GameObject::setRotation(float deg) {
  localRot_ = deg - (parent_ ? parent_->rotation() : 0.f);
  Moved();
}

// A per-axis product that ignores rotation: an unscaled child turned 90 degrees under a parent
// scaled (2, 1) still reports (2, 1).
Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale_;
  for (auto* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  return s;
}

Vec3 GameObject::TransformPoint(Vec3 local) const {
  Vec2 p = WorldAffine(this).apply(local.xy());
  return {p.x, p.y, WorldZ(this) + local.z};
}

Vec3 GameObject::InverseTransformPoint(Vec3 world) const {
  Vec2 p = WorldAffine(this).applyInverse(world.xy());
  return {p.x, p.y, world.z - WorldZ(this)};
}

void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
  if (newParent == parent_) return;
  for (auto* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Read through the old parent, so these must be taken before the links change.
  Vec3 worldPos = position();
  float worldRot = rotation();
  bool was = activeInHierarchy();
  if (inScene_) {
    // parent_ still names the old parent during this call.
    world_->MoveRoot(this, newParent);
  } else {
    if (parent_) {
      auto& sib = parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    if (newParent) newParent->children_.push_back(this);
  }
  parent_ = newParent;
  Moved();
  // The setters convert through parent_, so they run after it is replaced. Local scale is left
  // alone, so world scale can change.
  if (keepWorldPosition) {
    setPosition(worldPos);
    setRotation(worldRot);
  }
  bool now = activeInHierarchy();
  if (inScene_ && was != now) {
    if (now)
      world_->OnActivated(this);
    else
      world_->OnDeactivated(this);
  }
}

GameObject* GameObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

// Empty parts and "." are skipped, so "a//b" equals "a/b" and an empty path returns this object.
// The first child with a matching name is taken, without trying later namesakes if the rest of the
// path fails.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    const GameObject* next = nullptr;
    for (auto* ch : cur->children_)
      if (ch->name == part) {
        next = ch;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<GameObject*>(cur);
}

int GameObject::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // The component already has its object and its place in the list when this hook runs, and the
  // world adopts it afterwards.
  raw->OnAttached();
  if (inScene_) world_->AdoptComponent(raw);
}

}  // namespace eng
