// One meteor of the rain: falls from above the view straight onto a spot a
// little off the marked one, then leaves its explosion (with the meteor's
// damage, raised by the rain perks 2 and 5) and a scorch mark that fades.
#pragma once
#include "platform/engine.h"

namespace spells {

class RainFire : public eng::Behaviour {
  ENG_COMPONENT(RainFire)
  // Template values: Effect (an Explosion template), dame, speed (units/s),
  // scorch (a mark left on the ground) and scorchTime (s it lasts).
  static void Reflect(eng::Reflector<RainFire>& r);

  eng::Vec3 target;  // set by the marker
  eng::Vec3 offset;  // where it lands
  eng::TemplateRef Effect;
  int dame = 0;
  float speed = 10;
  eng::TemplateRef scorch;
  float scorchTime = 4;

  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;
};

}  // namespace spells
