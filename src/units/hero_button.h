// The hero's portrait on the battle screen, for a hero hidden behind
// enemies: a tap selects the hero as a tap on the hero does, the bar under
// the portrait shows its health, and while it is dead the portrait greys
// and counts down to the next one. Without a chosen hero it hides.
#pragma once
#include <vector>

#include "platform/engine.h"
#include "units/hero.h"

namespace units {

class HeroButton : public eng::Behaviour {
  ENG_COMPONENT(HeroButton)
  // Template values: portraits (by hero number), Portrait (its image),
  // HealthFill (a horizontally filled image), Countdown (a text).
  static void Reflect(eng::Reflector<HeroButton>& r);

  std::vector<eng::SpriteRef> portraits;
  eng::Ref<eng::Image> Portrait;
  eng::Ref<eng::Image> HealthFill;
  eng::Ref<eng::Text> Countdown;

  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;
  void SelectHero();

 private:
  Hero* LiveHero();
  eng::Ref<Hero> hero_;
};

}  // namespace units
