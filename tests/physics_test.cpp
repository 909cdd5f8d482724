// Trigger contacts, queries and rigid bodies of the physics layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/demo.h"
#include "game/session.h"
#include "platform/backend.h"
#include "test_world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Every trigger event any Recorder hears, as "receiver+other" / "receiver-other".
std::vector<std::string> g_log;

// Circle() puts one of these on both objects of a pair, so a single contact normally gives two log
// entries, one from each side.
class Recorder : public Behaviour {
  ENG_COMPONENT(Recorder)
  static void Reflect(Reflector<Recorder>&) {}
  // Off by default; the test of removal during delivery is the one place that turns it on.
  bool hideOnEnter = false;  // deactivates whatever enters, as a teleporter does
  void OnTriggerEnter2D(Collider2D* other) override {
    g_log.push_back(gameObject()->name + "+" + other->gameObject()->name);
    // The entry is logged before the deactivation, so when hiding raises a leave event at once,
    // the "+" still stands ahead of the "-" in g_log.
    if (hideOnEnter) other->gameObject()->SetActive(false);
  }
  void OnTriggerExit2D(Collider2D* other) override {
    g_log.push_back(gameObject()->name + "-" + other->gameObject()->name);
  }
};

// Frames and physics steps do not run one to one, so tests that predict a position read the step
// count from here instead of working it out from frames.
class StepCounter : public Behaviour {
  ENG_COMPONENT(StepCounter)
  static void Reflect(Reflector<StepCounter>&) {}
  int steps = 0;
  Vec2 push;  // moved by this much every physics step
  void FixedUpdate() override {
    ++steps;
    Vec3 p = gameObject()->position();
    // Writes x, y and z back together, keeping z. With the default push the object is put back
    // where it already was.
    gameObject()->setPosition({p.x + push.x, p.y + push.y, p.z});
  }
};

// One empty folder for the whole run, gone when the run ends.
std::string EmptyAssets() {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  struct Folder {
    fs::path p = fs::temp_directory_path() / ("physics-test-empty-assets-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(p); }
    ~Folder() {
      // The error_code overload reports failure without throwing a filesystem error, which matters
      // because an exception leaving a destructor would end the program.
      std::error_code ec;
      fs::remove_all(p, ec);
    }
  };
  // A function-local static: the folder is made on the first call, shared by later calls, and
  // removed when statics are destroyed at exit.
  static const Folder folder;
  return folder.p.string();
}

class Physics : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so no object, layer setting or collider carries
  // over from one test to the next.
  testing_world::TestWorld t{EmptyAssets()};
  // g_log is a global and outlives the fixture, so entries left by an earlier test must be dropped
  // here.
  void SetUp() override { g_log.clear(); }

  // The collider is configured fully before any frame runs, so the first step already sees its
  // final radius, layer and trigger flag. The Recorder is added to solid circles too, since they
  // also hear about the triggers they touch.
  GameObject* Circle(const char* name, Vec2 at, float r, bool trigger, int layer = 0) {
    GameObject* o = t->CreateObject(name);
    o->layer = layer;
    o->setPosition(at);
    auto* c = o->AddComponent<CircleCollider2D>();
    c->radius = r;
    c->isTrigger = trigger;
    o->AddComponent<Recorder>();
    return o;
  }
  // Enough frames for at least one physics step.
  void Step() { t.Frames(2); }
  // Empties g_log and returns its entries sorted, so expectations do not depend on which side is
  // told first. Duplicates are kept, which lets an exact comparison catch an event delivered
  // twice. Expected lists must be written in sorted order.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    out.swap(g_log);
    std::sort(out.begin(), out.end());
    return out;
  }
  using Log = std::vector<std::string>;
};

TEST_F(Physics, EnterOnceWhileOverlappingAndLeaveOnceApart) {
  Circle("zone", {0, 0}, 1, true);
  GameObject* m = Circle("mover", {3, 0}, 0.2f, false);
  Step();
  EXPECT_EQ(TakeLog(), Log{});
  m->setPosition(Vec2{0.9f, 0});
  Step();
  EXPECT_EQ(TakeLog(), (Log{"mover+zone", "zone+mover"}));
  m->setPosition(Vec2{-0.5f, 0.3f});  // still inside: nothing new
  t.Frames(10);
  EXPECT_EQ(TakeLog(), Log{});
  m->setPosition(Vec2{-1.3f, 0});
  Step();
  EXPECT_EQ(TakeLog(), (Log{"mover-zone", "zone-mover"}));
  t.Frames(10);
  EXPECT_EQ(TakeLog(), Log{});
}

// All three circles overlap each other, so geometry rules out no pair; the missing a-b events can
// come only from neither of them being a trigger.
TEST_F(Physics, NoEventsBetweenTwoSolidColliders) {
  Circle("a", {0, 0}, 1, false);
  Circle("b", {0.5f, 0}, 1, false);
  Circle("c", {0.5f, 0}, 1, true);
  Step();
  // a and b touch each other and c, but only the pairs with the trigger count.
  EXPECT_EQ(TakeLog(), (Log{"a+c", "b+c", "c+a", "c+b"}));
}

// Going away delivers its leave events at once, to both sides, exactly once;
// coming back enters again on the next step.
TEST_F(Physics, LeaveOnDeactivateDisableAndDestroy) {
  // Each case pairs a way of vanishing with the way to undo it. A null back marks the destroyed
  // object, which cannot return, and skips the re-entry check.
  struct Case {
    const char* how;
    std::function<void(GameObject*)> leave, back;
  } cases[] = {
      {"deactivate", [](GameObject* o) { o->SetActive(false); }, [](GameObject* o) { o->SetActive(true); }},
      {"disable", [](GameObject* o) { o->GetComponent<Collider2D>()->setEnabled(false); },
       [](GameObject* o) { o->GetComponent<Collider2D>()->setEnabled(true); }},
      {"destroy", [](GameObject* o) { Destroy(o); }, nullptr},
      {"deactivate parent", [](GameObject* o) { o->parent()->SetActive(false); },
       [](GameObject* o) { o->parent()->SetActive(true); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The "deactivate parent" case goes through o->parent(), so the mover needs a parent; the
    // other cases get the same tree to keep the setup equal.
    GameObject* holder = t->CreateObject("holder");
    Circle("zone", {0, 0}, 1, true);
    GameObject* m = Circle("mover", {0.5f, 0}, 0.2f, false);
    m->SetParent(holder);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"mover+zone", "zone+mover"}));
    c.leave(m);
    t.Frame();  // a destroy happens at the end of the frame
    EXPECT_EQ(TakeLog(), (Log{"mover-zone", "zone-mover"}));
    // More frames after the leave show that it is not reported again on later steps.
    t.Frames(5);
    EXPECT_EQ(TakeLog(), Log{});
    if (c.back) {
      c.back(m);
      Step();
      EXPECT_EQ(TakeLog(), (Log{"mover+zone", "zone+mover"}));
    }
    // Loops over a copy of the root list, so changes to the list cannot disturb the loop. The
    // frame afterwards carries out the destruction, and the log is cleared because removing
    // touching objects raises leave events that belong to no expectation.
    for (auto* r : std::vector<GameObject*>(t->roots())) Destroy(r);
    t.Frame();
    g_log.clear();
  }
}

// Compares g_log directly instead of through TakeLog(), because the order of delivery is the
// point: sorting would hide whether each leave came straight after its enter.
TEST_F(Physics, HandlersMayRemoveCollidersWhileEventsAreBeingDelivered) {
  GameObject* zone = Circle("zone", {0, 0}, 1, true);
  zone->GetComponent<Recorder>()->hideOnEnter = true;
  Circle("a", {0.3f, 0}, 0.2f, false);
  Circle("b", {-0.3f, 0}, 0.2f, false);
  Step();
  // The zone hides each one as it enters, and hears it leave at once; the
  // hidden ones had not yet been told of the zone, so they hear nothing.
  EXPECT_EQ(g_log, (Log{"zone+a", "zone-a", "zone+b", "zone-b"}));
  g_log.clear();
  // The hidden colliders stay where they were, inside the zone's radius, so later steps must
  // neither enter them again nor repeat their leave.
  t.Frames(5);
  EXPECT_EQ(TakeLog(), Log{});
}

// m starts at -4, halfway between the zone at 0 and the solid circle at -8. Its reach to either is
// 1.2, so it begins 2.8 clear of both.
TEST_F(Physics, ChangesMadeBetweenStepsAreSeenOnTheNextStep) {
  struct Case {
    const char* what;
    // Name of the object expected in the events. With radius 4 the reach is 5, so m at distance 4
    // touches both neighbours, yet only "zone" is heard because m and "solid" are both solid.
    const char* meets;
    std::function<void(GameObject*)> touch, part;
  } cases[] = {
      {"jump on and off", "zone", [](GameObject* o) { o->setPosition(Vec2{0.5f, 0}); },
       [](GameObject* o) { o->setPosition(Vec2{30, 30}); }},
      {"radius grows and shrinks", "zone", [](GameObject* o) { o->GetComponent<CircleCollider2D>()->radius = 4; },
       [](GameObject* o) { o->GetComponent<CircleCollider2D>()->radius = 0.2f; }},
      {"becomes a trigger and stops", "solid", [](GameObject* o) {
         o->setPosition(Vec2{-8, 0.5f});  // onto the solid one
         // The move alone would give no event, as both are solid. The matching part function only
         // clears this flag and leaves m in place, so the leave must come from the flag change
         // without any movement.
         o->GetComponent<Collider2D>()->isTrigger = true;
       },
       [](GameObject* o) { o->GetComponent<Collider2D>()->isTrigger = false; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Circle("zone", {0, 0}, 1, true);
    Circle("solid", {-8, 0}, 1, false);
    GameObject* m = Circle("m", {-4, 0}, 0.2f, false);
    Step();
    EXPECT_EQ(TakeLog(), Log{});
    c.touch(m);
    Step();
    // "m" sorts before both "solid" and "zone", so the expected pair below is in sorted order for
    // either name.
    std::string other = c.meets;
    EXPECT_EQ(TakeLog(), (Log{"m+" + other, other + "+m"}));
    c.part(m);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"m-" + other, other + "-m"}));
    for (auto* r : std::vector<GameObject*>(t->roots())) Destroy(r);
    t.Frame();
    g_log.clear();
  }
}

// A collider deep in a tree: whatever moves it, from above or in its own
// numbers, is seen on the next step, and so is the move back.
TEST_F(Physics, ChangesAboveOrInsideAColliderAreSeen) {
  // The collider starts at (-4, 0), through the parent's local position, and the zone is at (0,
  // 4), about 5.66 away. Moving the grandparent by (4, 4), turning it by -90 degrees, or setting
  // the offset to (4, 4) each puts the collider's centre on (0, 4).
  struct Tree {
    GameObject *grand, *parent, *child, *other;
    Collider2D* col;
  };
  // Inside these functions t is the Tree, not the fixture's world. Growing the parent by 30 makes
  // the radius 0.2 * 30 = 6, more than the 5.66 to the zone's centre. A 12 by 12 box around (-4,
  // 0) spans x from -10 to 2 and y from -6 to 6, which covers (0, 4).
  struct Case {
    const char* what;
    // Must be true for a case that casts col to BoxCollider2D, since static_cast does not check
    // the real type.
    bool box;
    std::function<void(Tree&)> touch, part;
  } cases[] = {
      {"grandparent moves", false, [](Tree& t) { t.grand->setPosition(Vec2{4, 4}); },
       [](Tree& t) { t.grand->setPosition(Vec2{0, 0}); }},
      {"grandparent turns", false, [](Tree& t) { t.grand->setLocalRotation(-90); },
       [](Tree& t) { t.grand->setLocalRotation(0); }},
      {"parent grows", false, [](Tree& t) { t.parent->setLocalScale({30, 30, 1}); },
       [](Tree& t) { t.parent->setLocalScale({1, 1, 1}); }},
      {"offset changed in place", false, [](Tree& t) { t.col->offset = {4, 4}; },
       [](Tree& t) { t.col->offset = {}; }},
      {"box size changed in place", true, [](Tree& t) { static_cast<BoxCollider2D*>(t.col)->size = {12, 12}; },
       [](Tree& t) { static_cast<BoxCollider2D*>(t.col)->size = {1, 1}; }},
      {"moved under another parent", false, [](Tree& t) { t.child->SetParent(t.other, false); },
       [](Tree& t) { t.child->SetParent(t.parent, false); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Circle("zone", {0, 4}, 1, true);
    Tree tr;
    tr.grand = t->CreateObject("grand");
    tr.other = t->CreateObject("other", tr.grand);
    // This branch sits on the zone's centre. SetParent with false keeps the child's local
    // position, so changing parents carries the collider from (-4, 0) to (0, 4).
    tr.other->setLocalPosition({0, 4, 0});
    tr.parent = t->CreateObject("parent", tr.grand);
    tr.parent->setLocalPosition({-4, 0, 0});
    tr.child = t->CreateObject("m", tr.parent);
    if (c.box)
      tr.col = tr.child->AddComponent<BoxCollider2D>();
    else
      tr.col = tr.child->AddComponent<CircleCollider2D>();
    if (!c.box) static_cast<CircleCollider2D*>(tr.col)->radius = 0.2f;
    tr.child->AddComponent<Recorder>();
    tr.grand->setPosition(Vec2{0, 0});  // the newest move above the collider, whichever parent it has
    Step();
    EXPECT_EQ(TakeLog(), Log{});
    c.touch(tr);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"m+zone", "zone+m"}));
    c.part(tr);
    Step();
    EXPECT_EQ(TakeLog(), (Log{"m-zone", "zone-m"}));
    for (auto* r : std::vector<GameObject*>(t->roots())) Destroy(r);
    t.Frame();
    g_log.clear();
  }
}

// Walks straight, turns now and then, and jumps across at the field's edge.
class Roamer : public Behaviour {
  ENG_COMPONENT(Roamer)
  static void Reflect(Reflector<Roamer>&) {}
  // In units per second; FixedUpdate scales it by the 0.02 s step.
  Vec2 v;
  // Zero means no turns: the test in FixedUpdate stops at the zero, so there is no remainder by
  // zero and steps is not counted.
  int turnEvery = 0, steps = 0;
  void FixedUpdate() override {
    Vec3 p = gameObject()->position();
    p = {p.x + v.x * 0.02f, p.y + v.y * 0.02f, 0};
    // Turns the velocity by 90 degrees counterclockwise, for example (2, 0) to (0, 2). The new
    // position is already worked out, so the turn shows from the next step on.
    if (turnEvery && ++steps % turnEvery == 0) v = {-v.y, v.x};
    // Mirrors the point through the origin and pulls it in by a tenth: (10.1, 3) becomes (-9.09,
    // -2.7). Even the fastest movers, at 0.6 per step and axis, land back inside the field, so
    // they do not jump again on the following step.
    if (std::fabs(p.x) > 10 || std::fabs(p.y) > 10) p = {-p.x * 0.9f, -p.y * 0.9f, 0};  // jump across
    gameObject()->setPosition(p);
  }
};

class ZoneList : public Behaviour {
  ENG_COMPONENT(ZoneList)
  static void Reflect(Reflector<ZoneList>&) {}
  // Built purely from events, so it shows what a listener would believe rather than what the
  // physics layer holds inside.
  std::set<Collider2D*> inside;
  int errors = 0;
  // insert().second is false when the collider is already listed, so a repeated enter counts as an
  // error.
  void OnTriggerEnter2D(Collider2D* o) override { errors += !inside.insert(o).second; }
  // erase returns how many entries it removed; 0 means a leave without an enter, or a second
  // leave, and counts as an error.
  void OnTriggerExit2D(Collider2D* o) override { errors += inside.erase(o) != 1; }
};

// Many movers, some fast, some turning, some jumping, against zones of both
// kinds: after every frame each zone's list from its events must be exactly
// what a plain overlap test of every pair gives.
TEST_F(Physics, EventsAgreeWithAPlainOverlapTestOfEveryPair) {
  // The fixed seed makes the layout and paths repeat, so a failing frame number can be looked at
  // again.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-9, 9), unit(-1, 1);
  std::vector<CircleCollider2D*> movers;
  for (int i = 0; i < 150; ++i) {
    GameObject* o = t->CreateObject("m");
    o->layer = 8;
    o->setPosition(Vec2{pos(rng), pos(rng)});
    auto* c = o->AddComponent<CircleCollider2D>();
    c->radius = 0.2f;
    auto* r = o->AddComponent<Roamer>();
    float speed = i % 10 == 0 ? 30.f : 2.f;  // a few cover a zone's width in a step or two
    r->v = {unit(rng) * speed, unit(rng) * speed};
    // Every third mover turns, at intervals from 7 to 17 steps: mover 0 every 7, mover 3 every 10,
    // mover 9 every 16. The different intervals keep the turns from falling together.
    r->turnEvery = i % 3 == 0 ? 7 + i % 11 : 0;
    movers.push_back(c);
  }
  struct Z {
    Collider2D* col;
    ZoneList* list;
  };
  std::vector<Z> zones;
  for (int i = 0; i < 16; ++i) {
    GameObject* o = t->CreateObject("zone");
    o->layer = 9;
    // A 4 by 4 grid with spacing 5, from -7.5 to 7.5; zone 5 lands at (-2.5, -2.5). The widest
    // zone is 2.4 across, so zones do not touch one another and hear about movers alone.
    o->setPosition(Vec2{-7.5f + 5 * (i % 4), -7.5f + 5 * (i / 4)});
    Collider2D* c;
    if (i % 2) {
      auto* b = o->AddComponent<BoxCollider2D>();
      b->size = {2, 1.5f};
      c = b;
    } else {
      auto* cc = o->AddComponent<CircleCollider2D>();
      cc->radius = 1.2f;
      c = cc;
    }
    c->isTrigger = true;
    zones.push_back({c, o->AddComponent<ZoneList>()});
  }
  // Movers are solid, so pairs of them could give no events anyway. Layers 8 and 9 still meet, as
  // the matrix starts with all pairs on.
  t->physics().SetLayerCollision(8, 8, false);
  // The reference answer, worked out without the physics layer. For a box it measures from the
  // circle's centre to the nearest point of the box: at (1.1, 0.8) from a 2 by 1.5 box the gaps
  // are 0.1 and 0.05, and 0.0125 <= 0.04 means touching. It ignores rotation, scale and offset, so
  // zones here must use none of them.
  auto touching = [](Collider2D* zone, CircleCollider2D* m) {
    Vec2 z = zone->gameObject()->position().xy(), p = m->gameObject()->position().xy();
    if (auto* b = dynamic_cast<BoxCollider2D*>(zone)) {
      float qx = std::max(std::fabs(p.x - z.x) - b->size.x / 2, 0.f);
      float qy = std::max(std::fabs(p.y - z.y) - b->size.y / 2, 0.f);
      return qx * qx + qy * qy <= m->radius * m->radius;
    }
    float r = static_cast<CircleCollider2D*>(zone)->radius + m->radius;
    return (p - z).length() <= r;
  };
  int mismatches = 0, contacts = 0;
  Step();  // nothing is reported before the first physics step
  // Stops after the frame in which the fifth mismatch turns up, as one error tends to repeat on
  // later frames and would flood the output.
  for (int frame = 0; frame < 400 && mismatches < 5; ++frame) {
    // A frame may hold no physics step. The comparison still stands, because movers change
    // position only in FixedUpdate and the lists then describe the same positions.
    t.Frame();
    for (auto& z : zones)
      for (auto* m : movers) {
        bool want = touching(z.col, m), have = z.list->inside.count(m) > 0;
        // Counts touching pairs summed over frames, so that a run in which nothing met cannot pass
        // unnoticed.
        contacts += want;
        if (want != have && ++mismatches <= 5)
          ADD_FAILURE() << "frame " << frame << ": mover at " << m->gameObject()->position().x << ","
                        << m->gameObject()->position().y << (want ? " missed" : " still listed");
      }
  }
  EXPECT_GT(contacts, 1000);  // the field really was busy
  for (auto& z : zones) EXPECT_EQ(z.list->errors, 0);
}

// Movers on a layer that no pair search looks into wander for a while;
// then radius and point queries, and a zone that comes late, must find
// each of them where it is now, not where it entered.
TEST_F(Physics, QueriesAndLateZonesFindMoversNobodyWatched) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(-9, 9), unit(-1, 1);
  std::vector<GameObject*> movers;
  for (int i = 0; i < 80; ++i) {
    GameObject* o = t->CreateObject("m" + std::to_string(i));
    o->layer = 8;
    o->setPosition(Vec2{pos(rng), pos(rng)});
    o->AddComponent<CircleCollider2D>()->radius = 0.3f;
    o->AddComponent<Roamer>()->v = {unit(rng) * 3, unit(rng) * 3};
    movers.push_back(o);
  }
  // The movers have the layer to themselves here, so this leaves them with no pairs at all until
  // the late zone arrives on layer 9.
  t->physics().SetLayerCollision(8, 8, false);
  t.Frames(90);
  // Brute-force answer from current positions; 0.3 is the movers' radius. Positions are read at
  // the call, so it must be called after the last frame to be compared.
  auto inside = [&](Vec2 c, float r) {
    std::set<GameObject*> out;
    for (auto* m : movers)
      if ((m->position().xy() - c).length() <= r + 0.3f) out.insert(m);
    return out;
  };
  for (Vec2 c : {Vec2{0, 0}, Vec2{-5, 4}, Vec2{6, -6}}) {
    std::set<GameObject*> found;
    for (auto* col : t->physics().OverlapCircleAll(c, 3)) found.insert(col->gameObject());
    EXPECT_EQ(found, inside(c, 3)) << "radius query at " << c.x << "," << c.y;
  }
  for (int i = 0; i < 80; i += 9) {
    // Another mover may lie over this one and be returned instead. Its circle holds the point, so
    // its centre is at most 0.3 away, well under the 0.6 allowed.
    Collider2D* hit = t->physics().OverlapPoint(movers[i]->position().xy());
    ASSERT_NE(hit, nullptr) << "point query on " << movers[i]->name;
    EXPECT_LT((hit->gameObject()->position().xy() - movers[i]->position().xy()).length(), 0.6f);
  }
  // Created after all the wandering and left at the origin. Its first step must report the movers
  // already inside, including those that began elsewhere.
  GameObject* late = t->CreateObject("late");
  late->layer = 9;
  auto* zone = late->AddComponent<CircleCollider2D>();
  zone->radius = 4;
  zone->isTrigger = true;
  auto* list = late->AddComponent<ZoneList>();
  Step();
  std::set<GameObject*> heard;
  for (auto* c : list->inside) heard.insert(c->gameObject());
  EXPECT_EQ(heard, inside({0, 0}, 4));
  // Two empty sets would also compare equal, so this makes sure the zone had something to find.
  EXPECT_FALSE(heard.empty());
}

// Boxes turning and sliding past each other: the box-box test must agree
// with Box2D's own test of the same shapes given as polygons, and a box
// that only turns in place is tested again.
TEST_F(Physics, TurningBoxesAgreeWithTheSamePolygons) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-3, 3), size(0.2f, 2), turn(0, 360);
  struct Pair {
    GameObject *box, *poly;
    ZoneList *boxList, *polyList;
  };
  // Builds one shape either as a box or as four corners around the object's origin. Both forms
  // cover the same area, and position and rotation come from the object, so the twins can be moved
  // alike.
  auto add = [&](const char* name, Vec2 at, Vec2 sz, float deg, int layer, bool asPolygon) {
    GameObject* o = t->CreateObject(name);
    o->layer = layer;
    o->setPosition(at);
    o->setLocalRotation(deg);
    Collider2D* c;
    if (asPolygon) {
      auto* p = o->AddComponent<PolygonCollider2D>();
      p->points = {{-sz.x / 2, -sz.y / 2}, {sz.x / 2, -sz.y / 2}, {sz.x / 2, sz.y / 2}, {-sz.x / 2, sz.y / 2}};
      c = p;
    } else {
      auto* b = o->AddComponent<BoxCollider2D>();
      b->size = sz;
      c = b;
    }
    c->isTrigger = true;
    return o;
  };
  // Fixed boxes on layer 8 (as boxes) and 9 (the same as polygons); movers
  // on layer 10 (boxes) and 11 (polygons). 8 meets 10, 9 meets 11 only.
  std::vector<Pair> fixed, movers;
  for (int i = 0; i < 12; ++i) {
    // Drawn once and used for both twins; drawing again for the polygon would give it a different
    // shape or place.
    Vec2 at{pos(rng), pos(rng)}, sz{size(rng), size(rng)};
    float deg = turn(rng);
    GameObject* b = add("fixed", at, sz, deg, 8, false);
    GameObject* p = add("fixed", at, sz, deg, 9, true);
    fixed.push_back({b, p, b->AddComponent<ZoneList>(), p->AddComponent<ZoneList>()});
  }
  for (int i = 0; i < 12; ++i) {
    // The second side is shortened to 0.06 to 0.6, so many movers are thin and turning alone can
    // make or break a contact.
    Vec2 at{pos(rng), pos(rng)}, sz{size(rng), size(rng) * 0.3f};
    float deg = turn(rng);
    GameObject* b = add("mover", at, sz, deg, 10, false);
    GameObject* p = add("mover", at, sz, deg, 11, true);
    // Movers carry no lists, because contacts are read from the fixed side alone.
    movers.push_back({b, p, nullptr, nullptr});
  }
  PhysicsWorld& pw = t->physics();
  // Both orders of a pair must give the same answer here, since one call sets the pair in both
  // directions. If only (8, 10) were allowed, the later call for (10, 8) would turn it off again.
  for (int a = 8; a <= 11; ++a)
    for (int b = 8; b <= 11; ++b) pw.SetLayerCollision(a, b, (a == 8 && b == 10) || (a == 10 && b == 8) ||
                                                            (a == 9 && b == 11) || (a == 11 && b == 9));
  int contacts = 0;
  for (int frame = 0; frame < 240; ++frame) {
    for (size_t i = 0; i < movers.size(); ++i) {
      Pair& m = movers[i];
      // Mover 0 turns 3 degrees per frame and mover 11 turns 14. The angle is read from the box
      // and written to both twins, so rounding cannot pull them apart.
      float deg = m.box->localRotation() + 3.f + i;  // every one turns in place...
      m.box->setLocalRotation(deg);
      m.poly->setLocalRotation(deg);
      if (i % 2) {  // ...half of them also slide
        // Over 240 frames this adds up to 4.8 units in x, enough to carry a slider past several
        // fixed shapes. The y step is 0, 0.01 or 0.02 depending on the index.
        Vec3 at = m.box->position() + Vec3(0.02f, 0.01f * (i % 3), 0);
        m.box->setPosition(at);
        m.poly->setPosition(at);
      }
    }
    // The moves above come before the frame. If it holds no physics step, both twins' lists are
    // equally old, so comparing them is still fair.
    t.Frame();
    for (size_t i = 0; i < fixed.size(); ++i) {
      std::set<GameObject*> byBox, byPoly;
      for (auto* c : fixed[i].boxList->inside) byBox.insert(c->gameObject());
      for (auto* c : fixed[i].polyList->inside) byPoly.insert(c->gameObject());
      for (auto& m : movers) {
        contacts += byBox.count(m.box);
        // Twins are matched by index, not by object. The ASSERT ends the test at the first
        // difference, which would otherwise be reported again for many frames.
        ASSERT_EQ(byBox.count(m.box), byPoly.count(m.poly)) << "frame " << frame << ", fixed box " << i;
      }
    }
  }
  EXPECT_GT(contacts, 200);
}

// A removed collider's slot is used again at once; its old candidates must
// not make a new collider touch its own object.
TEST_F(Physics, ANewColliderInAFreedSlotNeverTouchesItsOwnObject) {
  GameObject* zone = Circle("zone", {0, 0}, 1, true);
  GameObject* m = Circle("m", {0.5f, 0}, 0.2f, false);
  Step();
  EXPECT_EQ(TakeLog(), (Log{"m+zone", "zone+m"}));
  zone->GetComponent<Collider2D>()->setEnabled(false);  // frees its slot, leaves at once
  // Read without a frame in between, so the leave has to be delivered inside setEnabled itself.
  EXPECT_EQ(TakeLog(), (Log{"m-zone", "zone-m"}));
  auto* extra = m->AddComponent<CircleCollider2D>();  // takes the zone's slot
  // This trigger surrounds m's own solid circle, so geometry and trigger rules alone would report
  // a contact; belonging to the same object is what rules it out.
  extra->radius = 1;
  extra->isTrigger = true;
  Step();
  EXPECT_EQ(TakeLog(), Log{});
  zone->GetComponent<Collider2D>()->setEnabled(true);
  Step();
  EXPECT_EQ(TakeLog(), (Log{"m+zone", "m+zone", "zone+m", "zone+m"}));  // both of m's colliders
}

// Without any setup all layers checked here meet. The calls turn off 8-8 and 9-8, and asking for
// 8-9 shows that the order of the two layers does not matter.
TEST_F(Physics, LayerMatrixDecidesWhichLayersMeet) {
  PhysicsWorld& pw = t->physics();
  EXPECT_TRUE(pw.LayersCollide(8, 8));
  EXPECT_TRUE(pw.LayersCollide(3, 9));
  pw.SetLayerCollision(8, 8, false);
  pw.SetLayerCollision(9, 8, false);
  EXPECT_FALSE(pw.LayersCollide(8, 9));
  EXPECT_TRUE(pw.LayersCollide(9, 9));

  // All four circles overlap, so layers decide everything. m8 lies inside both zones yet hears
  // nothing, and the two zones lie on top of each other without meeting.
  Circle("zone9", {0, 0}, 1, true, 9);
  Circle("zone8", {0, 0}, 1, true, 8);
  Circle("m8", {0.5f, 0}, 0.2f, false, 8);
  GameObject* other = Circle("m9", {-0.5f, 0}, 0.2f, false, 9);
  Step();
  EXPECT_EQ(TakeLog(), (Log{"m9+zone9", "zone9+m9"}));
  // Changing an object's layer or the matrix is seen on the next step.
  other->layer = 8;
  Step();
  EXPECT_EQ(TakeLog(), (Log{"m9-zone9", "zone9-m9"}));
  pw.SetLayerCollision(8, 8, true);
  Step();
  EXPECT_EQ(TakeLog(), (Log{"m8+zone8", "m9+zone8", "zone8+m8", "zone8+m9"}));
}

// Shapes follow the object's world transform: position, rotation, scale,
// mirroring; offsets are in local units.
TEST_F(Physics, ShapesFollowTheWorldTransform) {
  // Each case sets up one shape and asks about one world point. Several come in pairs, one point
  // inside and one outside, so a shape that is too large fails as well as one that is too small.
  struct Case {
    const char* what;
    Collider2D::Shape shape;
    // With a parent scale of (1, 3) the radius 0.5 becomes 1.5, so 1.4 is inside and 1.6 outside.
    Vec3 parentScale, scale;
    // Degrees, counterclockwise: an offset of (2, 0) turned by 90 moves the unit box to (0, 2),
    // covering y from 1.5 to 2.5, so the probe at 2.4 is inside.
    float rotation;
    Vec2 offset;
    Vec2 probe;
    bool inside;
  } cases[] = {
      {"circle radius takes the larger scale", Collider2D::Shape::Circle, {1, 3, 1}, {1, 1, 1}, 0, {}, {0, 1.4f}, true},
      {"... and no more", Collider2D::Shape::Circle, {1, 3, 1}, {1, 1, 1}, 0, {}, {0, 1.6f}, false},
      {"circle offset is scaled", Collider2D::Shape::Circle, {2, 2, 1}, {1, 1, 1}, 0, {1, 0}, {2.9f, 0}, true},
      {"mirrored offset", Collider2D::Shape::Circle, {1, 1, 1}, {-1, 1, 1}, 0, {1, 0}, {-1, 0}, true},
      {"mirrored offset, old side empty", Collider2D::Shape::Circle, {1, 1, 1}, {-1, 1, 1}, 0, {1, 0}, {1, 0}, false},
      {"box scaled per axis", Collider2D::Shape::Box, {3, 1, 1}, {1, 1, 1}, 0, {}, {1.4f, 0}, true},
      {"box scaled per axis, short side", Collider2D::Shape::Box, {3, 1, 1}, {1, 1, 1}, 0, {}, {0, 0.6f}, false},
      {"rotated box", Collider2D::Shape::Box, {1, 1, 1}, {3, 1, 1}, 90, {}, {0, 1.4f}, true},
      {"rotated box, old long side", Collider2D::Shape::Box, {1, 1, 1}, {3, 1, 1}, 90, {}, {1.4f, 0}, false},
      {"rotated offset", Collider2D::Shape::Box, {1, 1, 1}, {1, 1, 1}, 90, {2, 0}, {0, 2.4f}, true},
      {"polygon scaled", Collider2D::Shape::Polygon, {2, 2, 1}, {1, 1, 1}, 0, {}, {1.8f, 0.1f}, true},
      {"mirrored polygon", Collider2D::Shape::Polygon, {1, 1, 1}, {-1, 1, 1}, 0, {}, {-0.8f, 0.1f}, true},
      {"mirrored polygon, old side empty", Collider2D::Shape::Polygon, {1, 1, 1}, {-1, 1, 1}, 0, {}, {0.8f, 0.1f},
       false},
      {"rotated polygon", Collider2D::Shape::Polygon, {1, 1, 1}, {1, 1, 1}, 180, {}, {-0.5f, -0.4f}, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* parent = t->CreateObject("parent");
    parent->setLocalScale(c.parentScale);
    GameObject* o = t->CreateObject("shape", parent);
    o->setLocalScale(c.scale);
    o->setLocalRotation(c.rotation);
    Collider2D* col = nullptr;
    if (c.shape == Collider2D::Shape::Circle) {
      auto* cc = o->AddComponent<CircleCollider2D>();
      cc->radius = 0.5f;
      col = cc;
    } else if (c.shape == Collider2D::Shape::Box) {
      col = o->AddComponent<BoxCollider2D>();  // 1 x 1
    } else {
      auto* pc = o->AddComponent<PolygonCollider2D>();
      // Not symmetric, so mirroring or turning it really moves its area. Mirroring also reverses
      // the winding of the corners, which a test that relies on their order has to cope with.
      pc->points = {{0, 0}, {1, 0}, {0, 1}};  // right of and above the origin
      col = pc;
    }
    col->offset = c.offset;
    // No frame has run since the shape was built and its offset set, so the queries have to work
    // from the current transform.
    EXPECT_EQ(col->OverlapPoint(c.probe), c.inside);
    EXPECT_EQ(t->physics().OverlapPoint(c.probe) == col, c.inside);
    // The query radius must stay below 0.1, the gap between the closest outside probes and their
    // shapes; a larger one would reach shapes that the point misses.
    auto near = t->physics().OverlapCircleAll(c.probe, 0.05f);
    EXPECT_EQ(near.size() == 1, c.inside) << "radius query";
    // Takes the child shape with it. A shape left behind would be counted by the next case's
    // radius query.
    Destroy(parent);
    t.Frame();
  }
}

TEST_F(Physics, RadiusQuerySelectsLayersByMask) {
  PhysicsWorld& pw = t->physics();
  // Distances from the origin to the near edges: a 0.8, b 1.7, box 1.9, far about 4.04. A radius
  // of 2 therefore reaches the first three and 1.5 reaches a alone.
  GameObject* a = Circle("a", {1, 0}, 0.2f, false, 0);
  GameObject* b = Circle("b", {0, 1.9f}, 0.2f, true, 3);
  GameObject* box = t->CreateObject("box");
  box->layer = 5;
  box->setPosition(Vec2{2.4f, 0});
  box->AddComponent<BoxCollider2D>();  // near edge at 1.9
  Circle("far", {3, 3}, 0.2f, false, 3);
  // Sits at the centre of the queries, so it would show up in the results if inactive objects were
  // searched.
  GameObject* off = Circle("off", {0, 0}, 0.5f, false, 3);
  off->SetActive(false);

  // Keeps the order of the query's result, so the expectations also pin that order, here the order
  // of creation.
  auto names = [](const std::vector<Collider2D*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->gameObject()->name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(pw.OverlapCircleAll({0, 0}, 2)), (Names{"a", "b", "box"}));
  // Bit n of the mask selects layer n. b is a trigger, so this also shows that queries return
  // triggers.
  EXPECT_EQ(names(pw.OverlapCircleAll({0, 0}, 2, 1u << 3)), (Names{"b"}));
  EXPECT_EQ(names(pw.OverlapCircleAll({0, 0}, 2, (1u << 0) | (1u << 5))), (Names{"a", "box"}));
  EXPECT_EQ(names(pw.OverlapCircleAll({0, 0}, 1.5f)), (Names{"a"}));
  // Moved since the last step: queries see where things are now.
  a->setPosition(Vec2{5, 5});
  b->setPosition(Vec2{0.5f, 0});
  EXPECT_EQ(names(pw.OverlapCircleAll({0, 0}, 1)), (Names{"b"}));
}

TEST_F(Physics, PointQueryTakesTheFrontMostAndSkipsIgnoreRaycast) {
  // With order 0 no SpriteRenderer is added, so those colliders also test how an object without
  // one is ranked.
  auto make = [&](const char* name, int order, float z, int layer = 0) {
    GameObject* o = t->CreateObject(name);
    o->layer = layer;
    o->setPosition({0, 0, z});
    o->AddComponent<CircleCollider2D>();
    if (order != 0) o->AddComponent<SpriteRenderer>()->sortingOrder = order;
    return o->GetComponent<Collider2D>();
  };
  PhysicsWorld& pw = t->physics();
  EXPECT_EQ(pw.OverlapPoint({0, 0}), nullptr);
  Collider2D* back = make("back", 0, 0);
  EXPECT_EQ(pw.OverlapPoint({0, 0}), back);
  Collider2D* later = make("later", 0, 0);
  EXPECT_EQ(pw.OverlapPoint({0, 0}), later) << "equal order and z: the one added last";
  Collider2D* nearer = make("nearer", 0, -1);
  EXPECT_EQ(pw.OverlapPoint({0, 0}), nearer) << "smaller z is in front";
  Collider2D* top = make("top", 5, 3);
  EXPECT_EQ(pw.OverlapPoint({0, 0}), top) << "drawing order beats z";
  // Highest drawing order and smallest z, so it would win on both counts if its layer were not
  // skipped.
  make("range zone", 9, -5, kIgnoreRaycastLayer);
  EXPECT_EQ(pw.OverlapPoint({0, 0}), top);
  EXPECT_EQ(pw.OverlapPoint({0.6f, 0}), nullptr);
  // With the top collider disabled the query falls back to the next in front, and the collider's
  // own point test fails too.
  top->setEnabled(false);
  EXPECT_EQ(pw.OverlapPoint({0, 0}), nearer);
  EXPECT_FALSE(top->OverlapPoint({0, 0}));
}

TEST_F(Physics, BodiesMoveByTheirKind) {
  // The StepCounter gives the exact number of steps for the formulas below, and later lets a
  // behaviour push the body.
  auto body = [&](const char* name, BodyType type, Vec2 v) {
    GameObject* o = t->CreateObject(name);
    o->setPosition({0, 10, 2});
    o->AddComponent<StepCounter>();
    auto* rb = o->AddComponent<Rigidbody2D>();
    rb->bodyType = type;
    rb->velocity = v;
    return rb;
  };
  Rigidbody2D* falling = body("falling", BodyType::Dynamic, {1, 0});
  Rigidbody2D* floaty = body("floaty", BodyType::Dynamic, {0, 0});
  floaty->gravityScale = 0.5f;
  Rigidbody2D* kin = body("kin", BodyType::Kinematic, {2, -1});
  // The velocity is given on purpose: a static body must neither move by it nor keep it, as the
  // zero checked below shows.
  Rigidbody2D* still = body("still", BodyType::Static, {3, 3});
  t.Frames(60);
  int n = falling->gameObject()->GetComponent<StepCounter>()->steps;
  // The expected values below hold for any n; this only makes sure enough steps ran to tell right
  // from wrong.
  ASSERT_GE(n, 45);
  const float dt = 0.02f, g = PhysicsWorld::kGravity;
  // Velocity first, then position, each step.
  float drop = g * dt * dt * n * (n + 1) / 2;
  Vec3 p = falling->gameObject()->position();
  EXPECT_NEAR(p.x, n * dt, 1e-4);
  EXPECT_NEAR(p.y, 10 + drop, 1e-3);
  EXPECT_EQ(p.z, 2);
  EXPECT_NEAR(falling->velocity.y, g * dt * n, 1e-4);
  // Half the gravity scale gives exactly half the drop, as this body starts at rest.
  EXPECT_NEAR(floaty->gameObject()->position().y, 10 + drop / 2, 1e-3);
  EXPECT_NEAR(kin->gameObject()->position().x, 2 * dt * n, 1e-4);
  EXPECT_NEAR(kin->gameObject()->position().y, 10 - dt * n, 1e-4);
  EXPECT_EQ(kin->velocity, (Vec2{2, -1}));
  EXPECT_EQ(still->gameObject()->position(), (Vec3{0, 10, 2}));
  EXPECT_EQ(still->velocity, (Vec2{0, 0}));

  // Measured velocity reports motion from any source, here a behaviour.
  EXPECT_NEAR(kin->measuredVelocity.x, 2, 1e-3);
  EXPECT_NEAR(kin->measuredVelocity.y, -1, 1e-3);
  // 0.06 per 0.02 s step is 3 units per second. The static body is moved by its behaviour, so the
  // measured value changes while velocity stays zero.
  still->gameObject()->GetComponent<StepCounter>()->push = {0.02f * 3, 0};
  t.Frames(30);
  EXPECT_NEAR(still->measuredVelocity.x, 3, 1e-3);
  EXPECT_EQ(still->velocity, (Vec2{0, 0}));

  // Goes through the setter, which clears the velocity at once, before any step runs.
  falling->setBodyType(BodyType::Static);
  EXPECT_EQ(falling->velocity, (Vec2{0, 0}));
  Vec3 stopped = falling->gameObject()->position();
  t.Frames(10);
  EXPECT_EQ(falling->gameObject()->position(), stopped);
  // An inactive body does not move.
  kin->gameObject()->SetActive(false);
  Vec3 parked = kin->gameObject()->position();
  t.Frames(10);
  EXPECT_EQ(kin->gameObject()->position(), parked);
}

TEST(PhysicsData, BodyKindAndPolygonAreCheckedAtLoad) {
  fs::path root = fs::temp_directory_path() / ("physics-test-data-" + std::to_string(::getpid()));
  fs::create_directories(root / "templates");
  // The rejected polygons fail in different ways: too few corners, a corner dented inward, three
  // corners in a line, and sides that cross. The rejected body kinds are a wrong capital letter
  // and a number in place of a name.
  struct Case {
    const char* json;
    const char* error;  // "" = loads
  } cases[] = {
      {R"({"components": [{"type": "Rigidbody2D", "bodyType": "kinematic", "gravityScale": 0}]})", ""},
      {R"({"components": [{"type": "Rigidbody2D", "bodyType": "Kinematic"}]})", "bodyType"},
      {R"({"components": [{"type": "Rigidbody2D", "bodyType": 2}]})", "bodyType"},
      {R"({"components": [{"type": "PolygonCollider2D", "points": [[0,0],[1,0],[1,1],[0,1]]}]})", ""},
      {R"({"components": [{"type": "PolygonCollider2D", "points": [[0,0],[1,0]]}]})", "3 to 8 points"},
      {R"({"components": [{"type": "PolygonCollider2D", "points": [[0,0],[2,0],[1,0.2],[1,2]]}]})", "convex"},
      {R"({"components": [{"type": "PolygonCollider2D", "points": [[0,0],[1,0],[2,0],[1,1]]}]})", "convex"},
      {R"({"components": [{"type": "PolygonCollider2D", "points": [[0,0],[2,1],[0,1],[2,0]]}]})", "convex"},
  };
  int i = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.json);
    std::string name = "Thing" + std::to_string(i++);
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before the world below is made and reads it.
    std::ofstream(root / "templates" / (name + ".json")) << c.json;
    testing_world::TestWorld t(root.string());
    std::string err;
    GameObject* o = nullptr;
    try {
      o = t->Instantiate(name, {});
    } catch (const LoadError& e) {
      err = e.what();
    }
    if (*c.error == 0) {
      ASSERT_NE(o, nullptr) << err;
      // The polygon case that loads has no body, so the check is passed over there.
      if (auto* rb = o->GetComponent<Rigidbody2D>()) {
        EXPECT_EQ(rb->bodyType, BodyType::Kinematic);
      }
    } else {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
      // The message must also name the file, so that whoever edits the data can find the faulty
      // one.
      EXPECT_NE(err.find(name + ".json"), std::string::npos) << err;
    }
  }
  fs::remove_all(root);
}

TEST(PhysicsData, LayerRulesNameTheLayersThatMeet) {
  fs::path root = fs::temp_directory_path() / ("physics-test-layers-" + std::to_string(::getpid()));
  fs::create_directories(root);
  struct Case {
    const char* json;
    const char* error;  // "" = reads
  } cases[] = {
      {R"({"layers": {"A": 3, "B": 4, "C": 5}, "meet": [["A", "B"], ["C", "C"]]})", ""},
      {R"({"layers": {"A": 3}, "meet": [["A", "Z"]]})", "meet[0]: unknown layer 'Z'"},
      {R"({"layers": {"A": 32}, "meet": []})", "layers.A: expected a layer number from 0 to 31"},
      {R"({"layers": {"A": 1, "B": 1}, "meet": []})", "already has a name"},
      {R"({"layers": {"A": 1}, "meet": [["A"]]})", "meet[0]: expected a pair"},
      {R"({"layers": {"A": 1}})", "meet: expected a list"},
      {R"({"layers": {"A": 1}, )", "malformed JSON"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Opening the file truncates it, so each case replaces the previous rules completely.
    std::ofstream(root / "physics.json") << c.json;
    std::string err;
    LayerRules rules;
    try {
      rules = ReadLayerRules(root.string());
    } catch (const LoadError& e) {
      err = e.what();
    }
    if (*c.error) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
      // The message uses this fixed path even though the folder read here has another name.
      EXPECT_NE(err.find("assets/physics.json"), std::string::npos) << err;
      continue;
    }
    ASSERT_EQ(err, "");
    // A bare PhysicsWorld is enough, since the rules touch only the layer matrix.
    PhysicsWorld pw;
    pw.UseLayerRules(rules);
    EXPECT_TRUE(pw.LayersCollide(3, 4));
    EXPECT_TRUE(pw.LayersCollide(4, 3));
    EXPECT_TRUE(pw.LayersCollide(5, 5));
    EXPECT_FALSE(pw.LayersCollide(3, 3));  // named, not listed
    EXPECT_FALSE(pw.LayersCollide(3, 5));
    EXPECT_TRUE(pw.LayersCollide(0, 3));   // a layer without a name meets all
    EXPECT_TRUE(pw.LayersCollide(0, 0));
  }
  fs::remove_all(root);
  // The folder has just been removed, so this reads from a path that no longer exists and must not
  // throw.
  EXPECT_EQ(ReadLayerRules(root.string()).named, 0u);  // no file, no rules
}

// The shipped rules, as a battle uses them: the road meets only the markers.
TEST(PhysicsData, ABattleKeepsTheRoadFromEnemiesAndSpots) {
  game::SessionOptions o;
  // The session is set up through its options alone and runs on the headless backend, so the test
  // needs no window.
  o.memoryStore = true;
  o.level = 1;
  HeadlessBackend backend;
  game::Session session(o, backend);
  std::string error;
  ASSERT_TRUE(session.Start(&error)) << error;
  session.Frame();  // the level is copied in before the first frame
  PhysicsWorld& pw = session.world().physics();
  GameObject* road = session.world().FindWithTag("LimitSpell");
  ASSERT_NE(road, nullptr);
  // Layer 0 has no contact with the road, while the two checks on kIgnoreRaycastLayer below show
  // that its objects still meet both.
  EXPECT_FALSE(pw.LayersCollide(road->layer, 0));
  EXPECT_FALSE(pw.LayersCollide(road->layer, road->layer));
  EXPECT_TRUE(pw.LayersCollide(road->layer, kIgnoreRaycastLayer));
  EXPECT_TRUE(pw.LayersCollide(0, kIgnoreRaycastLayer));
  EXPECT_FALSE(pw.LayersCollide(kIgnoreRaycastLayer, kIgnoreRaycastLayer));
}

}  // namespace

// Game logic moves its objects once a frame, so a single step sees one
// frame's movement, two or none; the measured speed must still be steady.
TEST(PhysicsVelocity, AnObjectMovedEveryFrameIsMeasuredSteadily) {
  testing_world::TestWorld t{EmptyAssets()};
  auto* o = t->CreateObject("walker");
  auto* body = o->AddComponent<Rigidbody2D>();
  // Kinematic, so gravity does not add motion of its own to what the behaviour does.
  body->setBodyType(BodyType::Kinematic);
  auto* m = o->AddComponent<game::DemoMover>();
  m->velocity = {1.5f, 0};
  m->wrapX = 1000;
  // Lets the measurement settle before checking starts; the first frames have little or no
  // movement behind them.
  t.Frames(30);
  for (int i = 0; i < 60; ++i) {
    t.Frame();
    // The band is 1.35 to 1.65. A reading from a step that saw no movement would be 0, and one
    // that saw two frames' worth would be far too high, so a value taken from single steps would
    // fall outside it.
    EXPECT_NEAR(body->measuredVelocity.x, 1.5f, 0.15f) << "frame " << i;
  }
}
