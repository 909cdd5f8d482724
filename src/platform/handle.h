// Weak handles. A Ref reads as absent (false) once its object has been
// destroyed; lists of Refs keep dead entries until someone removes them.
#pragma once
#include <cstdint>

namespace eng {

class GameObject;
class Component;

struct ObjectKey {
  uint32_t index = 0;
  uint32_t gen = 0;    // 0 never names a live object
  uint32_t world = 0;  // which World made it: a handle from a finished world never reads alive
  bool operator==(const ObjectKey&) const = default;
};

// The current world's slot generations, kept by the world, so that every
// handle's check is a few loads instead of a call.
struct LiveSlots {
  const uint32_t* gens = nullptr;  // 0 for a slot whose object is going away
  uint32_t count = 0;
  uint32_t world = 0;
};
extern LiveSlots g_liveSlots;
// The key's object exists in the current world.
inline bool IsAlive(ObjectKey key) {
  const LiveSlots& l = g_liveSlots;
  return key.gen != 0 && key.world == l.world && key.index < l.count && l.gens[key.index] == key.gen;
}
ObjectKey KeyOf(const GameObject* obj);
ObjectKey KeyOf(const Component* comp);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), key_(p ? KeyOf(p) : ObjectKey{}) {}
  template <class U>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return (ptr_ && IsAlive(key_)) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Identity, not liveness: two handles to the same (possibly dead) object are equal.
  bool operator==(const Ref& o) const { return ptr_ == o.ptr_ && key_ == o.key_; }
  bool operator==(const T* p) const { return get() == p; }
  ObjectKey key() const { return key_; }

 private:
  T* ptr_ = nullptr;
  ObjectKey key_{};
};

}  // namespace eng
