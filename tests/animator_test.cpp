// The animator: state choice by "Change" and triggers, tracks applied to
// their targets as differences, a clip's channels taken back when the next
// clip leaves them alone, and targets found again when replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class Counter : public Behaviour {
  ENG_COMPONENT(Counter)
  static void Reflect(Reflector<Counter>& r) { r.method("Hit", &Counter::Hit); }
  int hits = 0;
  void Hit() { ++hits; }
};

// Walk: frames a/b on Body, a bob up; Strike (trigger): turns Body, fires
// Hit halfway, then goes back to Walk; Rest (Change 1): frame c only.
const char* kAnimation = R"({
 "start": "Walk",
 "clips": {
  "walk": {"length": 0.4, "loop": true, "tracks": [
    {"target": "Body", "sprites": [[0, "a"], [0.2, "b"]], "offset": [[0, 0, 0], [0.4, 0, 0.4]]}]},
  "strike": {"length": 0.2, "loop": false, "events": [[0.1, "Hit"]], "tracks": [
    {"target": "Body", "rotation": [[0, 0], [0.2, 90]]}]},
  "rest": {"length": 1, "loop": true, "tracks": [{"target": "Body", "sprites": [[0, "c"]]}]}
 },
 "states": [
  {"name": "Walk", "clip": "walk", "change": 0},
  {"name": "Rest", "clip": "rest", "change": 1},
  {"name": "Strike", "clip": "strike", "trigger": "Attack", "then": "Walk"}
 ]
})";

class AnimatorTest : public ::testing::Test {
 protected:
  static std::string Assets() {
    fs::path root = fs::temp_directory_path() / "animator-test-assets";
    fs::create_directories(root / "animations");
    fs::create_directories(root / "sprites");
    std::ofstream(root / "animations" / "walker.json") << kAnimation;
    for (const char* s : {"a", "b", "c", "start"})
      std::ofstream(root / "sprites" / (std::string(s) + ".svg")) << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    return root.string();
  }

  testing_world::TestWorld t{Assets()};
  GameObject* Walker() {
    GameObject* o = t->CreateObject("walker");
    GameObject* body = MakeBody(o);
    body->setLocalPosition({1, 0, 0});
    anim = o->AddComponent<Animator>();
    anim->controller.name = "walker";
    counter = o->AddComponent<Counter>();
    return o;
  }
  GameObject* MakeBody(GameObject* parent) {
    GameObject* body = t->CreateObject("Body", parent);
    body->AddComponent<SpriteRenderer>()->sprite.name = "start";
    return body;
  }
  static const std::string& SpriteOf(GameObject* o) { return o->GetComponent<SpriteRenderer>()->sprite.name; }
  Animator* anim = nullptr;
  Counter* counter = nullptr;
};

TEST_F(AnimatorTest, StatesTracksAndEvents) {
  GameObject* o = Walker();
  GameObject* body = o->FindChild("Body");
  t.Frames(6);  // 0.1 s into the walk
  EXPECT_EQ(anim->stateName(), "Walk");
  EXPECT_EQ(SpriteOf(body), "a");
  EXPECT_NEAR(body->localPosition().y, 0.1f, 1e-4f);
  EXPECT_NEAR(body->localPosition().x, 1, 1e-5f);  // its own place kept under the bob
  t.Frames(6);
  EXPECT_EQ(SpriteOf(body), "b");

  // Game code moves the body too: the animator keeps that change.
  body->setLocalPosition(body->localPosition() + Vec3(2, 0, 0));
  anim->SetTrigger("Attack");
  t.Frames(3);
  EXPECT_EQ(anim->stateName(), "Strike");
  // Strike has no offset track: the bob is taken back, the game's move stays.
  EXPECT_NEAR(body->localPosition().y, 0, 1e-5f);
  EXPECT_NEAR(body->localPosition().x, 3, 1e-5f);
  EXPECT_GT(body->localRotation(), 0);
  EXPECT_EQ(counter->hits, 0);
  t.Frames(6);
  EXPECT_EQ(counter->hits, 1);
  t.Frames(12);  // the strike ends, back to the walk, its turn taken back
  EXPECT_EQ(anim->stateName(), "Walk");
  EXPECT_NEAR(body->localRotation(), 0, 1e-4f);
  EXPECT_EQ(counter->hits, 1);

  anim->SetInteger("Change", 1);
  t.Frame();
  EXPECT_EQ(anim->stateName(), "Rest");
  EXPECT_EQ(SpriteOf(body), "c");
  EXPECT_NEAR(body->localPosition().y, 0, 1e-5f);
  EXPECT_EQ(anim->GetInteger("Change"), 1);
  EXPECT_EQ(anim->GetInteger("Nothing"), 0);
}

TEST_F(AnimatorTest, AReplacedTargetIsFoundAgain) {
  GameObject* o = Walker();
  GameObject* old = o->FindChild("Body");
  t.Frames(6);
  EXPECT_EQ(SpriteOf(old), "a");
  Destroy(old);
  GameObject* fresh = MakeBody(o);
  t.Frames(2);  // the old one goes at the end of the frame
  t.Frames(6);
  EXPECT_EQ(SpriteOf(fresh), "b");
  EXPECT_GT(fresh->localPosition().y, 0.1f);
  // Taken from its own place, not the old body's.
  EXPECT_NEAR(fresh->localPosition().x, 0, 1e-5f);
}

}  // namespace
