// Components and behaviours. A behaviour is game logic attached to an object;
// the World calls its hooks in the frame order documented in world.h.
#pragma once
#include <string>
#include <string_view>

#include "platform/handle.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace eng {

struct TypeInfo;
class Behaviour;
class Collider2D;
class LoadContext;

class Component {
 public:
  virtual ~Component() = default;
  virtual const TypeInfo& type() const = 0;

  GameObject* gameObject() const { return object_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an active object.
  bool isActiveAndEnabled() const;

  // Checks that need the whole tree loaded (references resolved). Throw
  // through ctx.Fail for data the logic cannot work with.
  virtual void Validate(LoadContext&) const {}

  // The loader changed fields after attaching (an embedded template's
  // overrides): derive again what OnAttached derived from the data.
  void ReloadData() { OnAttached(); }

  // This component as a behaviour, or null; without a dynamic_cast, for
  // the loops that run over every component of every object.
  Behaviour* asBehaviour();

 protected:
  friend class GameObject;
  friend class World;
  // Engine components hook into their systems here. OnLiveChanged reports
  // a change of "in the scene, on an active object and enabled"; OnDetaching
  // runs just before the object is freed (after a final OnLiveChanged(false)).
  virtual void OnAttached() {}
  virtual void OnLiveChanged(bool /*live*/) {}
  virtual void OnDetaching() {}

 private:
  friend class Behaviour;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool behaviour_ = false;
};

class Behaviour : public Component {
 public:
  Behaviour() { behaviour_ = true; }

  // ---- hooks, in the order the World calls them
  virtual void Awake() {}           // on creation, or on first activation
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}           // once, at the start of the next frame
  virtual void FixedUpdate() {}     // every physics step
  virtual void Update() {}          // every frame
  virtual void OnMouseDown() {}     // pointer pressed on this object's collider
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnDestroy() {}

  // ---- timed calls by registered method name, on game time
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float firstDelay, float interval);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;

  // ---- routines
  void StartCoroutine(Routine r);
  void StopAllCoroutines();

 private:
  friend class World;
  int listIndex_ = -1;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
};

inline Behaviour* Component::asBehaviour() { return behaviour_ ? static_cast<Behaviour*>(this) : nullptr; }

}  // namespace eng
