// Loads the chosen level's layout into the battle scene and places the
// chosen hero, again after each of its deaths.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace battle {

class SpawnLevel : public eng::Behaviour {
  ENG_COMPONENT(SpawnLevel)
  // _pos_Hero: hero entry point per level (entry level-1)
  // HeroPref: hero templates (hero n is entry n-1)
  static void Reflect(eng::Reflector<SpawnLevel>& r);
  static inline int level = 1;  // set by the level map or --level
  static inline eng::Ref<SpawnLevel> _instace;
  std::vector<eng::Ref<eng::GameObject>> _pos_Hero;
  std::vector<eng::TemplateRef> HeroPref;

  void Awake() override;
  void Start() override;
  void Validate(eng::LoadContext& ctx) const override;
  void InstanceHero(int time);
  eng::Routine ChooseHero(int time);
  void SpawnHero(int number);
  // The hero number whose saved key "Hero<n>" holds 1 first; 0 for none.
  int ChosenHero() const;
  // Seconds until the next hero is placed; 0 when none is on its way.
  float HeroDueIn() const;

 private:
  double heroDue_ = -1;  // game clock of the next placement
};

}  // namespace battle
