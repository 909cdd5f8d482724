/*
 * Flies a meteor in a straight line to a landing point near `target`, then replaces it with an
 * explosion carrying its damage and, if one is set, a scorch mark. Start must choose `offset`
 * first, since Update steers by it and takes reaching it as the impact.
 */
#include "spells/meteor.h"

#include "audio/sound_players.h"
#include "battle/progress.h"
#include "projectiles/explosion.h"

namespace spells {

namespace {
constexpr float kPointingDown = -90;
constexpr float kScatter = 0.2f;

bool RainPerk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Rain, node)); }
}  // namespace

void RainFire::Reflect(eng::Reflector<RainFire>& r) {
  r.field("Effect", &RainFire::Effect);
  r.field("dame", &RainFire::dame);
  r.field("speed", &RainFire::speed);
  r.field("scorch", &RainFire::scorch);
  r.field("scorchTime", &RainFire::scorchTime);
}

void RainFire::Validate(eng::LoadContext& ctx) const {
  if (Effect.empty()) ctx.Fail("Effect must name the explosion template");
  if (speed <= 0) ctx.Fail("speed must be above 0, or the meteor never lands");
}

void RainFire::Start() {
  gameObject()->setLocalRotation(kPointingDown);
  offset = {target.x + eng::Random::Range(-kScatter, kScatter), target.y + eng::Random::Range(-kScatter, kScatter), 0};
  // The two perks add up, giving 15 extra damage together.
  if (RainPerk(2)) dame += 5;
  if (RainPerk(5)) dame += 10;
  audio::SoundTower::Play(&audio::SoundTower::MeteorFall);
}

void RainFire::Update() {
  eng::GameObject* self = gameObject();
  eng::Vec3 pos = self->position();
  if (!eng::SamePosition(pos, offset)) {
    eng::Vec3 gap = offset - pos;
    float step = eng::DeltaTime() * speed, dist = gap.magnitude();
    // Stops on the point instead of overshooting: with a step of 0.5 and 0.3 left, the meteor
    // lands on `offset`, and the next Update sets off the blast.
    self->setPosition(dist <= step ? offset : pos + gap * (step / dist));
    return;
  }
  eng::World& w = eng::TheWorld();
  if (eng::GameObject* blast = w.Instantiate(Effect, pos))
    if (auto* e = blast->GetComponent<projectiles::Explosion>()) e->dame = dame;
  if (!scorch.empty())
    if (eng::GameObject* mark = w.Instantiate(scorch, pos)) eng::Destroy(mark, scorchTime);
  audio::SoundTower::Play(&audio::SoundTower::MeteorImpact);
  eng::Destroy(self);
}

}  // namespace spells
