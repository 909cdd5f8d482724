/*
 * Redraws one portrait from the hero's state each frame: bar, tint and countdown. Update and
 * SelectHero both go through LiveHero, so a dead hero is neither shown as alive nor selected by a
 * tap.
 */
#include "units/hero_button.h"

#include <cmath>
#include <string>

#include "battle/spawn_level.h"

namespace units {

namespace {
const eng::Color kAway{0.45f, 0.45f, 0.5f, 1};
}  // namespace

void HeroButton::Reflect(eng::Reflector<HeroButton>& r) {
  r.field("portraits", &HeroButton::portraits);
  r.field("Portrait", &HeroButton::Portrait);
  r.field("HealthFill", &HeroButton::HealthFill);
  r.field("Countdown", &HeroButton::Countdown);
  r.method("SelectHero", &HeroButton::SelectHero);
}

void HeroButton::Validate(eng::LoadContext& ctx) const {
  if (!Portrait || !HealthFill || !Countdown) ctx.Fail("Portrait, HealthFill and Countdown must be set");
}

void HeroButton::Start() {
  auto* loader = battle::SpawnLevel::_instace.get();
  int chosen = loader ? loader->ChosenHero() : 0;
  // Hero numbers start at 1, so hero 3 takes portraits[2]. 0, which also stands in when there is
  // no loader, or a number past the list switches the object off.
  if (chosen < 1 || chosen > static_cast<int>(portraits.size())) {
    gameObject()->SetActive(false);
    return;
  }
  Portrait->sprite = portraits[chosen - 1];
}

// Looked for again only while there is none: a new hero after each death.
Hero* HeroButton::LiveHero() {
  if (!hero_) hero_ = eng::TheWorld().FindObjectOfType<Hero>();
  Hero* hero = hero_.get();
  return hero && !hero->dead() ? hero : nullptr;
}

void HeroButton::Update() {
  Hero* hero = LiveHero();
  HealthFill->fillAmount = hero ? std::max(0.f, hero->currentHeal / hero->maxHeal) : 0;
  Portrait->color = hero ? eng::Color::white() : kAway;
  auto* loader = battle::SpawnLevel::_instace.get();
  // Rounded up: with 2.1 s left it shows 3, and 1 through the last second.
  float due = loader && !hero ? loader->HeroDueIn() : 0;
  Countdown->text = due > 0 ? std::to_string(static_cast<int>(std::ceil(due))) : "";
}

void HeroButton::SelectHero() {
  if (Hero* hero = LiveHero()) hero->Select();
}

}  // namespace units
