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
// Room around each collider's fat box. A wider margin means fewer new
// boxes (each a query of the trees) and more candidate pairs (each one
// test a step).
constexpr float kFatMargin = 0.2f;
// Movers mostly keep their heading, so the fat box also reaches this many
// steps ahead, up to kMaxLead.
constexpr float kLeadSteps = 44, kMaxLead = 2;
// A jump further than this in one step is a teleport, not a heading.
constexpr float kMaxStepMove = 0.5f;

enum Kind : uint8_t { kCircle, kBox, kPolygon };

Kind KindOf(const Collider2D& c) {
  switch (c.shape()) {
    case Collider2D::Shape::Circle: return kCircle;
    case Collider2D::Shape::Box: return kBox;
    default: return kPolygon;
  }
}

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

// A collider's shape in world coordinates, as the exact tests read it.
struct WorldShape {
  Vec2 c;                // centre of a circle or a box
  float r = 0;           // circle radius
  float cs = 1, sn = 0;  // orientation
  float hx = 0, hy = 0;  // box half extents
  uint8_t kind = kCircle;
  bool empty = false;  // a polygon squashed to no area touches nothing
};

Vec2 Rotate(const WorldShape& s, Vec2 v) { return {s.cs * v.x - s.sn * v.y, s.sn * v.x + s.cs * v.y}; }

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

// The shape's box with a margin, stretched ahead along the last step's
// movement `d`.
b2AABB FatBox(const b2AABB& tight, Vec2 d) {
  b2AABB box = Enlarge(tight, kFatMargin);
  float lx = std::clamp(kLeadSteps * d.x, -kMaxLead, kMaxLead);
  float ly = std::clamp(kLeadSteps * d.y, -kMaxLead, kMaxLead);
  (lx > 0 ? box.upperBound.x : box.lowerBound.x) += lx;
  (ly > 0 ? box.upperBound.y : box.lowerBound.y) += ly;
  return box;
}

// Without branches: the pair pass calls it for pairs that are as often
// apart as not.
bool BoxesOverlap(const b2AABB& a, const b2AABB& b) {
  return (a.lowerBound.x <= b.upperBound.x) & (b.lowerBound.x <= a.upperBound.x) &
         (a.lowerBound.y <= b.upperBound.y) & (b.lowerBound.y <= a.upperBound.y);
}

// Fills the world shape of `c` and its tight box; the caller has set
// kind, cs and sn. Polygons also fill `poly`; boxes get theirs lazily (only
// box-box and box-polygon tests need it).
void ComputeShape(const Collider2D& c, const Pose& ps, WorldShape& h, b2AABB& tight, b2PolygonShape* poly) {
  Vec2 off = c.offset;
  switch (h.kind) {
    case kCircle: {
      h.c = ps.p;
      if (off.x != 0 || off.y != 0) h.c = ps.p + Rotate(h, {off.x * ps.s.x, off.y * ps.s.y});
      h.r = static_cast<const CircleCollider2D&>(c).radius * std::max(std::fabs(ps.s.x), std::fabs(ps.s.y));
      tight.lowerBound = {h.c.x - h.r, h.c.y - h.r};
      tight.upperBound = {h.c.x + h.r, h.c.y + h.r};
      return;
    }
    case kBox: {
      Vec2 size = static_cast<const BoxCollider2D&>(c).size;
      h.c = ps.p + Rotate(h, {off.x * ps.s.x, off.y * ps.s.y});
      h.hx = std::fabs(size.x * ps.s.x) * 0.5f;
      h.hy = std::fabs(size.y * ps.s.y) * 0.5f;
      float ex = std::fabs(h.cs) * h.hx + std::fabs(h.sn) * h.hy;
      float ey = std::fabs(h.sn) * h.hx + std::fabs(h.cs) * h.hy;
      tight.lowerBound = {h.c.x - ex, h.c.y - ey};
      tight.upperBound = {h.c.x + ex, h.c.y + ey};
      return;
    }
    default: {
      const auto& pts = static_cast<const PolygonCollider2D&>(c).points;
      int n = static_cast<int>(std::min<size_t>(pts.size(), b2_maxPolygonVertices));
      Vec2 v[b2_maxPolygonVertices];
      float area2 = 0;
      for (int i = 0; i < n; ++i) v[i] = ps.p + Rotate(h, {(off.x + pts[i].x) * ps.s.x, (off.y + pts[i].y) * ps.s.y});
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
      poly->m_radius = 0;  // the exact outline, no skin
      tight.lowerBound = B2(lo);
      tight.upperBound = B2(hi);
      return;
    }
  }
}

void SetAngle(WorldShape& h, float deg) {
  float a = deg * kDegToRad;
  h.cs = std::cos(a);
  h.sn = std::sin(a);
}

bool CircleCircle(Vec2 a, float ra, Vec2 b, float rb) {
  float dx = a.x - b.x, dy = a.y - b.y, r = ra + rb;
  return dx * dx + dy * dy <= r * r;
}

bool CircleBox(Vec2 c, float r, const WorldShape& box) {
  float dx = c.x - box.c.x, dy = c.y - box.c.y;
  float lx = box.cs * dx + box.sn * dy, ly = -box.sn * dx + box.cs * dy;
  float qx = lx - std::clamp(lx, -box.hx, box.hx), qy = ly - std::clamp(ly, -box.hy, box.hy);
  return qx * qx + qy * qy <= r * r;
}

// Two boxes overlap unless one of their four edge directions separates
// them. Gaps up to Box2D's own overlap tolerance count as touching.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
  constexpr float kTouch = 10 * 1.1920929e-7f;
  float dx = b.c.x - a.c.x, dy = b.c.y - a.c.y;
  // b's axes in a's frame: |R| terms for projecting b's half extents.
  float c = a.cs * b.cs + a.sn * b.sn, s = a.cs * b.sn - a.sn * b.cs;
  float ac = std::fabs(c), as = std::fabs(s);
  float tx = a.cs * dx + a.sn * dy, ty = -a.sn * dx + a.cs * dy;
  if (std::fabs(tx) > a.hx + ac * b.hx + as * b.hy + kTouch) return false;
  if (std::fabs(ty) > a.hy + as * b.hx + ac * b.hy + kTouch) return false;
  float ux = b.cs * dx + b.sn * dy, uy = -b.sn * dx + b.cs * dy;
  if (std::fabs(ux) > b.hx + ac * a.hx + as * a.hy + kTouch) return false;
  if (std::fabs(uy) > b.hy + as * a.hx + ac * a.hy + kTouch) return false;
  return true;
}

bool PointInBox(Vec2 p, const WorldShape& box) {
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

// A pair of slots, lo < hi. Candidates are sorted by their higher slot
// first: colliders that move are mostly the newer ones, so the pair pass
// reads them in slot order. Events still go out in (lo, hi) order.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t(b) << 32) | a;
}
uint32_t Lo(uint64_t key) { return uint32_t(key); }
uint32_t Hi(uint64_t key) { return uint32_t(key >> 32); }
bool DeliveryOrder(uint64_t a, uint64_t b) { return Lo(a) != Lo(b) ? Lo(a) < Lo(b) : Hi(a) < Hi(b); }

// State of a candidate pair: touching now, and which sides were told of
// the enter (a side hears a leave only if it heard the enter).
constexpr uint8_t kTouching = 1, kLoTold = 2, kHiTold = 4;

}  // namespace

// ---------------------------------------------------------------- world
//
// Broadphase: one dynamic tree per layer holding fat boxes. A collider whose
// shape leaves its fat box gets a new one and is marked dirty (its tree
// takes the new box when someone next queries that tree); only dirty
// colliders query the trees of the layers theirs meets, so a step's pair
// search costs in proportion to what moved, not to what exists. Colliders
// whose object, ancestors and own numbers are unchanged are not even
// recomputed. The pairs whose fat boxes overlap are kept as candidates in a
// sorted vector; each step drops the ones that came apart, tests the rest
// exactly (when either side changed) and diffs the result with the last
// step's.

struct PhysicsWorld::Impl {
  // What Sync and the pair tests read, together.
  struct Entry {
    WorldShape sh;
    b2AABB tight;
    GameObject* obj = nullptr;
    Collider2D* col = nullptr;
    Vec2 prevCenter;
    float deg = 0;
    int proxy = -1;
    uint8_t layer = 0;
    bool trigger = false;
    bool dirty = false;      // queries for new candidates at the next step
    bool treeStale = false;  // its layer's tree still holds an older fat box
    // What the shape was last computed from, besides the collider's kind:
    // the object's transform stamp and the collider's own numbers (a
    // circle's radius in size.x).
    uint64_t stamp = 0;
    Vec2 offset, size;
  };
  // The part of a collider the candidate pass reads for every candidate,
  // small so that pass stays in cache.
  struct Brief {
    b2AABB fat;
    Vec2 c;
    float r = 0;
    uint8_t layer = 0;
    bool trigger = false;
    uint8_t kind = kCircle;
    bool empty = false;
    bool dead = false;  // removed; its slot is freed once its pairs are dropped
    // The pair pass at which shape, box, layer or flags last differed from
    // what the pass before saw: pairs of two unchanged colliders keep their
    // state untested.
    uint32_t changed = 0;
  };
  struct Cold {
    uint64_t serial = 0;  // order of Add
    ObjectKey key;
    uint32_t member = 0;  // index in its layer's member list
    // Slots it touches, and some it touched before (a pair that came apart
    // stays listed until the list is tidied): Remove checks each one.
    std::vector<uint32_t> touching;
    uint32_t touches = 0;  // how many it touches now
    std::unique_ptr<b2PolygonShape> poly;
    uint64_t polyStamp = 0;  // sync at which a box's polygon was last built
  };
  // A layer's tree is brought up to date only when something queries it:
  // movers whose layer nobody looks into never pay for re-insertion. The
  // tree's box of a collider always holds its fat box once flushed.
  struct Layer {
    b2DynamicTree tree;
    std::vector<uint32_t> members;
    std::vector<uint32_t> stale;  // may hold slots since flushed or gone
    int triggers = 0;
  };
  // Positions over the last steps: a behaviour moves its object once a
  // frame, so one step sees a frame's movement, two frames' or none; over a
  // window of steps the measured speed is steady.
  static constexpr int kWindow = 10;
  struct Body {
    Rigidbody2D* body;
    Vec2 last;
    std::array<Vec2, kWindow> trail{};
    int filled = 0;
    int next = 0;
  };
  // One contact change found by a step, with what delivery needs even if a
  // handler removes either collider meanwhile.
  struct Event {
    uint64_t key;
    Collider2D* col[2];
    GameObject* obj[2];
    ObjectKey okey[2];
    uint8_t state;  // exits: the state before, for who was told
  };

  World* world = nullptr;
  std::vector<Entry> ent;
  std::vector<Brief> brief;
  std::vector<Cold> cold;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> deadSlots;  // removed since the last pair pass, in order
  std::vector<uint32_t> dirtyList;
  std::vector<uint32_t> untidy;  // touching lists to tidy after the pass
  uint32_t pass = 1;              // number of the next pair pass
  bool slotsReused = false;       // since the last pass
  std::array<Layer, kLayers> layers;
  std::array<uint32_t, kLayers> collide;
  std::vector<Body> bodies;
  std::vector<uint64_t> keys, newKeys, mergedKeys;  // candidates, sorted
  std::vector<uint8_t> state, mergedState;
  std::vector<Event> exits, enters;
  uint64_t nextSerial = 1;
  uint64_t syncStamp = 1;
  size_t liveCount = 0;

  Impl() { collide.fill(~0u); }

  void MarkDirty(uint32_t s) {
    MarkChanged(s);
    if (ent[s].dirty) return;
    ent[s].dirty = true;
    dirtyList.push_back(s);
  }

  void MarkChanged(uint32_t s) { brief[s].changed = pass; }

  // ---- shapes

  static uint64_t ChainStamp(const GameObject* o) {
    uint64_t s = o->transformStamp();
    for (const GameObject* p = o->parent(); p; p = p->parent()) s = std::max(s, p->transformStamp());
    return s;
  }

  // Whether nothing a circle's or a box's shape is made of changed since
  // the last call; notes what it is made of now.
  static bool Unchanged(Entry& e) {
    uint64_t stamp = ChainStamp(e.obj);
    Vec2 off = e.col->offset, size;
    if (e.sh.kind == kCircle)
      size = {static_cast<const CircleCollider2D*>(e.col)->radius, 0};
    else if (e.sh.kind == kBox)
      size = static_cast<const BoxCollider2D*>(e.col)->size;
    bool same = e.sh.kind != kPolygon && stamp == e.stamp && off.x == e.offset.x && off.y == e.offset.y &&
                size.x == e.size.x && size.y == e.size.y;
    e.stamp = stamp;
    e.offset = off;
    e.size = size;
    return same;
  }

  // True when the shape differs from the last one seen.
  bool UpdateShape(uint32_t s) {
    Entry& e = ent[s];
    Pose ps = PoseOf(e.obj);
    bool turned = ps.deg != e.deg;
    if (turned) {
      e.deg = ps.deg;
      SetAngle(e.sh, ps.deg);
    }
    Brief& b = brief[s];
    if (e.sh.kind == kCircle) {
      // Most colliders: the same sums as ComputeShape, compared as they go.
      const auto& cc = static_cast<const CircleCollider2D&>(*e.col);
      Vec2 c = ps.p;
      if (cc.offset.x != 0 || cc.offset.y != 0) c = ps.p + Rotate(e.sh, {cc.offset.x * ps.s.x, cc.offset.y * ps.s.y});
      float r = cc.radius * std::max(std::fabs(ps.s.x), std::fabs(ps.s.y));
      if (!turned && c.x == e.sh.c.x && c.y == e.sh.c.y && r == e.sh.r) return false;
      e.sh.c = b.c = c;
      e.sh.r = b.r = r;
      e.tight.lowerBound = {c.x - r, c.y - r};
      e.tight.upperBound = {c.x + r, c.y + r};
      MarkChanged(s);
      return true;
    }
    WorldShape before = e.sh;
    ComputeShape(*e.col, ps, e.sh, e.tight, e.sh.kind == kPolygon ? cold[s].poly.get() : nullptr);
    const WorldShape& h = e.sh;
    b.c = h.c;
    b.r = h.r;
    b.empty = h.empty;
    // Polygons are not compared; they count as changed at every step.
    if (turned || h.kind == kPolygon || h.c.x != before.c.x || h.c.y != before.c.y || h.r != before.r ||
        h.hx != before.hx || h.hy != before.hy || h.empty != before.empty) {
      MarkChanged(s);
      return true;
    }
    return false;
  }

  const b2Shape* ShapeOf(uint32_t s, b2CircleShape& scratch) {
    const WorldShape& h = ent[s].sh;
    Cold& k = cold[s];
    if (h.kind == kCircle) {
      scratch.m_p = B2(h.c);
      scratch.m_radius = h.r;
      return &scratch;
    }
    if (h.kind == kBox && k.polyStamp != syncStamp) {
      k.poly->SetAsBox(h.hx, h.hy, B2(h.c), ent[s].deg * kDegToRad);
      k.poly->m_radius = 0;
      k.polyStamp = syncStamp;
    }
    return k.poly.get();
  }

  bool Overlap(uint32_t a, uint32_t b) {
    const Brief& ba = brief[a];
    const Brief& bb = brief[b];
    if (ba.kind == kCircle && bb.kind == kCircle) return CircleCircle(ba.c, ba.r, bb.c, bb.r);
    const WorldShape& ha = ent[a].sh;
    const WorldShape& hb = ent[b].sh;
    if (ha.empty || hb.empty) return false;
    if (ha.kind == kCircle) {
      if (hb.kind == kCircle) return CircleCircle(ha.c, ha.r, hb.c, hb.r);
      if (hb.kind == kBox) return CircleBox(ha.c, ha.r, hb);
    } else if (ha.kind == kBox) {
      if (hb.kind == kCircle) return CircleBox(hb.c, hb.r, ha);
      if (hb.kind == kBox) return BoxBox(ha, hb);
    }
    b2CircleShape ca, cb;
    return b2TestOverlap(ShapeOf(a, ca), 0, ShapeOf(b, cb), 0, Identity(), Identity());
  }

  bool CircleOverlaps(Vec2 c, float r, uint32_t s) {
    const WorldShape& h = ent[s].sh;
    if (h.empty) return false;
    if (h.kind == kCircle) return CircleCircle(c, r, h.c, h.r);
    if (h.kind == kBox) return CircleBox(c, r, h);
    b2CircleShape probe, unused;
    probe.m_p = B2(c);
    probe.m_radius = r;
    return b2TestOverlap(&probe, 0, ShapeOf(s, unused), 0, Identity(), Identity());
  }

  bool PointInside(uint32_t s, Vec2 p) {
    const WorldShape& h = ent[s].sh;
    if (h.empty) return false;
    if (h.kind == kCircle) return CircleCircle(p, 0, h.c, h.r);
    if (h.kind == kBox) return PointInBox(p, h);
    return cold[s].poly->TestPoint(Identity(), B2(p));
  }

  // ---- membership

  void Join(uint32_t s, int layer) {
    Entry& e = ent[s];
    Cold& k = cold[s];
    Layer& L = layers[layer];
    e.layer = static_cast<uint8_t>(layer);
    brief[s].fat = FatBox(e.tight, {});
    e.proxy = L.tree.CreateProxy(brief[s].fat, reinterpret_cast<void*>(uintptr_t(s)));
    brief[s].layer = e.layer;
    brief[s].trigger = e.trigger;
    k.member = static_cast<uint32_t>(L.members.size());
    L.members.push_back(s);
    if (e.trigger) L.triggers++;
    e.col->proxy = e.proxy;
    MarkDirty(s);
  }

  void Leave(uint32_t s) {
    Entry& e = ent[s];
    Layer& L = layers[e.layer];
    L.tree.DestroyProxy(e.proxy);
    e.treeStale = false;
    uint32_t last = L.members.back();
    L.members[cold[s].member] = last;
    cold[last].member = cold[s].member;
    L.members.pop_back();
    if (e.trigger) L.triggers--;
    e.proxy = -1;
  }

  void Reinsert(Layer& L, uint32_t s) {
    Entry& e = ent[s];
    Vec2 d = e.sh.c - e.prevCenter;
    if (std::fabs(d.x) > kMaxStepMove || std::fabs(d.y) > kMaxStepMove) d = {};
    brief[s].fat = FatBox(e.tight, d);
    if (!e.treeStale) {
      e.treeStale = true;
      // Slots that left the layer stay listed; a layer nobody queries
      // drops them now and then.
      if (L.stale.size() > 2 * L.members.size() + 64) KeepStale(L);
      L.stale.push_back(s);
    }
    MarkDirty(s);
  }

  bool StaleIn(const Layer& L, uint32_t s) const {
    return ent[s].treeStale && &layers[ent[s].layer] == &L;
  }

  void KeepStale(Layer& L) {
    std::vector<uint32_t>& v = L.stale;
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    v.erase(std::remove_if(v.begin(), v.end(), [&](uint32_t s) { return !StaleIn(L, s); }), v.end());
  }

  void Flush(Layer& L) {
    for (uint32_t s : L.stale) {
      if (!StaleIn(L, s)) continue;
      ent[s].treeStale = false;
      L.tree.MoveProxy(ent[s].proxy, brief[s].fat, b2Vec2(0, 0));
    }
    L.stale.clear();
  }

  // Brings every collider's shape and tree entry up to date with its object.
  void Sync() {
    ++syncStamp;
    std::vector<uint32_t> moved;
    for (int li = 0; li < kLayers; ++li) {
      Layer& L = layers[li];
      const uint32_t* m = L.members.data();
      size_t n = L.members.size();
      for (size_t i = 0; i < n; ++i) {
        if (i + 6 < n) {
          // The objects lie all over the heap; fetch a few ahead.
          const Entry& ahead = ent[m[i + 6]];
          const char* o = reinterpret_cast<const char*>(ahead.obj);
          __builtin_prefetch(o + 64);
          __builtin_prefetch(o + 111);
          __builtin_prefetch(ahead.col);
          __builtin_prefetch(reinterpret_cast<const char*>(ahead.col) + 47);
        }
        uint32_t s = m[i];
        Entry& e = ent[s];
        bool reshaped = !Unchanged(e) && UpdateShape(s);
        if (e.col->isTrigger != e.trigger) {
          e.trigger = !e.trigger;
          brief[s].trigger = e.trigger;
          L.triggers += e.trigger ? 1 : -1;
          MarkDirty(s);  // may now pair with colliders it was filtered from
        }
        if (LayerIndex(e.obj->layer) != li) {
          moved.push_back(s);
        } else if (reshaped && !Contains(brief[s].fat, e.tight)) {
          Reinsert(L, s);
        }
        e.prevCenter = e.sh.c;
      }
    }
    for (uint32_t s : moved) {
      Leave(s);
      Join(s, LayerIndex(ent[s].obj->layer));
    }
  }

  // ---- pairs

  struct PairQuery {
    Impl* im;
    const b2DynamicTree* tree;
    uint32_t q;
    bool QueryCallback(int32 proxy) {
      uint32_t o = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tree->GetUserData(proxy)));
      if (o == q) return true;
      const Entry& eq = im->ent[q];
      const Entry& eo = im->ent[o];
      if (eo.dirty && o < q) return true;             // that one's own query finds the pair
      if (!eq.trigger && !eo.trigger) return true;    // two solid colliders never report
      if (eq.obj == eo.obj) return true;              // nor do an object's own colliders
      im->newKeys.push_back(PairKey(q, o));
      return true;
    }
  };

  // Candidates for every dirty collider, from the trees of the layers its
  // own meets.
  void FindNewCandidates() {
    newKeys.clear();
    for (uint32_t s : dirtyList) {
      const Entry& e = ent[s];
      if (!e.col || !e.dirty) continue;
      PairQuery pq{this, nullptr, s};
      for (int li = 0; li < kLayers; ++li) {
        Layer& L = layers[li];
        if (L.members.empty() || !(collide[e.layer] >> li & 1u)) continue;
        if (!e.trigger && L.triggers == 0) continue;
        Flush(L);
        pq.tree = &L.tree;
        L.tree.Query(&pq, brief[s].fat);
      }
    }
    for (uint32_t s : dirtyList) ent[s].dirty = false;
    dirtyList.clear();
    std::sort(newKeys.begin(), newKeys.end());
    newKeys.erase(std::unique(newKeys.begin(), newKeys.end()), newKeys.end());
  }

  Event MakeEvent(uint64_t key, uint8_t st) {
    Event ev;
    ev.key = key;
    ev.state = st;
    uint32_t s[2] = {Lo(key), Hi(key)};
    for (int i = 0; i < 2; ++i) {
      ev.col[i] = ent[s[i]].col;
      ev.obj[i] = ent[s[i]].obj;
      ev.okey[i] = cold[s[i]].key;
    }
    return ev;
  }

  void Touch(uint32_t lo, uint32_t hi, bool on) {
    for (auto [a, b] : {std::pair{lo, hi}, std::pair{hi, lo}}) {
      Cold& k = cold[a];
      if (on) {
        k.touching.push_back(b);
        k.touches++;
      } else if (--k.touches, k.touching.size() == 2 * k.touches + 16) {
        untidy.push_back(a);
      }
    }
  }

  bool Touching(uint32_t a, uint32_t b) const {
    size_t i = FindCandidate(PairKey(a, b));
    return i != SIZE_MAX && (state[i] & kTouching);
  }

  // Keeps only the slots a list's owner touches now, once each.
  void Tidy(uint32_t s) {
    std::vector<uint32_t>& list = cold[s].touching;
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    list.erase(std::remove_if(list.begin(), list.end(), [&](uint32_t o) { return !Touching(s, o); }), list.end());
  }

  // Merges the new candidates in, drops the ones that came apart, tests
  // the rest exactly and queues the changes of contact.
  void UpdateContacts() {
    exits.clear();
    enters.clear();
    // A slot used again may carry a pair with its new collider's own object.
    bool checkOwners = slotsReused;
    slotsReused = false;
    // The new candidates are merged in on the way.
    const uint64_t* K = keys.data();
    const uint8_t* S = state.data();
    const uint64_t* N = newKeys.data();
    size_t n = keys.size(), m = newKeys.size(), w = 0;
    mergedKeys.resize(n + m);
    mergedState.resize(n + m);
    uint64_t* OK = mergedKeys.data();
    uint8_t* OS = mergedState.data();
    for (size_t i = 0, j = 0; i < n || j < m;) {
      if (i + 8 < n) __builtin_prefetch(&brief[Lo(K[i + 8])]);
      uint64_t key;
      uint8_t st;
      if (j == m || (i < n && K[i] <= N[j])) {
        key = K[i];
        st = S[i++];
        if (j < m && N[j] == key) ++j;
      } else {
        key = N[j++];
        st = 0;
      }
      uint32_t lo = Lo(key), hi = Hi(key);
      const Brief& bl = brief[lo];
      const Brief& bh = brief[hi];
      // A removed collider's pairs were settled by Remove.
      if (bl.dead || bh.dead) continue;
      bool was = st & kTouching;
      if (bl.changed == pass || bh.changed == pass) {
        // Touching shapes lie inside their fat boxes: the box test only
        // decides whether a pair apart stays a candidate.
        // Most pairs are two circles; their tests are cheap enough to make
        // without branching on the answers.
        bool may = (bl.trigger | bh.trigger) & bool(collide[bl.layer] >> bh.layer & 1u) &
                   (!checkOwners || ent[lo].obj != ent[hi].obj);
        bool now = bl.kind == kCircle && bh.kind == kCircle ? may & CircleCircle(bl.c, bl.r, bh.c, bh.r)
                                                            : may && Overlap(lo, hi);
        if (!(now | (may & BoxesOverlap(bl.fat, bh.fat)))) {
          if (was) {
            exits.push_back(MakeEvent(key, st));
            Touch(lo, hi, false);
          }
          continue;
        }
        if (now != was) {
          Touch(lo, hi, now);
          if (now) {
            st = kTouching;
            enters.push_back(MakeEvent(key, st));
          } else {
            exits.push_back(MakeEvent(key, st));
            st = 0;
          }
        }
      }
      OK[w] = key;
      OS[w++] = st;
    }
    mergedKeys.resize(w);
    mergedState.resize(w);
    keys.swap(mergedKeys);
    state.swap(mergedState);
    ++pass;
    for (uint32_t s : untidy)
      if (!brief[s].dead) Tidy(s);
    untidy.clear();
    for (uint32_t s : deadSlots) {
      brief[s].dead = false;
      freeSlots.push_back(s);
    }
    deadSlots.clear();
  }

  size_t FindCandidate(uint64_t key) const {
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
      if (auto* b = c->asBehaviour()) {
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
    auto order = [](const Event& a, const Event& b) { return DeliveryOrder(a.key, b.key); };
    std::sort(exits.begin(), exits.end(), order);
    std::sort(enters.begin(), enters.end(), order);
    // Handlers never reach these lists (Remove keeps its own), so plain
    // loops over them are safe.
    for (const Event& e : exits) {
      if (e.state & kLoTold) Send(e.obj[0], e.okey[0], e.col[1], e.okey[1], false, false);
      if (e.state & kHiTold) Send(e.obj[1], e.okey[1], e.col[0], e.okey[0], false, false);
    }
    for (const Event& e : enters) {
      for (int side = 0; side < 2; ++side) {
        // A handler may have removed either collider; its Remove then
        // settled the pair (its slot is not reused before the next step).
        size_t idx = FindCandidate(e.key);
        if (idx == SIZE_MAX || !(state[idx] & kTouching)) break;
        state[idx] |= side == 0 ? kLoTold : kHiTold;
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
      if (rec.filled == 0) rec.trail.fill(rec.last);
      Vec2 oldest = rec.trail[(rec.next + kWindow - std::min(rec.filled + 1, kWindow)) % kWindow];
      int span = std::min(rec.filled + 1, kWindow);
      if (dt > 0) b->measuredVelocity = (now.xy() - oldest) * (1.f / (dt * span));
      rec.trail[rec.next] = now.xy();
      rec.next = (rec.next + 1) % kWindow;
      rec.filled = std::min(rec.filled + 1, kWindow);
      rec.last = now.xy();
    }
  }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetLayerCollision(int a, int b, bool on) {
  if (a < 0 || b < 0 || a >= kLayers || b >= kLayers) return;
  Impl& im = *impl_;
  uint32_t before = im.collide[a];
  if (on) {
    im.collide[a] |= 1u << b;
    im.collide[b] |= 1u << a;
  } else {
    im.collide[a] &= ~(1u << b);
    im.collide[b] &= ~(1u << a);
  }
  // Pairs kept from the candidates until now are found again by their queries.
  if (im.collide[a] != before)
    for (uint32_t s : im.layers[a].members) im.MarkDirty(s);
}

void PhysicsWorld::UseLayerRules(const LayerRules& rules) {
  auto listed = [&](int a, int b) {
    for (auto [x, y] : rules.meet)
      if ((x == a && y == b) || (x == b && y == a)) return true;
    return false;
  };
  for (int a = 0; a < kLayers; ++a)
    for (int b = a; b < kLayers; ++b) {
      bool bothNamed = (rules.named >> a & 1u) && (rules.named >> b & 1u);
      SetLayerCollision(a, b, !bothNamed || listed(a, b));
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  return impl_->collide[LayerIndex(a)] >> LayerIndex(b) & 1u;
}

void PhysicsWorld::Step(float dt) {
  Impl& im = *impl_;
  im.Integrate(dt);
  im.Sync();
  im.FindNewCandidates();
  im.UpdateContacts();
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
    im.Flush(im.layers[li]);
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
  for (uint32_t s : hits) out.push_back(im.ent[s].col);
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
    im.Flush(im.layers[li]);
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
    GameObject* o = im.ent[s].obj;
    auto* sr = o->GetComponent<SpriteRenderer>();
    int order = sr ? sr->sortingOrder : 0;
    float z = o->position().z;
    uint64_t serial = im.cold[s].serial;
    bool better = !best || order > bestOrder ||
                  (order == bestOrder && (z < bestZ || (z == bestZ && serial > bestSerial)));
    if (better) {
      best = im.ent[s].col;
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
  // The slot freed last comes back first. A removed collider's slot may
  // still have candidates; they have no contact and are tested like the
  // pairs its new collider finds.
  if (!im.deadSlots.empty()) {
    s = im.deadSlots.back();
    im.deadSlots.pop_back();
    im.slotsReused = true;
  } else if (!im.freeSlots.empty()) {
    s = im.freeSlots.back();
    im.freeSlots.pop_back();
  } else {
    s = static_cast<uint32_t>(im.ent.size());
    im.ent.emplace_back();
    im.brief.emplace_back();
    im.cold.emplace_back();
  }
  Impl::Entry& e = im.ent[s];
  Impl::Cold& k = im.cold[s];
  e = {};
  e.obj = o;
  e.col = c;
  e.trigger = c->isTrigger;
  e.sh.kind = KindOf(*c);
  im.brief[s] = {};  // no longer dead
  im.brief[s].kind = e.sh.kind;
  k.serial = im.nextSerial++;
  k.key = o->key();
  k.touching.clear();
  k.touches = 0;
  k.polyStamp = 0;
  if (e.sh.kind != kCircle && !k.poly) k.poly = std::make_unique<b2PolygonShape>();
  e.deg = PoseOf(o).deg;
  SetAngle(e.sh, e.deg);
  Impl::Unchanged(e);
  im.UpdateShape(s);
  e.prevCenter = e.sh.c;
  c->physicsIndex = static_cast<int>(s);
  im.Join(s, LayerIndex(o->layer));
  im.liveCount++;
}

void PhysicsWorld::Remove(Collider2D* c) {
  Impl& im = *impl_;
  int si = c->physicsIndex;
  if (si < 0 || size_t(si) >= im.ent.size() || im.ent[si].col != c) return;
  uint32_t s = static_cast<uint32_t>(si);
  struct Leave {
    Collider2D* other;
    GameObject* otherObj;
    ObjectKey otherKey;
    bool ownTold, otherTold;
  };
  // Only the pairs it touches need settling now; the rest of its
  // candidates are dropped by the next pair pass.
  std::vector<uint32_t> partners;
  partners.swap(im.cold[s].touching);
  im.cold[s].touches = 0;
  std::sort(partners.begin(), partners.end());
  partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
  std::vector<Leave> leaves;
  for (uint32_t other : partners) {
    size_t i = im.FindCandidate(PairKey(s, other));
    if (i == SIZE_MAX || !(im.state[i] & kTouching)) continue;
    uint8_t st = im.state[i];
    im.state[i] = 0;
    im.cold[other].touches--;
    bool low = s < other;
    leaves.push_back({im.ent[other].col, im.ent[other].obj, im.cold[other].key,
                      bool(st & (low ? kLoTold : kHiTold)), bool(st & (low ? kHiTold : kLoTold))});
  }
  GameObject* own = im.ent[s].obj;
  ObjectKey ownKey = im.cold[s].key;
  im.Leave(s);
  im.ent[s] = {};
  im.brief[s].dead = true;
  im.deadSlots.push_back(s);
  im.liveCount--;
  c->physicsIndex = -1;
  c->proxy = -1;
  // Settled before any handler runs, so handlers may remove more from here.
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
  Pose ps = PoseOf(gameObject());
  WorldShape h;
  h.kind = KindOf(*this);
  SetAngle(h, ps.deg);
  b2AABB tight;
  b2PolygonShape poly;
  ComputeShape(*this, ps, h, tight, &poly);
  if (h.empty) return false;
  if (h.kind == kCircle) return CircleCircle(p, 0, h.c, h.r);
  if (h.kind == kBox) return PointInBox(p, h);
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
