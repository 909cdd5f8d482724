// Engine semantics the game relies on: time, timed calls, routines,
// creation, destruction, handles, scenes.
#include <gtest/gtest.h>

#include "test_world.h"

using namespace eng;
using testing_world::TestWorld;

namespace {

class Probe : public Behaviour {
  ENG_COMPONENT(Probe)
  static void Reflect(Reflector<Probe>& r) {
    r.field("value", &Probe::value);
    r.method("Tick", &Probe::Tick);
  }
  int value = 0;
  int seenInStart = -1;
  int updates = 0;
  int ticks = 0;
  int routineSteps = 0;
  std::vector<double> tickTimes;
  void Start() override { seenInStart = value; }
  void Update() override { ++updates; }
  void Tick() {
    ++ticks;
    tickTimes.push_back(TheWorld().time().time);
  }
  Routine Steps() {
    ++routineSteps;
    co_await Wait(0.5f);
    ++routineSteps;
    co_await Wait(0.5f);
    ++routineSteps;
  }
};

struct RegisterProbe {
  RegisterProbe() { TypeRegistry::get().add<Probe>(); }
} registerProbe;

Probe* MakeProbe(World& w, const char* name = "probe") { return w.CreateObject(name)->AddComponent<Probe>(); }

}  // namespace

TEST(Time, ScaleZeroFreezesTimedWorkButNotFrameSteps) {
  TestWorld t;
  Probe* p = MakeProbe(t.world());
  p->Invoke("Tick", 0.1f);
  p->StartCoroutine(p->Steps());
  EXPECT_EQ(p->routineSteps, 1);
  t->time().timeScale = 0;
  t.Frames(120);
  EXPECT_EQ(p->ticks, 0);
  EXPECT_EQ(p->routineSteps, 1);
  EXPECT_GT(p->updates, 100);
  EXPECT_EQ(t->time().deltaTime, 0.f);
  t->time().timeScale = 1;
  t.Seconds(1.1f);
  EXPECT_EQ(p->ticks, 1);
  EXPECT_EQ(p->routineSteps, 3);
}

TEST(Time, FrameTimeIsScaledAndCapped) {
  TestWorld t;
  t->time().timeScale = 2;
  t.Frame(0.1f);
  EXPECT_FLOAT_EQ(t->time().deltaTime, 0.2f);
  t.Frame(1.0f);
  EXPECT_FLOAT_EQ(t->time().deltaTime, 1.f / 3.f);
}

TEST(TimedCalls, RepeatingKeepsRunningWhileInactiveAndStopsOnDestroy) {
  TestWorld t;
  Probe* p = MakeProbe(t.world());
  p->InvokeRepeating("Tick", 0, 0.25f);
  t.Frame();
  EXPECT_EQ(p->ticks, 1);  // the first at once
  p->gameObject()->SetActive(false);
  t.Seconds(1.0f);
  EXPECT_EQ(p->ticks, 5);
  Ref<Probe> ref(p);
  Destroy(p->gameObject());
  t.Frame();
  EXPECT_FALSE(ref);
  t.Seconds(1.0f);  // nothing left to call; a dangling call would crash here
}

TEST(TimedCalls, RunInDueOrderAndCanBeCancelled) {
  TestWorld t;
  Probe* a = MakeProbe(t.world(), "a");
  a->Invoke("Tick", 0.3f);
  a->Invoke("Tick", 0.1f);
  a->InvokeRepeating("Tick", 1, 1);
  EXPECT_TRUE(a->IsInvoking("Tick"));
  t.Seconds(0.5f);
  ASSERT_EQ(a->tickTimes.size(), 2u);
  EXPECT_LT(a->tickTimes[0], a->tickTimes[1]);
  a->CancelInvoke("Tick");
  EXPECT_FALSE(a->IsInvoking("Tick"));
  t.Seconds(2);
  EXPECT_EQ(a->ticks, 2);
}

TEST(Routines, RunToFirstWaitAtOnceAndStopOnDeactivate) {
  TestWorld t;
  Probe* p = MakeProbe(t.world());
  p->StartCoroutine(p->Steps());
  EXPECT_EQ(p->routineSteps, 1);
  t.Seconds(0.6f);
  EXPECT_EQ(p->routineSteps, 2);
  p->gameObject()->SetActive(false);
  p->gameObject()->SetActive(true);
  t.Seconds(2);
  EXPECT_EQ(p->routineSteps, 2);
}

TEST(Routines, EndWithTheirObject) {
  TestWorld t;
  Probe* p = MakeProbe(t.world());
  p->StartCoroutine(p->Steps());
  Destroy(p->gameObject());
  t.Seconds(2);  // resuming a freed routine would crash under the sanitizers
  SUCCEED();
}

// Bad data first met inside a routine is a load error out of the frame, as
// in any other hook, not the end of the program.
class Builder : public Behaviour {
  ENG_COMPONENT(Builder)
  static void Reflect(Reflector<Builder>&) {}
  Routine Build() {
    co_await Wait(0.1f);
    throw LoadError("assets/templates/Bad.json: broken");
  }
};

TEST(Routines, ALoadErrorInARoutineLeavesTheFrameAsALoadError) {
  TestWorld t;
  GameObject* o = t->CreateObject("builder");
  auto* b = o->AddComponent<Builder>();
  b->StartCoroutine(b->Build());
  try {
    t.Seconds(0.5f);
    FAIL() << "no error";
  } catch (const LoadError& e) {
    EXPECT_STREQ(e.what(), "assets/templates/Bad.json: broken");
  }
  EXPECT_NO_THROW(t.Seconds(0.5f));  // the routine is over
}

TEST(Creation, FieldsSetInTheCreatingFrameAreSeenByStart) {
  TestWorld t;
  GameObject* o = t->Instantiate("Probe", {1, 2, 0});
  ASSERT_NE(o, nullptr);
  auto* p = o->GetComponent<Probe>();
  EXPECT_EQ(p->value, 3);  // from the template
  p->value = 42;
  t.Frame();
  EXPECT_EQ(p->seenInStart, 42);
  EXPECT_EQ(o->position(), Vec3(1, 2, 0));
}

TEST(Creation, MissingTemplateIsAbsent) {
  TestWorld t;
  EXPECT_FALSE(t->TemplateExists("Nothing/Here"));
  EXPECT_EQ(t->Instantiate("Nothing/Here", {}), nullptr);
  EXPECT_EQ(t->Instantiate("../secrets", {}), nullptr);
}

TEST(Destruction, HandleReadsAbsentAfterTheFrameOfItsDestroy) {
  TestWorld t;
  GameObject* parent = t->CreateObject("parent");
  GameObject* child = t->CreateObject("child", parent);
  Ref<GameObject> pr(parent), cr(child);
  Destroy(parent);
  Destroy(parent);  // twice is harmless
  EXPECT_TRUE(pr);  // still there until the end of the frame
  t.Frame();
  EXPECT_FALSE(pr);
  EXPECT_FALSE(cr);  // children go with their parent
}

TEST(Destruction, DelayedDestroyHappensOnGameTime) {
  TestWorld t;
  Ref<GameObject> r(t->CreateObject("x"));
  Destroy(r.get(), 1.0f);
  t->time().timeScale = 0;
  t.Frames(200);
  EXPECT_TRUE(r);
  t->time().timeScale = 1;
  t.Seconds(0.9f);
  EXPECT_TRUE(r);
  t.Seconds(0.2f);
  EXPECT_FALSE(r);
}

TEST(Objects, TransformsAreHierarchical) {
  TestWorld t;
  GameObject* p = t->CreateObject("p");
  p->setLocalPosition({2, 0, 0});
  p->setLocalScale({-1, 2, 1});
  GameObject* c = t->CreateObject("c", p);
  c->setLocalPosition({1, 1, 0});
  EXPECT_EQ(c->position(), Vec3(1, 2, 0));
  c->setPosition({0, 0, 0});
  EXPECT_EQ(c->localPosition(), Vec3(2, 0, 0));
  c->SetParent(nullptr);  // keeps the world position
  EXPECT_EQ(c->position(), Vec3(0, 0, 0));
  EXPECT_EQ(t->Find("c"), c);
  c->SetActive(false);
  EXPECT_EQ(t->Find("c"), nullptr);
}

TEST(Scenes, LoadReplacesObjectsExceptSurvivors) {
  TestWorld t;
  t->LoadSceneNow(0);
  ASSERT_NE(t->Find("SceneThing"), nullptr);
  GameObject* keep = t->CreateObject("Keeper");
  t->DontDestroyOnLoad(keep);
  Ref<GameObject> thing(t->Find("SceneThing"));
  SceneLoad* op = t->LoadSceneAsync(1);
  t.Frames(3);
  EXPECT_TRUE(thing);  // held until released
  op->allowSceneActivation = true;
  t.Frames(2);
  EXPECT_TRUE(op->isDone);
  EXPECT_FALSE(thing);
  EXPECT_NE(t->Find("OtherThing"), nullptr);
  EXPECT_EQ(t->Find("Keeper"), keep);
  t->LoadScene("First");
  t.Frame();
  EXPECT_EQ(t->activeScene(), 0);
}
