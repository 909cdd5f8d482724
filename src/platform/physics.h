// Trigger physics. Every contact in the game is a trigger: enter and leave
// events for pairs of enabled colliders on active objects where at least one
// is a trigger and whose layers interact. Events are collected during the
// step and delivered after it, so handlers may create, move and destroy
// freely. Deactivating, disabling or destroying a collider delivers its
// leave events at once, to both sides. An object's own colliders never
// touch each other.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/layer_rules.h"
#include "platform/math.h"
#include "platform/reflect.h"

namespace eng {

class PhysicsWorld;

// Layer 2 is never hit by point queries and taps (range zones live there).
constexpr int kIgnoreRaycastLayer = 2;

class Collider2D : public Component {
 public:
  static constexpr const char* TypeName = "Collider2D";
  template <class C>
  static void Reflect(Reflector<C>& r) {
    r.field("offset", &Collider2D::offset);
    r.field("isTrigger", &Collider2D::isTrigger);
    r.field("enabled", &Collider2D::enabledOnLoad);
  }
  Vec2 offset;
  bool isTrigger = false;
  bool enabledOnLoad = true;  // data only; use setEnabled at run time

  enum class Shape { Circle, Box, Polygon };
  virtual Shape shape() const = 0;
  // Does the world point lie inside the collider?
  bool OverlapPoint(Vec2 p) const;

  int proxy = -1;        // owned by PhysicsWorld
  int physicsIndex = -1; // owned by PhysicsWorld

 protected:
  void OnAttached() override;
  void OnLiveChanged(bool live) override;
  void OnDetaching() override;
};

class CircleCollider2D : public Collider2D {
  ENG_COMPONENT(CircleCollider2D)
  static void Reflect(Reflector<CircleCollider2D>& r) {
    Collider2D::Reflect(r);
    r.field("radius", &CircleCollider2D::radius);
  }
  float radius = 0.5f;
  Shape shape() const override { return Shape::Circle; }
};

class BoxCollider2D : public Collider2D {
  ENG_COMPONENT(BoxCollider2D)
  static void Reflect(Reflector<BoxCollider2D>& r) {
    Collider2D::Reflect(r);
    r.field("size", &BoxCollider2D::size);
  }
  Vec2 size{1, 1};
  Shape shape() const override { return Shape::Box; }
};

class PolygonCollider2D : public Collider2D {
  ENG_COMPONENT(PolygonCollider2D)
  static void Reflect(Reflector<PolygonCollider2D>& r) {
    Collider2D::Reflect(r);
    r.field("points", &PolygonCollider2D::points);
  }
  std::vector<Vec2> points;  // convex, local coordinates, up to 8
  Shape shape() const override { return Shape::Polygon; }
  void Validate(LoadContext& ctx) const override;
};

enum class BodyType { Static, Kinematic, Dynamic };

class Rigidbody2D : public Component {
  ENG_COMPONENT(Rigidbody2D)
  // "bodyType": "static" | "kinematic" | "dynamic" (default), "gravityScale", "velocity"
  static void Reflect(Reflector<Rigidbody2D>& r);
  BodyType bodyType = BodyType::Dynamic;
  float gravityScale = 1;
  Vec2 velocity;  // a dynamic body moves by it under gravity, a kinematic one without
  // Displacement of the object over the last ten physics steps (0.2 s) per
  // second, whatever moved it (the body, a behaviour, an animation). For
  // leading a moving target.
  Vec2 measuredVelocity;
  bool isKinematic() const { return bodyType == BodyType::Kinematic; }
  // A static body has no velocity: making one static stops it at once.
  void setBodyType(BodyType t) {
    bodyType = t;
    if (t == BodyType::Static) velocity = {};
  }

  int physicsIndex = -1;  // owned by PhysicsWorld

 protected:
  void OnLiveChanged(bool live) override;
  void OnDetaching() override;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  static constexpr float kGravity = -9.81f;

  // Which layers interact (symmetric); all pairs do by default.
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;
  // The data's rules replace the whole table.
  void UseLayerRules(const LayerRules& rules);

  // One physics step: move the bodies, find contacts, deliver events.
  void Step(float dt);

  // Queries see objects where they are now, not where the last step left them.
  // Live colliders touching the circle (bit i of the mask = layer i), in the
  // order they came into the scene.
  std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask = ~0u);
  // The front-most collider under a world point (highest drawing order of the
  // object's sprite, then nearest z), ignoring kIgnoreRaycastLayer.
  Collider2D* OverlapPoint(Vec2 p);

  // Called by colliders and the world.
  void Add(Collider2D* c);
  void Remove(Collider2D* c);  // delivers its leave events now
  void AddBody(Rigidbody2D* b);
  void RemoveBody(Rigidbody2D* b);
  size_t colliderCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
