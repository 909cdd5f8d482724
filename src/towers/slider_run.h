// The progress bar of a construction site. Fills over `speed` seconds of
// game time, then has the battle controller put the finished tower where
// the site stands and remove the build spot.
//
// Layout relied on: build spot -> site (sprite "<Kind>Build") -> bar frame
// -> this bar, whose x scale shows the fill.
#pragma once
#include <string>

#include "platform/engine.h"

namespace towers {

class SliderRun : public eng::Behaviour {
  ENG_COMPONENT(SliderRun)
  // speed: construction time in seconds
  static void Reflect(eng::Reflector<SliderRun>& r) { r.field("speed", &SliderRun::speed); }

  float speed = 2;
  float x = 0;
  std::string name;

  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;

 private:
  eng::GameObject* Site() const;
  eng::GameObject* Spot() const;
};

}  // namespace towers
