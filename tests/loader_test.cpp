// Bad data is a load error that names the file and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/code_paths.h"
#include "test_world.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Feeds the asset loader small JSON files and checks the text of the LoadError that comes back, or
// the objects built when the data is good. Holder has one field of each kind the cases need, and
// is registered before the tests run so that templates can name it. TempAssets writes an asset
// directory that lasts for one test, and a TestWorld opened on its root does the loading. A
// TempAssets has to be declared before the world that reads it, so that the files go last.
class Holder : public Behaviour {
  ENG_COMPONENT(Holder)
  static void Reflect(Reflector<Holder>& r) {
    r.field("count", &Holder::count);
    r.field("speed", &Holder::speed);
    r.field("target", &Holder::target);
    r.field("label", &Holder::label);
    r.field("shot", &Holder::shot);
    r.field("picture", &Holder::picture);
    // Gives Holder a registered method, so the button that asks for Launch fails on the name and
    // not because its object has no methods at all.
    r.method("Fire", &Holder::Fire);
  }
  // The defaults differ from the values the good template sets, so a field the loader skipped
  // would show up in the checks.
  int count = 0;
  float speed = 0;
  Ref<GameObject> target;
  Ref<Text> label;
  TemplateRef shot;
  SpriteRef picture;
  void Fire() {}
};
struct RegisterHolder {
  // A global object, so its constructor registers Holder during static initialisation, ahead of
  // any test that loads a template.
  RegisterHolder() { TypeRegistry::get().add<Holder>(); }
} registerHolder;

class TempAssets {
 public:
  TempAssets() {
    // The counter gives each instance in the process a directory of its own, even if two are alive
    // at once.
    root_ = fs::temp_directory_path() / ("loader-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                         "-" + std::to_string(counter_++));
    fs::create_directories(root_ / "templates");
    fs::create_directories(root_ / "sprites");
    // The dot sprite and the Shot template are the two names that references in the tests can
    // resolve without writing a file first.
    Write("sprites/dot.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'/>");
    Write("templates/Shot.json", R"({"name": "Shot"})");
  }
  ~TempAssets() { fs::remove_all(root_); }
  // Makes parent directories as needed, so "templates/Zones/Zone0.json" works at once. Writing the
  // same path again replaces the old text, which the builder test uses to mend a template.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << text;
  }
  std::string root() const { return root_.string(); }

 private:
  fs::path root_;
  static inline int counter_ = 0;
};

// Loads json as the template Thing and returns the error text, or "" if it loaded. An empty result
// contains none of the expected fragments, so a case that wrongly loads fails too. Exceptions of
// other types pass through and fail the test.
std::string LoadErrorOf(const std::string& json) {
  TempAssets a;
  a.Write("templates/Thing.json", json);
  testing_world::TestWorld t(a.root());
  try {
    t->Instantiate("Thing", {});
  } catch (const eng::LoadError& e) {
    // Copied into the returned string here, as the exception and its text end with this block.
    return e.what();
  }
  return "";
}

}  // namespace

TEST(Loader, EveryKindOfBadDataNamesFileAndField) {
  struct Case {
    const char* what;
    const char* json;
    // Fragments that must each occur somewhere in the message; their order in the list does not
    // matter.
    std::vector<const char*> expect;
  } cases[] = {
      {"unknown component", R"({"components": [{"type": "Nope"}]})", {"Thing.json", "components[0]", "unknown component 'Nope'"}},
      {"unknown field", R"({"components": [{"type": "Holder", "cuont": 1}]})", {"Thing.json", "(Holder)", "unknown field 'cuont'"}},
      {"wrong type", R"({"components": [{"type": "Holder", "count": "three"}]})", {"Thing.json", "count", "expected an integer"}},
      {"float for an int", R"({"components": [{"type": "Holder", "count": 1.5}]})", {"count", "expected an integer"}},
      {"dangling reference", R"({"components": [{"type": "Holder", "target": "Gun/Barrel"}]})", {"Thing.json", "target", "dangling reference 'Gun/Barrel'"}},
      {"reference to the wrong kind", R"({"components": [{"type": "Holder", "label": "."}]})", {"label", "has no Text"}},
      {"missing template", R"({"components": [{"type": "Holder", "shot": "Shots/Gone"}]})", {"Thing.json", "shot", "missing template 'Shots/Gone'"}},
      {"template path out of assets", R"({"components": [{"type": "Holder", "shot": "../../etc/passwd"}]})", {"shot", "not a path inside assets"}},
      {"missing sprite", R"({"components": [{"type": "SpriteRenderer", "sprite": "nothing"}]})", {"sprite", "missing sprite 'nothing'"}},
      {"unregistered method", R"({"components": [{"type": "Button", "handler": "Launch"}, {"type": "Holder"}]})", {"Thing.json", "Button", "Launch"}},
      {"malformed JSON", "{\n  \"name\": \"x\",\n  \"components\": [ }\n", {"Thing.json", "malformed JSON at line 3, column"}},
      {"unknown object key", R"({"nmae": "x"})", {"Thing.json", "unknown object key 'nmae'"}},
      // Errors below a built child once freed the child twice over.
      {"error deep in a child", R"({"children": [{"name": "A", "children": [{"name": "B", "children": [{"nmae": 1}]}]}]})",
       {"Thing.json", "unknown object key 'nmae'"}},
      {"number beyond a double", R"({"position": [1e400, 0]})", {"Thing.json", "line 1", "number overflow"}},
      {"number beyond a float", R"({"components": [{"type": "Holder", "speed": 1e300}]})", {"speed", "out of range"}},
      {"integer beyond an int", R"({"components": [{"type": "Holder", "count": 4294967297}]})", {"count", "out of range"}},
      {"huge scale", R"({"scale": -1e39})", {"scale", "out of range"}},
      {"name that is not a string", R"({"name": 5})", {"Thing.json", "name", "expected a string"}},
      {"ability no tower sells", R"({"components": [{"type": "CircleCollider2D"}, {"type": "UpgradeAbility", "ability": "Fly", "title": "Fly", "costs": [1], "texts": ["a"]}]})",
       {"Thing.json", "UpgradeAbility", "'Fly' is sold by no tower"}},
      {"ability levels without texts", R"({"components": [{"type": "CircleCollider2D"}, {"type": "UpgradeAbility", "ability": "Gun", "title": "Gun", "costs": [1, 2], "texts": ["a"]}]})",
       {"Thing.json", "one line a level"}},
      {"template embedding itself", R"({"children": [{"template": "Thing"}]})", {"Thing.json", "embeds itself (Thing > Thing)"}},
  };
  for (auto& c : cases) {
    std::string err = LoadErrorOf(c.json);
    for (auto* e : c.expect) EXPECT_NE(err.find(e), std::string::npos) << c.what << ": got \"" << err << "\", wanted \"" << e << "\"";
  }
}

TEST(Loader, CyclesAndDeepNestingAreLoadErrorsNotStackOverflows) {
  TempAssets a;
  a.Write("templates/Ping.json", R"({"children": [{"template": "Pong"}]})");
  a.Write("templates/Pong.json", R"({"children": [{"template": "Ping"}]})");
  std::string deep;
  // 20000 opened objects, an empty one in the middle, then as many closings: well-formed JSON, so
  // the depth is all there is to reject.
  for (int i = 0; i < 20000; ++i) deep += R"({"children": [)";
  deep += "{}";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  a.Write("templates/Deep.json", deep);
  testing_world::TestWorld t(a.root());
  struct Case {
    const char* path;
    const char* expect;
  } cases[] = {{"Ping", "embeds itself (Ping > Pong > Ping)"}, {"Deep", "nested more than 64 deep"}};
  // One world serves both cases, so the second also shows that a failed load leaves the loader
  // usable.
  for (auto& c : cases) {
    try {
      t->Instantiate(c.path, {});
      ADD_FAILURE() << c.path << ": no error";
    } catch (const LoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
}

TEST(Loader, AnimationWithAWrongTypeIsALoadError) {
  TempAssets a;
  // Clip and state are well formed and agree with each other, which leaves the number in start as
  // the thing to report.
  a.Write("animations/Blink.json", R"({"clips": {"c": {"length": 1}}, "states": [{"name": "s", "clip": "c"}], "start": 5})");
  testing_world::TestWorld t(a.root());
  try {
    t.assets().Animation("Blink");
    FAIL() << "no error";
  } catch (const LoadError& e) {
    EXPECT_NE(std::string(e.what()).find("Blink.json: start"), std::string::npos) << e.what();
  }
}

// A template the code builds from a number ("Zone" + level) is checked with
// the template whose behaviour builds it, not when the code first builds it.
TEST(Loader, TemplatesTheCodeBuildsAreCheckedWithTheirBuilder) {
  // The first entry ties zones to any Holder; the second ties cards to a Holder only within a
  // deck. Both are static, so they outlast the test that registers them.
  static const CodePath zones{"Zones/Zone<n>", {{"Holder"}}};
  static const CodePath cards{"Cards/Card<n>", {{"Holder", "Decks/Deck<n>"}}};
  CodePaths::Add(zones);
  CodePaths::Add(cards);
  TempAssets a;
  // Zone0 is good, so the error has to come from going on to the next number.
  a.Write("templates/Zones/Zone0.json", "{}");
  a.Write("templates/Zones/Zone1.json", R"({"layer": "high"})");
  // Would fail if it were loaded. The message must name Zone1, and Tower must load once Zone1 is
  // mended, so this file has to be passed over.
  a.Write("templates/Zones/Zone01.json", R"({"layer": "not a member: leading zero"})");
  a.Write("templates/Tower.json", R"({"components": [{"type": "Holder"}]})");
  // Broken as well, but Tower's Holder is in no deck, so loading Tower must not touch it.
  a.Write("templates/Cards/Card1.json", R"({"layer": "broken"})");
  // The Holder sits one template further down: Deck1 embeds Hand, and Hand has the component. The
  // deck rule has to see through the embedding.
  a.Write("templates/Decks/Deck1.json", R"({"children": [{"template": "Hand"}]})");
  a.Write("templates/Hand.json", R"({"components": [{"type": "Holder"}]})");
  testing_world::TestWorld t(a.root());
  try {
    t->Instantiate("Tower", {});
    FAIL() << "no error";
  } catch (const LoadError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("Tower.json"), std::string::npos) << m;
    EXPECT_NE(m.find("template 'Zones/Zone1', which Holder builds"), std::string::npos) << m;
    EXPECT_NE(m.find("Zone1.json: layer"), std::string::npos) << m;
  }
  // A Holder outside the decks does not build cards; one inside does.
  a.Write("templates/Zones/Zone1.json", "{}");
  // A new world, so nothing the first one loaded can stand in for the rewritten Zone1.
  testing_world::TestWorld fixed(a.root());
  EXPECT_NE(fixed->Instantiate("Tower", {}), nullptr);
  EXPECT_THROW(fixed->Instantiate("Decks/Deck1", {}), LoadError);
}

TEST(Loader, GoodDataResolvesReferencesAndEmbeddedTemplates) {
  TempAssets a;
  a.Write("templates/Part.json", R"({"name": "Part", "components": [{"type": "Holder", "count": 1}],
                                     "children": [{"name": "Tip", "position": [0, 1]}]})");
  // The embedded Part is renamed Arm, and the target path uses the new name: "Arm/Tip" is the Tip
  // that Part brought along.
  a.Write("templates/Thing.json", R"({"name": "Thing", "components": [
       {"type": "Holder", "count": 2, "speed": 1.5, "target": "Arm/Tip", "shot": "Shot", "picture": "dot", "label": "Label"}],
     "children": [
       {"template": "Part", "name": "Arm", "position": [2, 0], "overrides": {"Holder": {"count": 7}}},
       {"name": "Label", "components": [{"type": "Text", "text": "hi"}]}]})");
  testing_world::TestWorld t(a.root());
  GameObject* o = t->Instantiate("Thing", {1, 0, 0});
  ASSERT_NE(o, nullptr);
  auto* h = o->GetComponent<Holder>();
  EXPECT_EQ(h->count, 2);
  EXPECT_FLOAT_EQ(h->speed, 1.5f);
  ASSERT_TRUE(h->target);
  // Positions add up down the tree: Thing at (1, 0), Arm at (2, 0), Tip at (0, 1), together (3,
  // 1).
  EXPECT_EQ(h->target->position(), Vec3(3, 1, 0));
  EXPECT_EQ(h->label->text, "hi");
  EXPECT_EQ(h->shot.path, "Shot");
  // The override wins over the 1 in Part's own file.
  EXPECT_EQ(o->FindChild("Arm")->GetComponent<Holder>()->count, 7);
  EXPECT_NO_THROW(t.assets().ValidateAll(t.world()));
}

TEST(Loader, ABrokenTemplateReferredToIsReportedFromTheReferrer) {
  TempAssets a;
  // Thing itself is sound; the fault lies in the template its shot field names. The message has to
  // show both files, the referrer and the broken one.
  a.Write("templates/Shot.json", R"({"components": [{"type": "Holder", "speed": true}]})");
  a.Write("templates/Thing.json", R"({"components": [{"type": "Holder", "shot": "Shot"}]})");
  testing_world::TestWorld t(a.root());
  try {
    t->Instantiate("Thing", {});
    FAIL() << "no error";
  } catch (const eng::LoadError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("Thing.json"), std::string::npos) << m;
    EXPECT_NE(m.find("Shot.json"), std::string::npos) << m;
    EXPECT_NE(m.find("speed"), std::string::npos) << m;
  }
}

// A template the code copies in that no check reached beforehand is noted,
// so the soak can point at a path nobody registered.
TEST(Loader, TemplatesBuiltWithoutAPriorCheckAreNoted) {
  TempAssets a;
  a.Write("templates/Loose.json", "{}");
  testing_world::TestWorld t(a.root());
  // Checked first and then built, so Shot must stay off the list. Loose is built with no check,
  // and the comparison with the whole set shows it is the single entry.
  t.assets().CheckTemplate(t.world(), "Shot");
  t->Instantiate("Shot", {});
  EXPECT_TRUE(t.assets().BuiltUnchecked().empty());
  t->Instantiate("Loose", {});
  EXPECT_EQ(t.assets().BuiltUnchecked(), std::set<std::string>{"Loose"});
}
