#include "battle/spawn_level.h"

#include <algorithm>
#include <string>

#include "battle/progress.h"
#include "game/template_paths.h"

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

// With the scene, before it replaces the current one: a broken level is
// refused with its file and field while the player is still on the map.
// A level that is not there builds nothing, as in Start.
void SpawnLevel::Validate(eng::LoadContext& ctx) const {
  if (ctx.TemplateExists(paths::Level(level))) ctx.CheckTemplate(paths::Level(level));
}

void SpawnLevel::InstanceHero(int time) { StartCoroutine(ChooseHero(time)); }

eng::Routine SpawnLevel::ChooseHero(int time) {
  heroDue_ = eng::TheWorld().time().time + time;
  co_await eng::Wait(static_cast<float>(time));
  heroDue_ = -1;
  if (int n = ChosenHero()) SpawnHero(n);
}

int SpawnLevel::ChosenHero() const {
  for (int n = 1; n <= static_cast<int>(HeroPref.size()); ++n)
    if (progress::Flag(progress::HeroKey(n))) return n;
  return 0;
}

float SpawnLevel::HeroDueIn() const {
  if (heroDue_ < 0) return 0;
  return static_cast<float>(std::max(0.0, heroDue_ - eng::TheWorld().time().time));
}

void SpawnLevel::SpawnHero(int number) {
  if (number < 1 || number > static_cast<int>(HeroPref.size()) || HeroPref[number - 1].empty()) return;
  if (level < 1 || level > static_cast<int>(_pos_Hero.size())) return;
  eng::GameObject* point = _pos_Hero[level - 1].get();
  if (!point) return;
  eng::TheWorld().Instantiate(HeroPref[number - 1], point->position());
}

}  // namespace battle
