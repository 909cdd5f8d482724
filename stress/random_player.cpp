#include "random_player.h"

#include <algorithm>
#include <set>
#include <vector>

#include "battle/manager.h"
#include "game/battle_status.h"
#include "game/scenario.h"
#include "game/session.h"
#include "platform/engine.h"

namespace stress {

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kMaxLives = 20;
constexpr int kRichGold = 20000;  // every other battle: enough to buy and upgrade everything
// Buttons that leave, restart or pause the battle would end the run early.
const char* const kSkippedHandlers[] = {"Leave", "Restart", "PauseGame", "Option"};

bool Skipped(const std::string& handler) {
  return std::find(std::begin(kSkippedHandlers), std::end(kSkippedHandlers), handler) != std::end(kSkippedHandlers);
}

// What a tap could land on now: enabled buttons and objects with a collider.
std::vector<eng::GameObject*> Targets(eng::World& world) {
  std::vector<eng::GameObject*> out;
  world.ForEachActive([&](eng::GameObject* o) {
    if (auto* b = o->GetComponent<eng::Button>()) {
      eng::Canvas* cv = b->canvas();
      if (b->isActiveAndEnabled() && b->interactable && cv && cv->enabled() && !Skipped(b->handler)) out.push_back(o);
      return;
    }
    if (auto* c = o->GetComponent<eng::Collider2D>(); c && c->isActiveAndEnabled()) out.push_back(o);
  });
  return out;
}

// Calling every wave at once ends a battle before anything is built.
bool CallsAWave(eng::GameObject* o) {
  if (auto* b = o->GetComponent<eng::Button>()) return b->handler == "Spawn_Now";
  for (auto& c : o->components())
    if (c->type().name == "Circle_Spawn") return true;
  return false;
}

std::string BrokenInvariant(const game::BattleStatus& st) {
  if (st.life < 0 || st.life > kMaxLives) return "lives out of 0.." + std::to_string(kMaxLives) + ": " + std::to_string(st.life);
  if (st.money < 0) return "gold below 0: " + std::to_string(st.money);
  return "";
}

// The battle's gold is set in its first frame.
void FirstFrame(game::Session& session, eng::HeadlessBackend& backend) {
  backend.QueuePointer({});
  session.Frame();
}

}  // namespace

BattleRun PlayRandomBattle(const std::string& assetsDir, int level, uint64_t seed, double maxSeconds, int scene) {
  BattleRun run;
  std::mt19937_64 rng(seed);
  game::SessionOptions o;
  o.assetsDir = assetsDir;
  o.memoryStore = true;
  o.level = scene >= 0 ? 0 : level;
  o.scene = scene;
  o.seed = seed;
  eng::HeadlessBackend backend(kFrame);
  game::Session session(o, backend);
  std::string error;
  if (!session.Start(&error)) {
    run.failure = "does not start: " + error;
    return run;
  }
  eng::World& world = session.world();
  if (seed % 2) {
    FirstFrame(session, backend);
    battle::Manager::money = kRichGold;
    if (auto* m = battle::Manager::_instance.get()) m->setcoin();
  }
  auto frame = [&](const eng::PointerState& p) {
    backend.QueuePointer(p);
    session.Frame();
  };
  std::set<uint64_t> seen;  // targets there before the last tap, by key
  long frames = 0, maxFrames = static_cast<long>(maxSeconds / kFrame);
  while (frames < maxFrames) {
    // A tap every 0.1 to 2 s of play.
    int idle = std::uniform_int_distribution<int>(6, 120)(rng);
    for (int i = 0; i < idle && frames < maxFrames; ++i, ++frames) frame({});
    std::vector<eng::GameObject*> targets = Targets(world), fresh;
    // What the last tap opened (a menu's buttons) is what a player taps next.
    for (auto* t : targets)
      if (!seen.count(t->key().index * 4294967296ull + t->key().gen)) fresh.push_back(t);
    seen.clear();
    for (auto* t : targets) seen.insert(t->key().index * 4294967296ull + t->key().gen);
    if (!fresh.empty() && std::uniform_int_distribution<int>(0, 9)(rng) < 7) targets = fresh;
    eng::PointerState p;
    bool onTarget = false;
    if (!targets.empty() && std::uniform_int_distribution<int>(0, 9)(rng) > 0) {
      auto pick = [&] { return targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(rng)]; };
      eng::GameObject* t = pick();
      for (int retry = 0; retry < 3 && CallsAWave(t); ++retry) t = pick();
      p.view = game::ViewPointOf(world, t);
      onTarget = true;
    } else {
      p.view = {std::uniform_real_distribution<float>(0, 1)(rng), std::uniform_real_distribution<float>(0, 1)(rng)};
    }
    // Buying takes a second tap on the same button; most targets get one.
    int taps = onTarget && std::uniform_int_distribution<int>(0, 9)(rng) < 7 ? 2 : 1;
    for (int t = 0; t < taps; ++t) {
      for (int i = 0; t > 0 && i < 15; ++i, ++frames) frame({});
      p.pressed = p.held = true;
      p.released = false;
      frame(p);
      p.pressed = p.held = false;
      p.released = true;
      frame(p);
      frames += 2;
      ++run.taps;
    }
    if (!session.dataError().empty()) {
      run.failure = "bad data met mid-battle: " + session.dataError();
      break;
    }
    game::BattleStatus st = game::ReadBattleStatus(world);
    run.outcome = st.outcome;
    if (std::string broken = BrokenInvariant(st); !broken.empty()) {
      run.failure = broken;
      break;
    }
    if (st.outcome != "running") break;
  }
  if (run.failure.empty() && !session.assets().BuiltUnchecked().empty()) {
    run.failure = "built by code without a check before the scene started (register the path in "
                  "src/game/template_paths.cpp):";
    for (auto& p : session.assets().BuiltUnchecked()) run.failure += " " + p;
  }
  run.seconds = world.time().time;
  if (run.outcome.empty()) run.outcome = game::ReadBattleStatus(world).outcome;
  return run;
}

}  // namespace stress
