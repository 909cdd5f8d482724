#include "platform/physics.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/drawing.h"
#include "platform/world.h"

namespace eng {

// ---------------------------------------------------------------- data

template <>
struct Codec<BodyType> {
  static void read(const DataNode& v, BodyType& out, LoadContext& ctx) {
    std::string s;
    Codec<std::string>::read(v, s, ctx);
    if (s == "static")
      out = BodyType::Static;
    else if (s == "kinematic")
      out = BodyType::Kinematic;
    else if (s == "dynamic")
      out = BodyType::Dynamic;
    else
      ctx.Fail("expected \"static\", \"kinematic\" or \"dynamic\", found \"" + s + "\"");
  }
};

void Rigidbody2D::Reflect(Reflector<Rigidbody2D>& r) {
  r.field("bodyType", &Rigidbody2D::bodyType);
  r.field("gravityScale", &Rigidbody2D::gravityScale);
  r.field("velocity", &Rigidbody2D::velocity);
}

namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

}  // namespace

void PolygonCollider2D::Validate(LoadContext& ctx) const {
  FieldScope s(ctx, "points");
  size_t n = points.size();
  if (n < 3 || n > 8) ctx.Fail("a polygon needs 3 to 8 points, found " + std::to_string(n));
  // Convex and simple: every other point lies strictly on one side of each
  // edge, the same side for all edges.
  float side = 0;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = points[i], e = points[(i + 1) % n] - a;
    for (size_t j = 0; j < n; ++j) {
      if (j == i || j == (i + 1) % n) continue;
      float c = Cross(e, points[j] - a);
      if (c == 0 || (side != 0 && (c > 0) != (side > 0)))
        ctx.Fail("the points must make a convex polygon, without repeated or collinear points");
      side = c;
    }
  }
}

// ---------------------------------------------------------------- geometry

namespace {

constexpr int kLayers = 32;
constexpr float kDegToRad = 3.14159265358979f / 180.f;
// Extra room in the tree on top of Box2D's own, so a slow mover is not
// re-inserted every few steps; false candidates cost one cheap exact test.
constexpr float kFatMargin = 0.15f;

enum Kind : uint8_t { kCircle, kBox, kPolygon };

// World transform as the colliders see it: point = p + R(deg) (s * local).
struct Pose {
  Vec2 p;
  float deg;
  Vec2 s;
};

Pose PoseOf(const GameObject* o) {
  if (!o->parent()) {
    Vec3 lp = o->localPosition(), ls = o->localScale();
    return {{lp.x, lp.y}, o->localRotation(), {ls.x, ls.y}};
  }
  Vec3 p = o->position(), s = o->lossyScale();
  return {{p.x, p.y}, o->rotation(), {s.x, s.y}};
}

// What the pair tests read, kept small and together.
struct Hot {
  Vec2 c;                // centre of a circle or a box
  float r = 0;           // circle radius
  float cs = 1, sn = 0;  // box orientation
  float hx = 0, hy = 0;  // box half extents
  GameObject* obj = nullptr;
  uint8_t kind = kCircle;
  bool trigger = false;
  bool empty = false;  // a polygon squashed to no area touches nothing
};

struct Rot {
  float cs = 1, sn = 0;
  Vec2 operator()(Vec2 v) const { return {cs * v.x - sn * v.y, sn * v.x + cs * v.y}; }
};

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }

b2AABB Enlarge(const b2AABB& b, float m) {
  b2AABB out;
  out.lowerBound = {b.lowerBound.x - m, b.lowerBound.y - m};
  out.upperBound = {b.upperBound.x + m, b.upperBound.y + m};
  return out;
}

bool Contains(const b2AABB& outer, const b2AABB& inner) {
  return outer.lowerBound.x <= inner.lowerBound.x && outer.lowerBound.y <= inner.lowerBound.y &&
         inner.upperBound.x <= outer.upperBound.x && inner.upperBound.y <= outer.upperBound.y;
}

// Fills the world shape of `c` and its tight box. Polygons also fill
// `poly`; boxes get theirs lazily (only box-box and box-polygon need it).
void ComputeShape(const Collider2D& c, Kind kind, const Pose& ps, Rot rot, Hot& h, b2AABB& tight,
                  b2PolygonShape* poly) {
  h.kind = kind;
  h.trigger = c.isTrigger;
  h.cs = rot.cs;
  h.sn = rot.sn;
  Vec2 off = c.offset;
  switch (kind) {
    case kCircle: {
      h.c = ps.p;
      if (off.x != 0 || off.y != 0) h.c = ps.p + rot({off.x * ps.s.x, off.y * ps.s.y});
      h.r = static_cast<const CircleCollider2D&>(c).radius * std::max(std::fabs(ps.s.x), std::fabs(ps.s.y));
      tight.lowerBound = {h.c.x - h.r, h.c.y - h.r};
      tight.upperBound = {h.c.x + h.r, h.c.y + h.r};
      h.empty = false;
      return;
    }
    case kBox: {
      Vec2 size = static_cast<const BoxCollider2D&>(c).size;
      h.c = ps.p + rot({off.x * ps.s.x, off.y * ps.s.y});
      h.hx = std::fabs(size.x * ps.s.x) * 0.5f;
      h.hy = std::fabs(size.y * ps.s.y) * 0.5f;
      float ex = std::fabs(rot.cs) * h.hx + std::fabs(rot.sn) * h.hy;
      float ey = std::fabs(rot.sn) * h.hx + std::fabs(rot.cs) * h.hy;
      tight.lowerBound = {h.c.x - ex, h.c.y - ey};
      tight.upperBound = {h.c.x + ex, h.c.y + ey};
      h.empty = false;
      return;
    }
    case kPolygon: {
      const auto& pts = static_cast<const PolygonCollider2D&>(c).points;
      int n = static_cast<int>(std::min<size_t>(pts.size(), b2_maxPolygonVertices));
      Vec2 v[b2_maxPolygonVertices];
      float area2 = 0;
      for (int i = 0; i < n; ++i) v[i] = ps.p + rot({(off.x + pts[i].x) * ps.s.x, (off.y + pts[i].y) * ps.s.y});
      for (int i = 0; i < n; ++i) area2 += Cross(v[i], v[(i + 1) % n]);
      h.c = ps.p;
      h.empty = n < 3 || std::fabs(area2) <= 1e-12f;
      if (h.empty) {
        tight.lowerBound = tight.upperBound = B2(ps.p);
        return;
      }
      // A mirrored object turns the winding round; Box2D wants it counter-clockwise.
      if (area2 < 0) std::reverse(v, v + n);
      Vec2 lo = v[0], hi = v[0], sum;
      for (int i = 0; i < n; ++i) {
        Vec2 e = v[(i + 1) % n] - v[i];
        float len = e.length();
        poly->m_vertices[i] = B2(v[i]);
        poly->m_normals[i] = len > 0 ? b2Vec2(e.y / len, -e.x / len) : b2Vec2(0, 0);
        lo = {std::min(lo.x, v[i].x), std::min(lo.y, v[i].y)};
        hi = {std::max(hi.x, v[i].x), std::max(hi.y, v[i].y)};
        sum = sum + v[i];
      }
      poly->m_count = n;
      poly->m_centroid = B2(sum * (1.f / n));
      poly->m_radius = 0;  // exact outline, no skin
      tight.lowerBound = B2(lo);
      tight.upperBound = B2(hi);
      return;
    }
  }
}

bool CircleCircle(Vec2 a, float ra, Vec2 b, float rb) {
  float dx = a.x - b.x, dy = a.y - b.y, r = ra + rb;
  return dx * dx + dy * dy <= r * r;
}

bool CircleBox(Vec2 c, float r, const Hot& box) {
  float dx = c.x - box.c.x, dy = c.y - box.c.y;
  float lx = box.cs * dx + box.sn * dy, ly = -box.sn * dx + box.cs * dy;
  float qx = lx - std::clamp(lx, -box.hx, box.hx), qy = ly - std::clamp(ly, -box.hy, box.hy);
  return qx * qx + qy * qy <= r * r;
}

bool PointInBox(Vec2 p, const Hot& box) {
  float dx = p.x - box.c.x, dy = p.y - box.c.y;
  float lx = box.cs * dx + box.sn * dy, ly = -box.sn * dx + box.cs * dy;
  return std::fabs(lx) <= box.hx && std::fabs(ly) <= box.hy;
}

const b2Transform& Identity() {
  static const b2Transform xf = [] {
    b2Transform t;
    t.SetIdentity();
    return t;
  }();
  return xf;
}

int LayerIndex(int layer) { return std::clamp(layer, 0, kLayers - 1); }

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

// Contact flags: which side has been told of the enter.
constexpr uint8_t kLoTold = 1, kHiTold = 2;

}  // namespace

// ---------------------------------------------------------------- world

struct PhysicsWorld::Impl {
  struct Cold {
    Collider2D* col = nullptr;
    uint64_t serial = 0;  // order of Add; also tells a reused slot from its old tenant
    ObjectKey key;
    int layer = 0;
    int proxy = -1;
    uint32_t member = 0;  // index in its layer's member list
    b2AABB tight, fat;
    Vec2 prevCenter;
    float deg = 0;
    Rot rot;
    std::unique_ptr<b2PolygonShape> poly;
    uint64_t polyStamp = 0;  // sync at which a box's polygon was last built
    uint32_t contacts = 0;
  };
  struct Layer {
    b2DynamicTree tree;
    std::vector<uint32_t> members;
    int triggers = 0;
  };
  struct Body {
    Rigidbody2D* body;
    Vec2 last;
  };
  // One contact change found by a step, with what delivery needs even if
  // a handler removes either collider meanwhile.
  struct Event {
    uint64_t key;
    uint64_t serial[2];
    Collider2D* col[2];
    GameObject* obj[2];
    ObjectKey okey[2];
    uint8_t told;  // exits: sides that were told of the enter
  };

  World* world = nullptr;
  std::vector<Hot> hot;
  std::vector<Cold> cold;
  std::vector<uint32_t> freeSlots;
  std::array<Layer, kLayers> layers;
  std::array<uint32_t, kLayers> collide;
  std::vector<Body> bodies;
  std::vector<uint64_t> keys, newKeys, mergedKeys;  // contacts, sorted
  std::vector<uint8_t> flags, mergedFlags;
  std::vector<Event> exits, enters;
  uint64_t nextSerial = 1;
  uint64_t syncStamp = 1;
  size_t liveCount = 0;

  Impl() { collide.fill(~0u); }

  bool Registered(uint32_t s, uint64_t serial) const {
    return s < cold.size() && cold[s].col && cold[s].serial == serial;
  }

  // ---- shapes

  void UpdateShape(uint32_t s) {
    Cold& k = cold[s];
    Hot& h = hot[s];
    Pose ps = PoseOf(h.obj);
    if (ps.deg != k.deg) {
      k.deg = ps.deg;
      float a = ps.deg * kDegToRad;
      k.rot = {std::cos(a), std::sin(a)};
    }
    if (h.kind == kPolygon && !k.poly) k.poly = std::make_unique<b2PolygonShape>();
    ComputeShape(*k.col, static_cast<Kind>(h.kind), ps, k.rot, h, k.tight, k.poly.get());
  }

  const b2Shape* ShapeOf(uint32_t s, b2CircleShape& scratch) {
    Hot& h = hot[s];
    Cold& k = cold[s];
    if (h.kind == kCircle) {
      scratch.m_p = B2(h.c);
      scratch.m_radius = h.r;
      return &scratch;
    }
    if (h.kind == kBox && k.polyStamp != syncStamp) {
      if (!k.poly) k.poly = std::make_unique<b2PolygonShape>();
      k.poly->SetAsBox(h.hx, h.hy, B2(h.c), k.deg * kDegToRad);
      k.poly->m_radius = 0;
      k.polyStamp = syncStamp;
    }
    return k.poly.get();
  }

  bool Overlap(uint32_t a, uint32_t b) {
    const Hot& ha = hot[a];
    const Hot& hb = hot[b];
    if (ha.empty || hb.empty) return false;
    if (ha.kind == kCircle) {
      if (hb.kind == kCircle) return CircleCircle(ha.c, ha.r, hb.c, hb.r);
      if (hb.kind == kBox) return CircleBox(ha.c, ha.r, hb);
    } else if (ha.kind == kBox && hb.kind == kCircle) {
      return CircleBox(hb.c, hb.r, ha);
    }
    b2CircleShape ca, cb;
    return b2TestOverlap(ShapeOf(a, ca), 0, ShapeOf(b, cb), 0, Identity(), Identity());
  }

  bool CircleOverlaps(Vec2 c, float r, uint32_t s) {
    const Hot& h = hot[s];
    if (h.empty) return false;
    if (h.kind == kCircle) return CircleCircle(c, r, h.c, h.r);
    if (h.kind == kBox) return CircleBox(c, r, h);
    b2CircleShape probe, unused;
    probe.m_p = B2(c);
    probe.m_radius = r;
    return b2TestOverlap(&probe, 0, ShapeOf(s, unused), 0, Identity(), Identity());
  }

  bool PointInside(uint32_t s, Vec2 p) {
    const Hot& h = hot[s];
    if (h.empty) return false;
    if (h.kind == kCircle) return CircleCircle(p, 0, h.c, h.r);
    if (h.kind == kBox) return PointInBox(p, h);
    return cold[s].poly->TestPoint(Identity(), B2(p));
  }

  // ---- membership

  void Join(uint32_t s, int layer) {
    Cold& k = cold[s];
    Layer& L = layers[layer];
    k.layer = layer;
    k.proxy = L.tree.CreateProxy(Enlarge(k.tight, kFatMargin), reinterpret_cast<void*>(uintptr_t(s)));
    k.fat = L.tree.GetFatAABB(k.proxy);
    k.member = static_cast<uint32_t>(L.members.size());
    L.members.push_back(s);
    if (hot[s].trigger) L.triggers++;
    k.col->proxy = k.proxy;
  }

  void Leave(uint32_t s) {
    Cold& k = cold[s];
    Layer& L = layers[k.layer];
    L.tree.DestroyProxy(k.proxy);
    uint32_t last = L.members.back();
    L.members[k.member] = last;
    cold[last].member = k.member;
    L.members.pop_back();
    if (hot[s].trigger) L.triggers--;
    k.proxy = -1;
  }

  // Brings every collider's shape and tree entry up to date with its object.
  void Sync() {
    ++syncStamp;
    std::vector<uint32_t> moved;
    for (int li = 0; li < kLayers; ++li) {
      Layer& L = layers[li];
      for (uint32_t s : L.members) {
        Cold& k = cold[s];
        Hot& h = hot[s];
        bool wasTrigger = h.trigger;
        UpdateShape(s);
        if (h.trigger != wasTrigger) L.triggers += h.trigger ? 1 : -1;
        if (LayerIndex(h.obj->layer) != li) {
          moved.push_back(s);
        } else if (!Contains(k.fat, k.tight)) {
          Vec2 d = h.c - k.prevCenter;
          L.tree.MoveProxy(k.proxy, Enlarge(k.tight, kFatMargin), B2(d));
          k.fat = L.tree.GetFatAABB(k.proxy);
        }
        k.prevCenter = h.c;
      }
    }
    for (uint32_t s : moved) {
      Leave(s);
      Join(s, LayerIndex(hot[s].obj->layer));
    }
  }

  // ---- pairs

  struct PairQuery {
    Impl* im;
    const b2DynamicTree* tree;
    uint32_t q;
    bool sameLayer;
    bool QueryCallback(int32 proxy) {
      uint32_t o = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree->GetUserData(proxy)));
      if (o == q) return true;
      const Hot& hq = im->hot[q];
      const Hot& ho = im->hot[o];
      if (!hq.trigger && !ho.trigger) return true;
      if (sameLayer && ho.trigger && o < q) return true;  // that one's own query finds the pair
      if (hq.obj == ho.obj) return true;  // an object's colliders never touch each other
      if (im->Overlap(q, o)) im->newKeys.push_back(PairKey(q, o));
      return true;
    }
  };

  void FindPairs() {
    newKeys.clear();
    for (int a = 0; a < kLayers; ++a) {
      Layer& A = layers[a];
      if (A.members.empty()) continue;
      for (int b = a; b < kLayers; ++b) {
        Layer& B = layers[b];
        if (B.members.empty() || !(collide[a] >> b & 1u)) continue;
        if (A.triggers == 0 && B.triggers == 0) continue;
        if (a == b) {
          PairQuery pq{this, &A.tree, 0, true};
          for (uint32_t q : A.members) {
            if (!hot[q].trigger) continue;
            pq.q = q;
            A.tree.Query(&pq, cold[q].tight);
          }
          continue;
        }
        Layer& small = A.members.size() <= B.members.size() ? A : B;
        Layer& big = &small == &A ? B : A;
        bool triggersOnly = big.triggers == 0;
        PairQuery pq{this, &big.tree, 0, false};
        for (uint32_t q : small.members) {
          if (triggersOnly && !hot[q].trigger) continue;
          pq.q = q;
          big.tree.Query(&pq, cold[q].tight);
        }
      }
    }
    std::sort(newKeys.begin(), newKeys.end());
  }

  Event MakeEvent(uint64_t key, uint8_t told) {
    Event e;
    e.key = key;
    e.told = told;
    uint32_t s[2] = {uint32_t(key >> 32), uint32_t(key)};
    for (int i = 0; i < 2; ++i) {
      const Cold& k = cold[s[i]];
      e.serial[i] = k.serial;
      e.col[i] = k.col;
      e.obj[i] = hot[s[i]].obj;
      e.okey[i] = k.key;
    }
    return e;
  }

  void CountContact(uint64_t key, int d) {
    cold[uint32_t(key >> 32)].contacts += d;
    cold[uint32_t(key)].contacts += d;
  }

  // Merges the new contact set into the old one, queueing the differences.
  void Diff() {
    exits.clear();
    enters.clear();
    mergedKeys.clear();
    mergedFlags.clear();
    size_t i = 0, j = 0;
    while (i < keys.size() || j < newKeys.size()) {
      if (j == newKeys.size() || (i < keys.size() && keys[i] < newKeys[j])) {
        exits.push_back(MakeEvent(keys[i], flags[i]));
        CountContact(keys[i], -1);
        ++i;
      } else if (i == keys.size() || newKeys[j] < keys[i]) {
        enters.push_back(MakeEvent(newKeys[j], 0));
        CountContact(newKeys[j], +1);
        mergedKeys.push_back(newKeys[j]);
        mergedFlags.push_back(0);
        ++j;
      } else {
        mergedKeys.push_back(keys[i]);
        mergedFlags.push_back(flags[i]);
        ++i;
        ++j;
      }
    }
    keys.swap(mergedKeys);
    flags.swap(mergedFlags);
  }

  size_t FindContact(uint64_t key) const {
    auto it = std::lower_bound(keys.begin(), keys.end(), key);
    return it != keys.end() && *it == key ? size_t(it - keys.begin()) : SIZE_MAX;
  }

  // ---- delivery

  // Calls the enter or exit hook of the behaviours on `recv`. `ownRemoval`:
  // the receiver's own collider is going away with its object, so its
  // behaviours hear of it even though the object no longer counts as active.
  void Send(GameObject* recv, ObjectKey rkey, Collider2D* other, ObjectKey okey, bool enter, bool ownRemoval) {
    if (!world || !world->IsAlive(rkey) || !world->IsAlive(okey)) return;
    Behaviour* local[16];
    std::vector<Behaviour*> spill;
    size_t n = 0;
    for (auto& c : recv->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
        if (n < 16)
          local[n++] = b;
        else
          spill.push_back(b);
      }
    auto call = [&](Behaviour* b) {
      if (!world->IsAlive(rkey) || !world->IsAlive(okey)) return false;
      if (b->enabled() && (ownRemoval || b->isActiveAndEnabled())) {
        if (enter)
          b->OnTriggerEnter2D(other);
        else
          b->OnTriggerExit2D(other);
      }
      return true;
    };
    for (size_t i = 0; i < n; ++i)
      if (!call(local[i])) return;
    for (auto* b : spill)
      if (!call(b)) return;
  }

  void Deliver() {
    // Handlers never reach these lists (Remove keeps its own), so plain
    // loops over them are safe.
    for (const Event& e : exits) {
      if (e.told & kLoTold) Send(e.obj[0], e.okey[0], e.col[1], e.okey[1], false, false);
      if (e.told & kHiTold) Send(e.obj[1], e.okey[1], e.col[0], e.okey[0], false, false);
    }
    for (const Event& e : enters) {
      for (int side = 0; side < 2; ++side) {
        // A handler may have removed either collider; its Remove then
        // settled the contact.
        if (!Registered(uint32_t(e.key >> 32), e.serial[0]) || !Registered(uint32_t(e.key), e.serial[1])) break;
        size_t idx = FindContact(e.key);
        if (idx == SIZE_MAX) break;
        flags[idx] |= side == 0 ? kLoTold : kHiTold;
        Send(e.obj[side], e.okey[side], e.col[1 - side], e.okey[1 - side], true, false);
      }
    }
  }

  // ---- bodies

  void Integrate(float dt) {
    for (Body& rec : bodies) {
      Rigidbody2D* b = rec.body;
      GameObject* o = b->gameObject();
      switch (b->bodyType) {
        case BodyType::Static:
          b->velocity = {};
          break;
        case BodyType::Dynamic:
          b->velocity.y += PhysicsWorld::kGravity * b->gravityScale * dt;
          [[fallthrough]];
        case BodyType::Kinematic:
          if (b->velocity.x != 0 || b->velocity.y != 0) {
            Vec3 p = o->position();
            o->setPosition({p.x + b->velocity.x * dt, p.y + b->velocity.y * dt, p.z});
          }
          break;
      }
      Vec3 now = o->position();
      if (dt > 0) b->measuredVelocity = (now.xy() - rec.last) * (1.f / dt);
      rec.last = now.xy();
    }
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetLayerCollision(int a, int b, bool on) {
  if (a < 0 || b < 0 || a >= kLayers || b >= kLayers) return;
  auto& m = impl_->collide;
  if (on) {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  } else {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  return impl_->collide[LayerIndex(a)] >> LayerIndex(b) & 1u;
}

void PhysicsWorld::Step(float dt) {
  Impl& im = *impl_;
  im.Integrate(dt);
  im.Sync();
  im.FindPairs();
  im.Diff();
  im.Deliver();
}

std::vector<Collider2D*> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask) {
  Impl& im = *impl_;
  im.Sync();
  b2AABB box;
  box.lowerBound = {center.x - radius, center.y - radius};
  box.upperBound = {center.x + radius, center.y + radius};
  std::vector<uint32_t> hits;
  for (int li = 0; li < kLayers; ++li) {
    if (!(layerMask >> li & 1u) || im.layers[li].members.empty()) continue;
    const b2DynamicTree& tree = im.layers[li].tree;
    struct Cb {
      Impl& im;
      const b2DynamicTree& tree;
      Vec2 c;
      float r;
      std::vector<uint32_t>& out;
      bool QueryCallback(int32 proxy) {
        uint32_t s = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree.GetUserData(proxy)));
        if (im.CircleOverlaps(c, r, s)) out.push_back(s);
        return true;
      }
    } cb{im, tree, center, radius, hits};
    tree.Query(&cb, box);
  }
  // In the order the colliders came into the scene, not the tree's.
  std::sort(hits.begin(), hits.end(), [&](uint32_t a, uint32_t b) { return im.cold[a].serial < im.cold[b].serial; });
  std::vector<Collider2D*> out;
  out.reserve(hits.size());
  for (uint32_t s : hits) out.push_back(im.cold[s].col);
  return out;
}

Collider2D* PhysicsWorld::OverlapPoint(Vec2 p) {
  Impl& im = *impl_;
  im.Sync();
  b2AABB box;
  box.lowerBound = box.upperBound = B2(p);
  std::vector<uint32_t> hits;
  for (int li = 0; li < kLayers; ++li) {
    if (li == kIgnoreRaycastLayer || im.layers[li].members.empty()) continue;
    const b2DynamicTree& tree = im.layers[li].tree;
    struct Cb {
      Impl& im;
      const b2DynamicTree& tree;
      Vec2 p;
      std::vector<uint32_t>& out;
      bool QueryCallback(int32 proxy) {
        uint32_t s = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree.GetUserData(proxy)));
        if (im.PointInside(s, p)) out.push_back(s);
        return true;
      }
    } cb{im, tree, p, hits};
    tree.Query(&cb, box);
  }
  // Front-most: highest sprite order, then nearest (smaller z), then added last.
  Collider2D* best = nullptr;
  int bestOrder = 0;
  float bestZ = 0;
  uint64_t bestSerial = 0;
  for (uint32_t s : hits) {
    GameObject* o = im.hot[s].obj;
    auto* sr = o->GetComponent<SpriteRenderer>();
    int order = sr ? sr->sortingOrder : 0;
    float z = o->position().z;
    uint64_t serial = im.cold[s].serial;
    bool better = !best || order > bestOrder || (order == bestOrder && (z < bestZ || (z == bestZ && serial > bestSerial)));
    if (better) {
      best = im.cold[s].col;
      bestOrder = order;
      bestZ = z;
      bestSerial = serial;
    }
  }
  return best;
}

void PhysicsWorld::Add(Collider2D* c) {
  Impl& im = *impl_;
  if (c->physicsIndex >= 0) return;
  GameObject* o = c->gameObject();
  im.world = &o->world();
  uint32_t s;
  if (!im.freeSlots.empty()) {
    s = im.freeSlots.back();
    im.freeSlots.pop_back();
  } else {
    s = static_cast<uint32_t>(im.cold.size());
    im.cold.emplace_back();
    im.hot.emplace_back();
  }
  Impl::Cold& k = im.cold[s];
  k.col = c;
  k.serial = im.nextSerial++;
  k.key = o->key();
  k.contacts = 0;
  k.deg = 0;
  k.rot = {};
  k.polyStamp = 0;
  Hot& h = im.hot[s];
  h = {};
  h.obj = o;
  h.kind = c->shape() == Collider2D::Shape::Circle ? kCircle : c->shape() == Collider2D::Shape::Box ? kBox : kPolygon;
  im.UpdateShape(s);
  k.prevCenter = h.c;
  c->physicsIndex = static_cast<int>(s);
  im.Join(s, LayerIndex(o->layer));
  im.liveCount++;
}

void PhysicsWorld::Remove(Collider2D* c) {
  Impl& im = *impl_;
  int si = c->physicsIndex;
  if (si < 0 || size_t(si) >= im.cold.size() || im.cold[si].col != c) return;
  uint32_t s = static_cast<uint32_t>(si);
  struct Leave {
    Collider2D* other;
    GameObject* otherObj;
    ObjectKey otherKey;
    bool ownTold, otherTold;
  };
  std::vector<Leave> leaves;
  if (im.cold[s].contacts) {
    size_t w = 0;
    for (size_t i = 0; i < im.keys.size(); ++i) {
      uint64_t key = im.keys[i];
      uint32_t lo = uint32_t(key >> 32), hi = uint32_t(key);
      if (lo != s && hi != s) {
        im.keys[w] = key;
        im.flags[w++] = im.flags[i];
        continue;
      }
      uint32_t other = lo == s ? hi : lo;
      bool ownTold = im.flags[i] & (lo == s ? kLoTold : kHiTold);
      bool otherTold = im.flags[i] & (lo == s ? kHiTold : kLoTold);
      leaves.push_back({im.cold[other].col, im.hot[other].obj, im.cold[other].key, ownTold, otherTold});
      im.cold[other].contacts--;
    }
    im.keys.resize(w);
    im.flags.resize(w);
  }
  GameObject* own = im.hot[s].obj;
  ObjectKey ownKey = im.cold[s].key;
  im.Leave(s);
  im.cold[s].col = nullptr;
  im.cold[s].contacts = 0;
  im.hot[s].obj = nullptr;
  im.freeSlots.push_back(s);
  im.liveCount--;
  c->physicsIndex = -1;
  c->proxy = -1;
  // The state is settled before any handler runs, so handlers may remove
  // more colliders from here.
  for (const Leave& l : leaves) {
    if (l.otherTold) im.Send(l.otherObj, l.otherKey, c, ownKey, false, false);
    if (l.ownTold) im.Send(own, ownKey, l.other, l.otherKey, false, true);
  }
}

void PhysicsWorld::AddBody(Rigidbody2D* b) {
  Impl& im = *impl_;
  if (b->physicsIndex >= 0) return;
  b->physicsIndex = static_cast<int>(im.bodies.size());
  b->measuredVelocity = {};
  im.bodies.push_back({b, b->gameObject()->position().xy()});
}

void PhysicsWorld::RemoveBody(Rigidbody2D* b) {
  Impl& im = *impl_;
  int i = b->physicsIndex;
  if (i < 0 || size_t(i) >= im.bodies.size() || im.bodies[i].body != b) return;
  im.bodies[i] = im.bodies.back();
  im.bodies[i].body->physicsIndex = i;
  im.bodies.pop_back();
  b->physicsIndex = -1;
}

size_t PhysicsWorld::colliderCount() const { return impl_->liveCount; }

// ---------------------------------------------------------------- components

bool Collider2D::OverlapPoint(Vec2 p) const {
  if (physicsIndex < 0 || !gameObject()) return false;  // disabled colliders are never hit
  Kind kind = shape() == Shape::Circle ? kCircle : shape() == Shape::Box ? kBox : kPolygon;
  Pose ps = PoseOf(gameObject());
  float a = ps.deg * kDegToRad;
  Rot rot{std::cos(a), std::sin(a)};
  Hot h;
  b2AABB tight;
  b2PolygonShape poly;
  ComputeShape(*this, kind, ps, rot, h, tight, &poly);
  if (h.empty) return false;
  if (kind == kCircle) return CircleCircle(p, 0, h.c, h.r);
  if (kind == kBox) return PointInBox(p, h);
  return poly.TestPoint(Identity(), B2(p));
}

void Collider2D::OnAttached() { setEnabled(enabledOnLoad); }

void Collider2D::OnLiveChanged(bool live) {
  PhysicsWorld& pw = gameObject()->world().physics();
  if (live)
    pw.Add(this);
  else
    pw.Remove(this);
}

void Collider2D::OnDetaching() {
  if (physicsIndex >= 0) gameObject()->world().physics().Remove(this);
}

void Rigidbody2D::OnLiveChanged(bool live) {
  PhysicsWorld& pw = gameObject()->world().physics();
  if (live)
    pw.AddBody(this);
  else
    pw.RemoveBody(this);
}

void Rigidbody2D::OnDetaching() {
  if (physicsIndex >= 0) gameObject()->world().physics().RemoveBody(this);
}

}  // namespace eng
