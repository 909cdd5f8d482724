/*
 * Runs the press, cancel and cool-down cycle shared by both power buttons. A press goes through
 * Toggle, which puts a marker out or takes it back; the cast happens in the marker, which sets the
 * button's static countTime flag and calls ChangeImage. From then on Update drains timer, redraws
 * the overlay, and at the end refills timer and clears the flag, which lets Toggle accept presses
 * again. SetUp has to run in Start, because the static flag outlives the button object.
 */
#include "spells/power_button.h"

#include <cmath>

#include "battle/manager.h"
#include "battle/progress.h"

namespace spells {

namespace {
constexpr float kRainPerkCut = 10;  // seconds off per cool-down perk

bool RainPerk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Rain, node)); }
}  // namespace

// A cool-down of 0 or less has nothing to show and nothing to divide by.
float PowerButton::OverlayFill(float timer, float colddown) {
  return colddown > 0 ? std::fabs(timer / colddown) : 0;
}

void PowerButton::SetUp() {
  // The flag is static, so a battle left in mid cool-down would otherwise start the next one with
  // the button blocked.
  cooling() = false;
  if (auto* image = gameObject()->GetComponent<eng::Image>()) imageobj = image->sprite;
  // Update only drains timer and nothing loads it when a cast begins, so it must stand full while
  // the button is idle.
  timer = colddown;
}

void PowerButton::SetIcon(const eng::SpriteRef& s) {
  if (auto* image = gameObject()->GetComponent<eng::Image>()) image->sprite = s;
}

void PowerButton::ChangeImage() { SetIcon(imageobj); }

void PowerButton::Toggle(const eng::TemplateRef& markerTemplate, const eng::SpriteRef& cancelIcon) {
  if (cooling() || battle::Manager::isFinishing) return;
  if (marker) {
    SetIcon(imageobj);  // the player changed their mind
    eng::Destroy(marker.get());
    marker = nullptr;
    return;
  }
  SetIcon(cancelIcon);
  marker = eng::TheWorld().Instantiate(markerTemplate, MarkerStart());
}

// A screen canvas stands still while the view moves: the marker comes out
// about where the button is drawn.
eng::Vec3 PowerButton::MarkerStart() const {
  // With the button at (3, -4) and the camera at (10, 2) the marker appears at (13, -2). Without a
  // screen-space canvas or a camera the button's own position is used unchanged.
  eng::Vec3 at = gameObject()->position();
  auto* image = gameObject()->GetComponent<eng::Image>();
  eng::Canvas* canvas = image ? image->canvas() : nullptr;
  eng::Camera* camera = eng::TheWorld().mainCamera();
  if (canvas && canvas->screenSpace && camera) {
    eng::Vec3 view = camera->gameObject()->position();
    at = {at.x + view.x, at.y + view.y, 0};
  }
  return at;
}

void PowerButton::Update() {
  if (!cooling()) return;
  timer -= eng::DeltaTime();
  // Drawn before the refill below, so the last frame shows an almost empty overlay; a timer just
  // under 0 gives a tiny positive fill through fabs.
  if (_blackImage) _blackImage->fillAmount = OverlayFill(timer, colddown);
  // A cool-down of 0 or less ends on its first frame, whatever timer holds.
  if (timer <= 0 || colddown <= 0) {
    timer = colddown;
    cooling() = false;
  }
}

void PowerButton::RequireMarker(const eng::TemplateRef& markerTemplate, eng::LoadContext& ctx) const {
  if (markerTemplate.empty()) ctx.Fail("the marker template must be set");
  if (!gameObject()->GetComponent<eng::Image>()) ctx.Fail("the button needs an Image (its icon)");
}

// ---------------------------------------------------------------- meteor rain

void Spell_manager::Reflect(eng::Reflector<Spell_manager>& r) {
  r.field("RainPos", &Spell_manager::RainPos);
  r.field("colddown", &PowerButton::colddown);
  r.field("_blackImage", &PowerButton::_blackImage);
  r.field("RainX", &Spell_manager::RainX);
  r.method("ShowRain", &Spell_manager::ShowRain);
}

void Spell_manager::Validate(eng::LoadContext& ctx) const { RequireMarker(RainPos, ctx); }

// The first cool-down of a battle runs from the template value.
void Spell_manager::Start() {
  SetUp();
  // SetUp has already copied colddown into timer, so with 60 s and both perks the first cool-down
  // lasts 60 s and later ones 40 s.
  if (RainPerk(3)) colddown -= kRainPerkCut;
  if (RainPerk(4)) colddown -= kRainPerkCut;
}

void Spell_manager::ShowRain() { Toggle(RainPos, RainX); }

// ---------------------------------------------------------------- reinforcements

void Set_Viking::Reflect(eng::Reflector<Set_Viking>& r) {
  r.field("VikingPos", &Set_Viking::VikingPos);
  r.field("colddown", &PowerButton::colddown);
  r.field("_blackImage", &PowerButton::_blackImage);
  r.field("soliderX", &Set_Viking::soliderX);
  r.method("ShowViking", &Set_Viking::ShowViking);
}

void Set_Viking::Validate(eng::LoadContext& ctx) const { RequireMarker(VikingPos, ctx); }

void Set_Viking::Start() { SetUp(); }

void Set_Viking::ShowViking() { Toggle(VikingPos, soliderX); }

}  // namespace spells
