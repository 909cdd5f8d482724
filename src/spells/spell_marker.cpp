/*
 * Moves a power's marker with the pointer and casts once it is let go over an allowed area.
 * Trigger callbacks keep the count of areas underneath and derive active from it; Update reads
 * active on release, stops the dragging, frees the pointer and calls the subclass's Cast. Each
 * Cast restores the button's icon and sets its static countTime flag, which starts the cool-down
 * there. The rain then runs as a coroutine on the marker, so the marker must live until the last
 * meteor is out, while the fighters land at once.
 */
#include "spells/spell_marker.h"

#include "audio/sound_players.h"
#include "battle/progress.h"
#include "spells/meteor.h"
#include "spells/power_button.h"

namespace spells {

namespace {
constexpr const char* kAllowed = "LimitSpell";
constexpr float kMeteorGap = 0.3f;
constexpr float kLinger = 0.2f;  // the marker stays this long after casting
constexpr int kExtraMeteors = 2;
constexpr int kFighters = 2;

bool Allowed(eng::Collider2D* other) { return other && other->gameObject()->tag == kAllowed; }
}  // namespace

void SpellMarker::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!Allowed(other)) return;
  ++areas_;
  active = true;
}

void SpellMarker::OnTriggerExit2D(eng::Collider2D* other) {
  if (!Allowed(other)) return;
  // Entering A, then B, then leaving A counts 1, 2, 1, so active stays true; the guard keeps an
  // unmatched exit from taking the count below 0.
  if (areas_ > 0) --areas_;
  active = areas_ > 0;
}

// While it follows the pointer, presses move it rather than the view.
void SpellMarker::Start() { eng::TheWorld().HoldPointer(gameObject()); }

void SpellMarker::Update() {
  if (!move) return;
  if (eng::Input::GetMouseButton()) {
    eng::Vec2 at = eng::Input::worldPosition();
    gameObject()->setPosition({at.x, at.y, 0});
  }
  if (eng::Input::GetMouseButtonUp() && active) {
    // Cleared before the cast because the marker lingers afterwards, and a further release must
    // not cast a second time.
    move = false;
    eng::TheWorld().ReleasePointer(gameObject());
    Cast();
  }
}

// ---------------------------------------------------------------- meteor rain

void RainPos::Reflect(eng::Reflector<RainPos>& r) {
  r.field("FireRain", &RainPos::FireRain);
  r.field("numberRain", &RainPos::numberRain);
}

void RainPos::Validate(eng::LoadContext& ctx) const {
  if (FireRain.empty()) ctx.Fail("FireRain must name the meteor template");
}

void RainPos::Start() {
  SpellMarker::Start();
  if (progress::Flag(progress::PerkKey(progress::Branch::Rain, 1))) numberRain += kExtraMeteors;
}

// The cool-down starts with the rain.
void RainPos::Cast() {
  Spell_manager::countTime = true;
  if (auto* button = eng::TheWorld().FindObjectOfType<Spell_manager>()) button->ChangeImage();
  StartCoroutine(Rain());
}

eng::Routine RainPos::Rain() {
  eng::Camera* camera = eng::TheWorld().mainCamera();
  // The int counter is compared with a float, so 3.7 gives three meteors and anything below 1
  // gives none.
  for (int i = 1; i <= numberRain; ++i) {
    eng::Vec3 spot = gameObject()->position();
    // With the marker at y 1 and an orthographicSize of 5 the meteor starts at y 6 and aims at y
    // 1. Without a camera it starts on the spot itself.
    float height = camera ? camera->orthographicSize : 0;
    if (eng::GameObject* m = eng::TheWorld().Instantiate(FireRain, {spot.x, spot.y + height, 0}))
      if (auto* fire = m->GetComponent<RainFire>()) fire->target = spot;
    // The wait follows the last meteor too: three leave at about 0, 0.3 and 0.6 s, Destroy is
    // called at 0.9 s and the marker goes at 1.1 s.
    co_await eng::Wait(kMeteorGap);
  }
  eng::Destroy(gameObject(), kLinger);
}

// ---------------------------------------------------------------- reinforcements

void Viking_Spawn::Reflect(eng::Reflector<Viking_Spawn>& r) {
  r.field("vikings", &Viking_Spawn::vikings);
  r.field("pos", &Viking_Spawn::pos);
}

void Viking_Spawn::Validate(eng::LoadContext& ctx) const {
  // Cast indexes entries 0 and 1 of both lists without a bounds check, so shorter lists have to be
  // refused here.
  if (vikings.size() < kFighters) ctx.Fail("vikings must hold two fighter templates");
  if (pos.size() < kFighters) ctx.Fail("pos must hold two drop points");
}

void Viking_Spawn::Cast() {
  if (auto* button = eng::TheWorld().FindObjectOfType<Set_Viking>()) button->ChangeImage();
  audio::SoundTower::Play(&audio::SoundTower::SoliderSpawn);
  audio::SoundTower::Play(&audio::SoundTower::Reinforce);
  for (int i = 0; i < kFighters; ++i) {
    // An unset drop point falls back to the marker's own position, so that fighter still lands.
    eng::Vec3 at = pos[i] ? pos[i]->position() : gameObject()->position();
    eng::TheWorld().Instantiate(vikings[i], at);
  }
  Set_Viking::countTime = true;
  eng::Destroy(gameObject(), kLinger);
}

}  // namespace spells
