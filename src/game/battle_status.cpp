#include "game/battle_status.h"

#include <string_view>

#include "battle/manager.h"
#include "battle/spawn_level.h"
#include "battle/wave_spawner.h"
#include "units/golem.h"
#include "units/hero.h"
#include "units/soldier.h"

namespace game {

namespace {

// Tower behaviours by type name, and the kind each one counts as.
struct TowerKind {
  std::string_view type;
  const char* kind;
};
constexpr TowerKind kTowerKinds[] = {
    {"Archer", "Archer"}, {"Barrack", "Barrack"},     {"Mage", "Mage"},
    {"Cannon", "Cannon"}, {"Lighting", "Lightning"}, {"Lightning", "Lightning"},
};

// A tower is known by its behaviour, or (a level-0 tower of a kind whose
// behaviour is not written yet) by the kind name its template gives its root.
const char* TowerKindOf(const eng::GameObject* o) {
  for (auto& k : kTowerKinds)
    if (o->name == k.type) return k.kind;
  for (auto& c : o->components())
    for (auto& k : kTowerKinds)
      if (c->type().name == k.type) return k.kind;
  return nullptr;
}

bool Standing(const eng::GameObject* o) { return o->activeInHierarchy() && !o->destroyPending(); }

// Allied units by behaviour, and whether one still fights.
template <class T>
bool HasHealth(const eng::Component* c) {
  return static_cast<const T*>(c)->currentHeal > 0;
}
struct UnitKind {
  std::string_view type;
  bool (*alive)(const eng::Component*);
};
constexpr UnitKind kUnitKinds[] = {
    {"KnightController", HasHealth<units::KnightController>},
    {"Golem", HasHealth<units::Golem>},
    {"Hero", HasHealth<units::Hero>},
};

}  // namespace

const char* BattleOutcome() {
  battle::Manager* m = battle::Manager::_instance.get();
  if (!m) return "running";
  if (battle::Manager::life <= 0) return "lost";
  if (m->panel_win && m->panel_win->activeSelf()) return "won";
  return "running";
}

BattleStatus ReadBattleStatus(eng::World& world) {
  BattleStatus st;
  st.outcome = BattleOutcome();
  if (battle::Manager::_instance.get()) {
    st.money = battle::Manager::money;
    st.life = battle::Manager::life;
    st.kills = battle::Manager::kills;
  }
  if (battle::WaveSpawnManager* w = battle::WaveSpawnManager::_instance.get()) {
    st.wave = w->CurrentWave;
    st.maxWave = w->MaxWave;
  }
  for (const char* tag : {"Enemy", "Fly"})
    for (auto* e : world.FindGameObjectsWithTag(tag))
      if (Standing(e)) ++st.enemies;
  for (auto* root : world.roots())
    if (Standing(root))
      if (const char* kind = TowerKindOf(root)) ++st.towers[kind];
  world.ForEachActive([&](eng::GameObject* o) {
    if (o->destroyPending()) return;
    for (auto& c : o->components())
      for (auto& k : kUnitKinds)
        if (c->type().name == k.type && c->isActiveAndEnabled() && k.alive(c.get())) ++st.units[std::string(k.type)];
  });
  st.scene = world.activeScene();
  st.level = battle::SpawnLevel::level;
  return st;
}

}  // namespace game
