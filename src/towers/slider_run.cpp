/*
 * Start works out the tower from the site's picture and hides the ground; Update then grows the
 * bar by frame time and, the frame after it is full, hands name, place and spot to the battle
 * manager before destroying the site.
 */
#include "towers/slider_run.h"

#include <algorithm>

#include "battle/manager.h"

namespace towers {

namespace {
// Construction pictures and the tower each one stands for, tested in order.
constexpr struct {
  const char* sprite;
  const char* tower;
} kSites[] = {
    {"BarrackBuild", "Barrack"},
    {"ArcherBuild", "Archer"},
    {"CannonBuild", "Cannon"},
    {"MageBuild", "Mage"},
};
}  // namespace

void SliderRun::Validate(eng::LoadContext& ctx) const {
  if (speed > 0) return;
  eng::FieldScope f(ctx, "speed");
  ctx.Fail("must be above 0");
}

eng::GameObject* SliderRun::Site() const {
  eng::GameObject* frame = gameObject()->parent();
  return frame ? frame->parent() : nullptr;
}

eng::GameObject* SliderRun::Spot() const {
  eng::GameObject* site = Site();
  return site ? site->parent() : nullptr;
}

void SliderRun::Start() {
  x = 0;
  if (eng::GameObject* site = Site())
    if (auto* picture = site->GetComponent<eng::SpriteRenderer>())
      for (auto& s : kSites)
        if (picture->sprite.name == s.sprite) {
          // With no matching picture the name stays empty.
          name = s.tower;
          break;
        }
  // The ground graphic is hidden while the site stands on it.
  if (eng::GameObject* spot = Spot())
    if (eng::GameObject* ground = spot->GetChild(0)) ground->SetActive(false);
}

void SliderRun::Update() {
  if (x < 1) {
    // Each frame adds its share of the whole: with speed 2, a frame of 0.02 s adds 0.01, so about
    // 100 frames fill the bar. Validate keeps this divisor above 0.
    x += eng::DeltaTime() / speed;
    gameObject()->setLocalScale({std::min(x, 1.f), 1, 1});
    return;
  }
  x = 1;
  eng::GameObject* site = Site();
  if (auto* m = battle::Manager::_instance.get())
    m->ShowTower(name, site ? site->position() : gameObject()->position(), Spot());
  if (site) eng::Destroy(site);
}

}  // namespace towers
