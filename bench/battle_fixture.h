// A level 1 battle in full swing for the benchmarks: archer towers on every
// build spot (and two more), a crowd of attackers strung along both roads,
// arrows in the air. The backend decides whether frames are drawn.
#pragma once
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/enemy_controller.h"
#include "battle/manager.h"
#include "game/session.h"
#include "platform/backend.h"
#include "platform/engine.h"

namespace bench {

// The eight build spots of level 1, then two more beside the roads.
inline const eng::Vec3 kSpots[] = {{-6.28f, 1.22f, 0}, {-2.44f, -2.39f, 0}, {3.2f, 2.95f, 0},   {0.39f, 1.17f, 0},
                                   {1.28f, -2.17f, 0}, {5.11f, 1.78f, 0},   {5.17f, -0.83f, 0}, {7.89f, -4.0f, 0},
                                   {-3.4f, 1.3f, 0},   {2.4f, -0.6f, 0}};

class Battle {
 public:
  Battle(eng::Backend& backend, int towers, int enemies) : wanted_(enemies) {
    game::SessionOptions o;
    o.memoryStore = true;
    o.level = 1;
    session_ = std::make_unique<game::Session>(o, backend);
    std::string error;
    if (!session_->Start(&error)) throw std::runtime_error(error);
    for (int i = 0; i < 5; ++i) Step();
    eng::World& w = world();
    for (int i = 0; i < towers; ++i) {
      if (eng::GameObject* spot = w.Find("Node" + std::to_string(i + 1))) w.Destroy(spot);
      w.Instantiate("Archer/Archer" + std::to_string(i % 5), kSpots[i % 10]);
    }
    for (const char* name : {"PathA", "PathB"})
      if (eng::GameObject* p = w.Find(name)) paths_.push_back(p);
    TopUp();
    for (int i = 0; i < 60; ++i) Step();  // set-up done, contacts listed, volleys under way
  }

  eng::World& world() { return session_->world(); }
  void Step() {
    // Nobody may lose or win while we measure.
    battle::Manager::life = 20;
    battle::Manager::isFinishing = false;
    world().Step(1.f / 60.f);
  }
  int Alive() { return static_cast<int>(world().FindGameObjectsWithTag("Enemy").size()); }

  // Attackers that reached a goal are replaced, somewhere along a road.
  void TopUp() {
    for (int n = Alive(); n < wanted_; ++n) Spawn();
  }

 private:
  void Spawn() {
    eng::GameObject* path = paths_[rng_() % paths_.size()];
    int segments = path->childCount() - 1;
    int s = static_cast<int>(rng_() % segments);
    float f = std::uniform_real_distribution<float>(0, 1)(rng_);
    eng::Vec3 a = path->GetChild(s)->position(), b = path->GetChild(s + 1)->position();
    eng::GameObject* e = world().Instantiate("Enemy/Scout", a + (b - a) * f);
    auto* walker = e->GetComponent<battle::EnemyController>();
    walker->Path = path;
    walker->maxHeal = 1e9f;     // arrows wound, nobody dies
    walker->movespeed = 0.05f;  // the crowd stays on the field
  }

  std::unique_ptr<game::Session> session_;
  std::vector<eng::GameObject*> paths_;
  std::mt19937 rng_{11};
  int wanted_;
};

}  // namespace bench
