#include "battle/spawn_level.h"
#include "game/template_paths.h"

#include <string>

#include "battle/progress.h"

namespace battle {

void SpawnLevel::Reflect(eng::Reflector<SpawnLevel>& r) {
  r.field("_pos_Hero", &SpawnLevel::_pos_Hero);
  r.field("HeroPref", &SpawnLevel::HeroPref);
}

void SpawnLevel::Awake() {
  if (!_instace) _instace = this;
}

void SpawnLevel::Start() {
  eng::TheWorld().InstantiateInPlace(paths::Level(level));
  StartCoroutine(ChooseHero(0));
}

void SpawnLevel::InstanceHero(int time) { StartCoroutine(ChooseHero(time)); }

eng::Routine SpawnLevel::ChooseHero(int time) {
  co_await eng::Wait(static_cast<float>(time));
  for (int n = 1; n <= static_cast<int>(HeroPref.size()); ++n) {
    if (progress::Flag(progress::HeroKey(n))) {
      SpawnHero(n);
      co_return;
    }
  }
}

void SpawnLevel::SpawnHero(int number) {
  if (number < 1 || number > static_cast<int>(HeroPref.size()) || HeroPref[number - 1].empty()) return;
  if (level < 1 || level > static_cast<int>(_pos_Hero.size())) return;
  eng::GameObject* point = _pos_Hero[level - 1].get();
  if (!point) return;
  eng::TheWorld().Instantiate(HeroPref[number - 1], point->position());
}

}  // namespace battle
