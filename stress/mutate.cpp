// Breaks the shipped game data on purpose, one structured mutation at a
// time, and starts the game on it through the real start-up path:
//   mutate [--count N] [--seed S] [--seconds T] [--assets-dir DIR] [--only K]
// Each mutation (wrong types, missing keys, huge and NaN numbers, cycles,
// dangling references, deep nesting, zero and negative numbers) must give a
// clean load error naming the file, or a clean load that then plays T
// seconds (default 30) of a random battle with no load error. A crash (in
// the sanitizers build: any memory error or undefined behaviour) or bad
// data met mid-battle fails the run. Each mutation runs in its own process;
// `--only K` replays mutation K of a run in this one, to debug it.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "game/session.h"
#include "game/template_paths.h"
#include "platform/assets.h"
#include "random_player.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Exit codes of the child process. They start at 10 so that an ordinary exit with 0 or 1, such as
// a sanitizer's, is not taken for a verdict; main counts it as a crash.
enum Verdict { kCleanError = 10, kCleanLoad = 11, kMidBattle = 12, kUnnamedError = 13 };

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The JSON folders are copied, to be broken; the rest is linked.
fs::path CopyAssets(const std::string& from) {
  // The process id keeps runs side by side apart. Removing a leftover folder deletes its links,
  // not the folders they point to.
  fs::path root = fs::temp_directory_path() / ("mutate-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  for (auto& e : fs::directory_iterator(from)) {
    std::string name = e.path().filename().string();
    // Mutations overwrite files in place, so these folders must be real copies. The links need
    // absolute targets, as a relative one would be resolved from the temporary folder.
    if (name == "templates" || name == "scenes" || name == "animations")
      fs::copy(e.path(), root / name, fs::copy_options::recursive);
    else
      fs::create_directory_symlink(fs::absolute(e.path()), root / name);
  }
  return root;
}

struct Node {
  // Points into the parsed document, so it holds only until the document's structure changes;
  // Apply makes one change and then uses no other node.
  json* value;
  json* parent;  // null for the root
  std::string key;
};

// Lists the value itself, then everything below it. An array element gets its index as key, such
// as "0".
void Collect(json& j, json* parent, const std::string& key, std::vector<Node>& out) {
  out.push_back({&j, parent, key});
  if (j.is_object())
    for (auto& [k, v] : j.items()) Collect(v, &j, k, out);
  else if (j.is_array())
    for (size_t i = 0; i < j.size(); ++i) Collect(j[i], &j, std::to_string(i), out);
}

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}
  // Must match the number of names below and of cases in Apply.
  static constexpr int kKinds = 10;
  static const char* KindName(int k) {
    static const char* const names[kKinds] = {"wrong type",  "missing key", "huge number",   "NaN or 1e400",
                                              "cycle",       "dangling reference", "deep nesting", "emptied list or object",
                                              "zero or negative number", "wrong type of an object key"};
    return names[k];
  }

  // The mutated text of a file (`templatePath` is set for templates).
  std::string Apply(int kind, const std::string& text, const std::string& templatePath) {
    json doc = json::parse(text);
    std::vector<Node> nodes;
    Collect(doc, nullptr, "", nodes);
    // Gives null when no node fits; the file is then only written out again in a new layout, with
    // its data unchanged.
    auto pick = [&](const std::function<bool(const Node&)>& ok) -> Node* {
      std::vector<Node*> c;
      for (auto& n : nodes)
        if (ok(n)) c.push_back(&n);
      return c.empty() ? nullptr : c[Index(c.size())];
    };
    switch (kind) {
      case 0:
        // The root is left out here: it has no parent.
        if (Node* n = pick([](const Node& n) { return n.parent; })) *n->value = OtherType(*n->value);
        break;
      case 1:
        if (Node* n = pick([](const Node& n) { return n.parent && n.parent->is_object(); })) n->parent->erase(n->key);
        break;
      case 2:
        if (Node* n = pick([](const Node& n) { return n.value->is_number(); })) {
          // Each strains a different conversion: 1e300 overflows a float, 3e38 just fits in one,
          // and 4294967297 is 2^32 + 1, which cut to 32 bits becomes 1.
          const double huge[] = {1e300, -1e300, 4294967297.0, 3e38, 1e16};
          *n->value = huge[Index(5)];
        }
        break;
      case 3: {  // not JSON at all: a text mutation
        std::string out = doc.dump(1);
        size_t at = FindNumber(out);
        if (at != std::string::npos) {
          size_t end = out.find_first_not_of("-0123456789.eE+", at);
          // Neither can be set through the json value: NaN is no JSON number and 1e400 is beyond a
          // double.
          out.replace(at, end - at, Index(2) ? "NaN" : "1e400");
        }
        return out;
      }
      case 4:
        // The template becomes its own child, in place of an existing one or added to the list.
        // Scenes and animations come with an empty path and stay as they are.
        if (!templatePath.empty() && doc.is_object()) {
          json self = {{"template", templatePath}};
          if (doc.contains("children") && doc["children"].is_array() && !doc["children"].empty() && Index(2))
            doc["children"][Index(doc["children"].size())] = self;
          else
            doc["children"].push_back(self);
        }
        break;
      case 5:
        if (Node* n = pick([](const Node& n) { return n.value->is_string() && n.key != "comment"; }))
          *n->value = Index(2) ? "Missing/Nothing" : "../../outside";
        break;
      case 6:
        if (Node* n = pick([](const Node& n) { return n.value->is_object(); })) {
          // Each step wraps the last in an object and an array, so the 200 steps give about 400
          // levels of JSON.
          json deep = json::object();
          for (int i = 0; i < 200; ++i) deep = json{{"children", json::array({deep})}};
          (*n->value)["children"] = json::array({deep});
        }
        break;
      case 7:
        if (Node* n = pick([](const Node& n) { return n.parent && (n.value->is_array() || n.value->is_object()); }))
          *n->value = n->value->is_array() ? json::array() : json::object();
        break;
      case 8:
        if (Node* n = pick([](const Node& n) { return n.value->is_number(); })) {
          // A whole number may become 0 or -1. Otherwise the value is 0.0 or negated less 1: 2.5
          // gives -3.5, and the extra 1 makes even 0 negative.
          if (n->value->is_number_integer() && Index(2))
            *n->value = Index(2) ? 0 : -1;
          else
            *n->value = Index(2) ? 0.0 : -n->value->get<double>() - 1;
        }
        break;
      case 9:
        if (Node* n = pick([](const Node& n) {
              return n.parent && n.parent->is_object() && (n.key == "name" || n.key == "type" || n.key == "template" ||
                                                          n.key == "start" || n.key == "clip" || n.key == "tag");
            }))
          *n->value = Index(2) ? json(5) : json::array({"x"});
        break;
    }
    return doc.dump(1);
  }

 private:
  // n must be above 0, or n - 1 wraps round. Index(2) is a coin toss.
  size_t Index(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
  json OtherType(const json& v) {
    const json others[] = {json("text"), json(true), json(7), json(2.5), json::array({1, 2}), json::object(), json()};
    // The entries all differ in type, so at most one can match v and the loop soon ends.
    for (;;) {
      const json& o = others[Index(7)];
      if (o.type() != v.type()) return o;
    }
  }
  // Finds where numbers begin in the dumped text: in "hp": 12 the 1 follows a space and counts,
  // the 2 does not. Digits after a space inside a string count too.
  size_t FindNumber(const std::string& s) {
    std::vector<size_t> at;
    for (size_t i = 1; i < s.size(); ++i)
      if ((std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-') && (s[i - 1] == ' ' || s[i - 1] == '['))
        at.push_back(i);
    return at.empty() ? std::string::npos : at[Index(at.size())];
  }
  std::mt19937_64 rng_;
};

// In the child: start the game where the mutated file is used, and play.
int TryMutated(const std::string& root, const std::string& rel, int levels, uint64_t seed, double seconds) {
  game::RegisterAllTypes();
  // Levels count from 1: seed 7 with 5 levels gives 1 + 2 = 3. levels must be above 0.
  int scene = -1, level = 1 + static_cast<int>(seed % static_cast<uint64_t>(levels));
  if (rel.rfind("scenes/", 0) == 0) {
    eng::Assets probe(root);
    // The probe may itself read the broken file, so a load error here is already the verdict.
    try {
      std::string name = fs::path(rel).stem().string();
      scene = name == "build" ? 0 : std::max(0, probe.sceneIndex(name));
      if (scene == probe.sceneIndex("Battle")) scene = -1;  // the battle starts through a level
    } catch (const eng::LoadError& e) {
      return std::string(e.what()).find("assets/") != std::string::npos ? kCleanError : kUnnamedError;
    }
  }
  stress::BattleRun r = stress::PlayRandomBattle(root, level, seed, seconds, scene);
  // These prefixes must stay the same as the texts PlayRandomBattle puts in failure. An error
  // counts as naming its file when it contains "assets/".
  if (r.failure.rfind("does not start: ", 0) == 0)
    return r.failure.find("assets/") != std::string::npos || r.failure.find("no level") != std::string::npos
               ? kCleanError
               : kUnnamedError;
  if (r.failure.rfind("bad data met mid-battle", 0) == 0) {
    std::fprintf(stderr, "%s\n", r.failure.c_str());
    return kMidBattle;
  }
  // Other failures, such as gold below 0, are not about loading and end here too.
  return kCleanLoad;
}

}  // namespace

int main(int argc, char** argv) {
  long count = 300, only = -1;
  uint64_t seed = 1;
  double seconds = 30;
  std::string assetsDir = TD_ASSETS_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--count") count = std::atol(v.c_str());
    else if (a == "--seed") seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--seconds") seconds = std::atof(v.c_str());
    else if (a == "--assets-dir") assetsDir = v;
    else if (a == "--only") only = std::atol(v.c_str());
    else {
      std::fprintf(stderr, "usage: mutate [--count N] [--seed S] [--seconds T] [--assets-dir DIR] [--only K]\n");
      return 2;
    }
  }
  fs::path root = CopyAssets(assetsDir);
  std::vector<std::string> files;
  for (auto& e : fs::recursive_directory_iterator(root, fs::directory_options::none))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(fs::relative(e.path(), root).generic_string());
  // Directory order is unspecified; sorting lets the same seed pick the same files again.
  std::sort(files.begin(), files.end());
  int levels = 0;
  {
    game::RegisterAllTypes();
    // Counted before anything is broken, from 1 up to the first missing number.
    eng::Assets probe(root.string());
    while (probe.TemplateExists(paths::Level(levels + 1))) ++levels;
  }
  Mutator mutator(seed);
  // Separate from the mutator's generator, so the choice of files does not depend on how many
  // numbers Apply draws.
  std::mt19937_64 rng(seed);
  std::map<int, long> verdicts;
  long failures = 0;
  fs::path log = root / "child.log";
  for (long i = 0; i < count; ++i) {
    // The kinds take turns: mutation 23 is kind 3.
    int kind = static_cast<int>(i % Mutator::kKinds);
    const std::string& rel = files[std::uniform_int_distribution<size_t>(0, files.size() - 1)(rng)];
    std::string original = ReadFile(root / rel);
    std::string tpl;
    // Drops the 10 characters of "templates/" and the extension: templates/A/B.json gives A/B.
    if (rel.rfind("templates/", 0) == 0) tpl = fs::path(rel.substr(10)).replace_extension("").generic_string();
    std::string mutated = mutator.Apply(kind, original, tpl);
    // Skipped only after Apply has run, so both generators reach mutation K in the same state as
    // in the full run.
    if (only >= 0 && i != only) continue;
    std::ofstream(root / rel, std::ios::binary) << mutated;
    if (only >= 0) {
      std::printf("mutation %ld: %s of %s\n", i, Mutator::KindName(kind), rel.c_str());
      // Replay ends with the verdict as exit code, 11 for a clean load, and leaves the copied
      // folder in place.
      return TryMutated(root.string(), rel, levels, seed + static_cast<uint64_t>(i), seconds);
    }
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen(log.c_str(), "w", stderr);
      // Leaves without running the exit handlers and static destructors inherited from the parent.
      std::_Exit(TryMutated(root.string(), rel, levels, seed + static_cast<uint64_t>(i), seconds));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A signal is stored as a negative number: signal 11 gives -11 and cannot pass for kCleanLoad,
    // which is 11.
    int verdict = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    ++verdicts[verdict];
    if (verdict != kCleanError && verdict != kCleanLoad) {
      ++failures;
      std::string why = verdict == kMidBattle ? "bad data met mid-battle" : verdict == kUnnamedError ? "an error naming no file" : "crash";
      std::printf("FAIL #%ld %s of %s: %s (status %d)\n", i, Mutator::KindName(kind), rel.c_str(), why.c_str(), verdict);
      std::string out = ReadFile(log);
      std::printf("%s\n", out.substr(0, 3000).c_str());
      // Saved before the original is put back below. A later failure overwrites it.
      std::ofstream(root / "failed.json") << ReadFile(root / rel);
    }
    // The next mutation must start from unbroken data, so that a failure has a single cause.
    std::ofstream(root / rel, std::ios::binary) << original;
  }
  std::printf("mutate: %ld mutations of %zu files: %ld clean load errors, %ld clean loads, %ld failed\n", count,
              files.size(), verdicts[kCleanError], verdicts[kCleanLoad], failures);
  // After a failure the folder stays, with failed.json and the last child's log.
  if (!failures) fs::remove_all(root);
  return failures ? 1 : 0;
}
