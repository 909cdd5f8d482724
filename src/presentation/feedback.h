// Small signs that answer what the player just did or saw: a counter that
// flashes when it drops, a number that rises where gold was earned, a note
// where a tap could not be afforded.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"

namespace presentation {

// Tints its object's pictures and texts toward `color` and swells it for
// `duration` seconds each time Flash is called.
class Flash : public eng::Behaviour {
  ENG_COMPONENT(Flash)
  static void Reflect(eng::Reflector<Flash>& r) {
    r.field("color", &Flash::color);
    r.field("duration", &Flash::duration);
    r.field("grow", &Flash::grow);
    r.field("together", &Flash::together);
    r.method("Flash", &Flash::Start_Flash);
  }
  eng::Color color{1, 0.2f, 0.15f, 1};
  std::vector<eng::Ref<Flash>> together;  // flashed along with this one
  float duration = 0.6f;
  float grow = 1.35f;
  void Awake() override;
  void Update() override;
  void Start_Flash();
  // Flashes whatever Flash its object carries (none: nothing happens).
  static void On(eng::GameObject* o);

 private:
  void Apply(float strength);
  float left_ = 0;
  eng::Vec3 scale_{1, 1, 1};
  std::vector<eng::Color> colors_;
};

// Drifts up at `speed` units a second and fades out over `life` seconds,
// then removes its object.
class RiseAndFade : public eng::Behaviour {
  ENG_COMPONENT(RiseAndFade)
  static void Reflect(eng::Reflector<RiseAndFade>& r) {
    r.field("speed", &RiseAndFade::speed);
    r.field("life", &RiseAndFade::life);
  }
  float speed = 0.8f;
  float life = 1;
  void Update() override;

 private:
  float age_ = 0;
};

// Copies a notice template at `at`; "{n}" in its texts becomes `n`. With
// `alone`, the last notice of that template goes first, so repeated taps
// do not stack them.
eng::GameObject* ShowNotice(const std::string& templatePath, eng::Vec3 at, int n, bool alone = false);

void RegisterFeedbackTypes();

}  // namespace presentation
