#include "random_player.h"

#include <algorithm>
#include <vector>

#include "game/battle_status.h"
#include "game/scenario.h"
#include "game/session.h"
#include "platform/engine.h"

namespace stress {

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kMaxLives = 20;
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

std::string BrokenInvariant(const game::BattleStatus& st) {
  if (st.life < 0 || st.life > kMaxLives) return "lives out of 0.." + std::to_string(kMaxLives) + ": " + std::to_string(st.life);
  if (st.money < 0) return "gold below 0: " + std::to_string(st.money);
  return "";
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
  auto frame = [&](const eng::PointerState& p) {
    backend.QueuePointer(p);
    session.Frame();
  };
  long frames = 0, maxFrames = static_cast<long>(maxSeconds / kFrame);
  while (frames < maxFrames) {
    // A tap every 0.1 to 2 s of play.
    int idle = std::uniform_int_distribution<int>(6, 120)(rng);
    for (int i = 0; i < idle && frames < maxFrames; ++i, ++frames) frame({});
    std::vector<eng::GameObject*> targets = Targets(world);
    eng::PointerState p;
    if (!targets.empty() && std::uniform_int_distribution<int>(0, 9)(rng) > 0) {
      eng::GameObject* t = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(rng)];
      p.view = game::ViewPointOf(world, t);
    } else {
      p.view = {std::uniform_real_distribution<float>(0, 1)(rng), std::uniform_real_distribution<float>(0, 1)(rng)};
    }
    p.pressed = p.held = true;
    frame(p);
    p.pressed = p.held = false;
    p.released = true;
    frame(p);
    frames += 2;
    ++run.taps;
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
  run.seconds = world.time().time;
  if (run.outcome.empty()) run.outcome = game::ReadBattleStatus(world).outcome;
  return run;
}

}  // namespace stress
