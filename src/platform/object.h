// Scene objects: name, tag, layer, active flag, parent and ordered children,
// a transform, and the components attached to it. Objects are owned by the
// World; everyone else holds Ref handles.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"

namespace eng {

class Component;
class World;

class GameObject {
 public:
  std::string name;
  std::string tag;
  int layer = 0;

  // ---- activity
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  // ---- transform (position = world position)
  Vec3 localPosition() const { return localPos_; }
  void setLocalPosition(Vec3 p) {
    localPos_ = p;
    Moved();
  }
  float localRotation() const { return localRot_; }  // z angle, degrees
  void setLocalRotation(float deg) {
    localRot_ = deg;
    Moved();
  }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) {
    localScale_ = s;
    Moved();
  }
  Vec3 position() const;
  void setPosition(Vec3 p);
  float rotation() const;  // world z angle, degrees
  void setRotation(float deg);
  Vec3 lossyScale() const;
  // World point of a local point, and the inverse.
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  // Set from one counter for all objects at every change of this object's
  // own transform or parent: while neither its stamp nor an ancestor's has
  // passed a value read before, its world transform is what it was then.
  uint64_t transformStamp() const { return stamp_; }

  // ---- hierarchy
  GameObject* parent() const { return parent_; }
  // Keeps the world position, as a re-parent does in the editor.
  void SetParent(GameObject* newParent, bool keepWorldPosition = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  GameObject* GetChild(int index) const;
  // "HealBar/slider": a path of child names.
  GameObject* FindChild(std::string_view path) const;
  const std::vector<GameObject*>& children() const { return children_; }
  int siblingIndex() const;

  // ---- components
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const;  // self first, then descendants in order
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* AddComponentRaw(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    Attach(std::move(c));
    return raw;
  }

  ObjectKey key() const { return key_; }
  World& world() const { return *world_; }
  bool destroyPending() const { return destroyPending_; }
  bool inScene() const { return inScene_; }

  ~GameObject();

 private:
  friend class World;
  GameObject() = default;
  void Attach(std::unique_ptr<Component> c);
  void PropagateActive(bool wasActive);
  void Moved() { stamp_ = ++stampCounter_; }
  static inline uint64_t stampCounter_ = 0;

  World* world_ = nullptr;
  ObjectKey key_{};
  bool active_ = true;
  bool destroyPending_ = false;
  bool inScene_ = false;  // false while a template copy is being built
  bool persistent_ = false;  // survives scene loads
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPos_{};
  float localRot_ = 0;
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 0;
};

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (auto* ch : children_)
    if (auto* t = ch->GetComponentInChildren<T>()) return t;
  return nullptr;
}

}  // namespace eng
