// Trigger physics: a whole frame of a busy field, and the bare trigger pass
// against the plain loop it has to beat.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine.h"

using namespace eng;

namespace {

// Sets up a field of fixed circular zones and wandering circles, all triggers, and times three
// ways of advancing it. The Field constructor fills a world and steps it before any timing, so
// each benchmark starts with the components already running. The full-frame case lets the world's
// step drive everything and reports the zones' own counts. The other two move the circles by hand
// with the timer paused, so only the physics step or the distance loop is measured.
constexpr float kHalfField = 20;  // a 40 x 40 field
constexpr int kZoneColumns = 10, kZoneRows = 6;
constexpr float kZoneRadius = 1.5f, kMoverRadius = 0.2f;
constexpr int kMoverLayer = 8, kZoneLayer = 9;

// Shifts by one field width at most, so a step must be shorter than the field: 20.5 becomes -19.5,
// while exactly 20 stays put.
float Wrap(float v) {
  if (v > kHalfField) return v - 2 * kHalfField;
  if (v < -kHalfField) return v + 2 * kHalfField;
  return v;
}

// Walks a straight line across the field and comes back in on the far side.
class Mover : public Behaviour {
  ENG_COMPONENT(Mover)
  static void Reflect(Reflector<Mover>&) {}
  Vec2 velocity;
  void Update() override { Advance(DeltaTime()); }
  // Kept apart from Update so that MoveAll can pass its own time step without a world frame.
  void Advance(float dt) {
    Vec3 p = gameObject()->position();
    gameObject()->setPosition({Wrap(p.x + velocity.x * dt), Wrap(p.y + velocity.y * dt), p.z});
  }
};

// Keeps a count of what is inside, as a tower's range zone keeps its list.
class Zone : public Behaviour {
  ENG_COMPONENT(Zone)
  static void Reflect(Reflector<Zone>&) {}
  int inside = 0;
  void OnTriggerEnter2D(Collider2D*) override { ++inside; }
  void OnTriggerExit2D(Collider2D*) override { --inside; }
};

class Ticker : public Behaviour {
  ENG_COMPONENT(Ticker)
  static void Reflect(Reflector<Ticker>& r) { r.method("Tick", &Ticker::Tick); }
  float interval = 0.1f;
  int ticks = 0;
  // The method is named by a string, which is why Reflect registers "Tick". The interval is read
  // here once, so it has to be set before Start runs.
  void Start() override { InvokeRepeating("Tick", 0, interval); }
  void Tick() { ++ticks; }
};

std::string EmptyAssets() {
  auto p = std::filesystem::temp_directory_path() / "physics-bench-empty-assets";
  std::filesystem::create_directories(p);
  return p.string();
}

struct Field {
  // Members are built in this order and destroyed in reverse: the world is given the three above
  // it, so they must stay declared before it.
  Assets assets{EmptyAssets()};
  MemoryStore store;
  RecordingAudioSink audio;
  World world{assets, audio, store};
  std::vector<Mover*> movers;
  std::vector<GameObject*> zones;

  GameObject* Circle(const char* name, Vec2 at, float r, int layer) {
    GameObject* o = world.CreateObject(name);
    o->layer = layer;
    o->setPosition(at);
    auto* c = o->AddComponent<CircleCollider2D>();
    c->radius = r;
    c->isTrigger = true;
    return o;
  }

  explicit Field(int moverCount) {
    // Leaves mover-zone pairs as the ones that matter, the same pairs the plain loop tests.
    world.physics().SetLayerCollision(kMoverLayer, kMoverLayer, false);
    for (int i = 0; i < kZoneColumns; ++i)
      for (int j = 0; j < kZoneRows; ++j) {
        // Centres each zone in its grid cell. Columns are 4 wide, so i = 0 gives x = -18 and i = 9
        // gives 18; zones 3 across never overlap.
        Vec2 at{-kHalfField + (i + 0.5f) * 2 * kHalfField / kZoneColumns,
                -kHalfField + (j + 0.5f) * 2 * kHalfField / kZoneRows};
        GameObject* z = Circle("zone", at, kZoneRadius, kZoneLayer);
        z->AddComponent<Zone>();
        zones.push_back(z);
      }
    // A fixed seed gives the same layout on each run, so timings for one mover count are
    // comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-kHalfField, kHalfField), angle(0, 6.2831853f), speed(0.5f, 2.f);
    for (int i = 0; i < moverCount; ++i) {
      GameObject* m = Circle("mover", {pos(rng), pos(rng)}, kMoverRadius, kMoverLayer);
      auto* mv = m->AddComponent<Mover>();
      float a = angle(rng), s = speed(rng);
      mv->velocity = {s * std::cos(a), s * std::sin(a)};
      movers.push_back(mv);
    }
    world.CreateObject("waves")->AddComponent<Ticker>()->interval = 0.1f;
    world.CreateObject("search")->AddComponent<Ticker>()->interval = 0.2f;
    for (int i = 0; i < 30; ++i) world.Step(1.f / 60.f);  // starts run, contacts settle
  }

  // What the movers do in a frame, for the passes that run without the world.
  void MoveAll(float dt) {
    for (auto* m : movers) m->Advance(dt);
  }
};

void BM_FullFrame(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  for (auto _ : state) f.world.Step(1.f / 60.f);
  int inside = 0;
  // Sums the contacts standing after the last timed frame, not a total over the run.
  for (auto* z : f.zones) inside += z->GetComponent<Zone>()->inside;
  state.counters["contacts"] = inside;
}
BENCHMARK(BM_FullFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TriggerPass(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  PhysicsWorld& pw = f.world.physics();
  for (auto _ : state) {
    state.PauseTiming();
    f.MoveAll(TimeState::fixedDeltaTime);
    state.ResumeTiming();
    pw.Step(TimeState::fixedDeltaTime);
  }
}
BENCHMARK(BM_TriggerPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every mover against every zone, the same shapes read from the same objects.
void BM_AllPairsLoop(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  size_t n = f.movers.size(), z = f.zones.size();
  std::vector<Vec2> zoneAt(z);
  std::vector<uint8_t> touching(n * z);
  for (auto _ : state) {
    state.PauseTiming();
    f.MoveAll(TimeState::fixedDeltaTime);
    state.ResumeTiming();
    for (size_t j = 0; j < z; ++j) zoneAt[j] = f.zones[j]->position().xy();
    // Compares squared distances to avoid a square root: 1.7 squared is 2.89, so offsets of 1 and
    // 1.3 (2.69) count as touching.
    const float reach = (kZoneRadius + kMoverRadius) * (kZoneRadius + kMoverRadius);
    for (size_t i = 0; i < n; ++i) {
      Vec2 p = f.movers[i]->gameObject()->position().xy();
      uint8_t* row = &touching[i * z];
      for (size_t j = 0; j < z; ++j) {
        float dx = p.x - zoneAt[j].x, dy = p.y - zoneAt[j].y;
        row[j] = dx * dx + dy * dy <= reach;
      }
    }
    // Nothing reads the results, so without these two calls the compiler could drop the loop being
    // timed.
    benchmark::DoNotOptimize(touching.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AllPairsLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
