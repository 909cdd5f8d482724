/*
 * Runs allied fighters that pick an enemy, walk up to it and strike, and the tower component that
 * keeps one of them out. A repeating search pass sets `target`; the frame update then fights it or
 * idles, and a blow begun here does its damage later, when GiveDame is called while that blow is
 * still under way. The summoner works from outside: it creates the fighter as its child, copies
 * the flag position to it and walks it there while it has no target. In return the fighter reads
 * its level from the summoner.
 */
#include "units/golem.h"

#include <algorithm>
#include <cmath>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "battle/progress.h"

namespace units {

namespace {
constexpr float kSearchInterval = 0.2f;
constexpr float kUpgradeInterval = 0.5f;
constexpr float kLifetime = 15;  // a timed fighter's
constexpr float kSortFactor = 15;
constexpr float kLeash = 1;
constexpr float kStandOff = 0.2f;
constexpr float kReachX = 0.25f, kReachY = 0.15f;
constexpr float kSelfHeal = 50;
constexpr float kDeathLinger = 1;
constexpr int kIdle = 0, kWalk = 1, kBlow = 2, kDeath = 3, kSecondBlow = 4, kDodge = 5, kHeal = 6;
constexpr float kLateInterval = 0.5f;
const char* const kGolemName = "Knight1";

bool SoldierPerk(int node) { return progress::Flag(progress::PerkKey(progress::Branch::Solider, node)); }

// Level values of a mage golem: health and damage by the summoner's level.
struct GolemLevel {
  int level;
  float maxHeal;
  int dame;
};
// A level that is not listed, such as the default 1, leaves the template's health and damage as
// they are.
constexpr GolemLevel kLevels[] = {{2, 350, 15}, {3, 400, 20}};
}  // namespace

void Golem::Reflect(eng::Reflector<Golem>& r) {
  ReflectFighter(r);
  r.field("coldown", &Golem::coldown);
  r.field("isGolem", &Golem::isGolem);
  r.field("isKnight", &Golem::isKnight);
  r.field("isHero", &Golem::isHero);
  r.method("UpdateTarget", &Golem::UpdateTarget);
  r.method("CheckUpgrade", &Golem::CheckUpgrade);
  // BeginBlow and DodgeOrWound invoke this method by its string, so the registered name has to
  // match theirs.
  r.method("setISAttackingfalse", &Golem::setISAttackingfalse);
  r.method("Die", &Golem::Die);
}

void Golem::Validate(eng::LoadContext& ctx) const {
  battle::RequireMaxHeal(maxHeal, ctx);
  if (isGolem && isKnight) ctx.Fail("isGolem and isKnight: a fighter has one mode");
}

// ---------------------------------------------------------------- set-up

void Golem::Start() {
  FindParts();
  audio::SoundTower::Play(&audio::SoundTower::SoliderSpawn);
  currentHeal = maxHeal;
  if (isGolem) {
    eng::GameObject* parent = gameObject()->parent();
    _mage = parent ? parent->GetComponent<Mage_Golem>() : nullptr;
    InvokeRepeating("CheckUpgrade", 0, kUpgradeInterval);
  } else if (!isKnight) {
    UpgradeProperty_Soldier();
    Invoke("Die", kLifetime);
  }
  pos_origin = gameObject()->position();
  InvokeRepeating("UpdateTarget", 0, kSearchInterval);
}

// Health stays what it was: the bar shows it against the raised maximum.
void Golem::CheckUpgrade() {
  auto* mage = _mage.get();
  if (!mage) return;
  // The values are assigned, not added, so repeating this every half second does not raise them
  // further.
  for (auto& l : kLevels)
    if (mage->levelgolem == l.level) {
      maxHeal = l.maxHeal;
      dame = l.dame;
    }
}

// The health perks compound.
void Golem::UpgradeProperty_Soldier() {
  struct Perk {
    float heal;
    int dame, armor;
  } const perks[] = {{0.1f, 1, 0}, {0.2f, 0, 1}, {0.3f, 0, 2}, {0.4f, 0, 3}, {0.4f, 3, 3}};
  for (int node = 1; node <= 5; ++node) {
    if (!SoldierPerk(node)) continue;
    const Perk& p = perks[node - 1];
    // Works on the maximum as already raised: from 100, nodes 1 and 2 give 110 and then 132, not
    // 130.
    maxHeal += maxHeal * p.heal;
    currentHeal = maxHeal;
    dame += p.dame;
    armor += p.armor;
  }
}

// ---------------------------------------------------------------- search

// Searches while it walks and while it dies; only the battle's end stops it.
void Golem::UpdateTarget() {
  if (battle::Manager::isFinishing) return;
  if (!target) MustReturn = false;
  Search();
}

// ---------------------------------------------------------------- every frame

void Golem::Update() {
  if (battle::Manager::isFinishing) {
    if (_anim) _anim->setEnabled(false);
    return;
  }
  eng::GameObject* self = gameObject();
  if (_sprite) _sprite->sortingOrder = battle::EnemyController::SortingOrderFor(self->position().y, kSortFactor);
  if (isDead) return;
  if (target)
    Fight();
  else
    Idle();
}

// A golem is walked to its post by its summoner; a timed fighter stands.
void Golem::Idle() {
  // A blow ends with the loss of its target: a late GiveDame finds isAttacking false and does
  // nothing. The end call may still be pending; the next BeginBlow cancels it so that it can't cut
  // the new blow short.
  isAttacking = false;
  allowMove = false;
  // Away from the post no picture is set here, so a golem keeps the walk picture that
  // Mage_Golem::Update gives it.
  if (OnSpot()) {
    SetChange(kIdle);
    allowMove = true;
  }
  if (!isKnight) return;
  eng::Vec3 pos = gameObject()->position();
  if (!eng::SamePosition(pos, pos_origin)) {
    StepToward(pos_origin, moveSpeed);  // slides home: no walk, no turn
    return;
  }
  RegendHeal();
}

void Golem::Fight() {
  allowMove = true;
  eng::GameObject* self = gameObject();
  eng::Vec3 pos = self->position(), enemy = target->position();
  // Letting go leaves the enemy's _KnightToFight alone, so a later search pass can take the same
  // enemy back while it is within `radius`.
  if ((pos.xy() - enemy.xy()).length() > kLeash) {
    target = nullptr;
    return;
  }
  CheckFlipWith(target.get());
  // This distance counts z as well: an enemy close in the plane but apart in depth stays the
  // target without being approached.
  if ((pos - enemy).magnitude() > kLeash) return;
  float facing = self->localScale().x;
  if (facing != 1 && facing != -1) return;
  // The stand point is level with the enemy and 0.2 to one side: for an enemy at x = 5 it is 4.8
  // with facing 1 and 5.2 with facing -1.
  eng::Vec3 stand{enemy.x - kStandOff * facing, enemy.y, 0};
  if (!eng::SamePosition(pos, stand)) {
    eng::Vec3 next = StepToward(stand, moveSpeed);
    // A blow under way keeps its picture, so its GiveDame still fires.
    if (!isAttacking) SetChange(kWalk);
    // The reach of 0.25 is wider than the stand-off of 0.2, so a blow can start up to 0.05 short
    // of the stand point.
    if (std::fabs(next.x - enemy.x) > kReachX || std::fabs(next.y - enemy.y) > kReachY) return;
  }
  AttackEnemy();
}

void Golem::AttackEnemy() {
  if (isAttacking) return;
  audio::SoundTower::Play(&audio::SoundTower::KnightFight);
  // Comes before the picture is chosen, so a self-heal takes up the same `coldown` as a blow.
  BeginBlow(coldown);
  if (_target && !_target->StartAttack) _target->StartAttack = true;
  if (isKnight) {
    SetChange(eng::Random::Range(0, 2) == 1 ? kSecondBlow : kBlow);
    return;
  }
  if (isHero && eng::Random::Range(0, 10) == 2 && currentHeal < maxHeal) {
    SetChange(kHeal);
    currentHeal = std::min(currentHeal + kSelfHeal, maxHeal);
    eng::Vec3 own = gameObject()->localScale();
    if (slider) slider->setLocalScale({currentHeal / maxHeal, own.y, own.z});
    return;
  }
  SetChange(kBlow);
}

void Golem::setISAttackingfalse() {
  isAttacking = false;
  SetChange(kIdle);
}

// ---------------------------------------------------------------- damage

void Golem::TakeDame(int _dame) {
  // Health already at 0 or below skips the dodge roll and goes straight to Die.
  if (currentHeal > 0 && DodgeOrWound(_dame, isHero, kDodge)) return;
  Die();
}

// The summoner notices the golem is gone; no replacement is asked for.
void Golem::Die() {
  SetChange(kDeath);
  isDead = true;
  eng::Destroy(gameObject(), kDeathLinger);
}

// ================================================================ summoner

void Mage_Golem::Reflect(eng::Reflector<Mage_Golem>& r) {
  r.field("Golem_Pref", &Mage_Golem::Golem_Pref);
  r.field("levelgolem", &Mage_Golem::levelgolem);
  r.field("timeRespawn", &Mage_Golem::timeRespawn);
  r.field("TimeToMove", &Mage_Golem::TimeToMove);
  r.method("UpdateLate", &Mage_Golem::UpdateLate);
  r.method("SpawnFirstTime", &Mage_Golem::SpawnFirstTime);
}

void Mage_Golem::Validate(eng::LoadContext& ctx) const {
  if (Golem_Pref.empty()) ctx.Fail("Golem_Pref must name the golem template");
  // Update divides the frame time by this value.
  if (TimeToMove <= 0) ctx.Fail("TimeToMove must be above 0 (seconds per unit)");
  if (!gameObject()->FindChild("Flag")) ctx.Fail("the tower needs a child 'Flag'");
}

// Early, so the zone finds the rally point in its own set-up.
void Mage_Golem::Awake() { Flag = gameObject()->FindChild("Flag"); }

void Mage_Golem::Start() {
  InvokeRepeating("UpdateLate", 0, kLateInterval);
  SpawnFirstTime();
}

void Mage_Golem::SpawnFirstTime() {
  if (Golem1 || gameObject()->FindChild(kGolemName)) return;
  eng::Vec3 at = Flag ? Flag->position() : gameObject()->position();
  eng::GameObject* o = eng::TheWorld().Instantiate(Golem_Pref, at);
  if (!o) return;
  o->name = kGolemName;
  // Golem::Start looks for its summoner on the parent, so this link has to exist before that runs.
  o->SetParent(gameObject());
  Golem1 = o;
  _golem = o->GetComponent<Golem>();
}

void Mage_Golem::UpdateLate() {
  Golem* g = _golem.get();
  if (!g) {
    // Runs on each pass while the golem is gone, so calls pile up: about twenty for a 10 s
    // respawn. The first to fire creates the golem, and the others return at the guard in
    // SpawnFirstTime while it stands.
    Invoke("SpawnFirstTime", static_cast<float>(timeRespawn));
    return;
  }
  if (Flag) g->positionFlag = Flag->position();
}

// Runs while the battle ends too. A dying golem is left where it fell.
void Mage_Golem::Update() {
  Golem* g = _golem.get();
  if (!g || !Flag || g->dead() || !g->gameObject()->activeInHierarchy() || g->target) return;
  eng::GameObject* o = g->gameObject();
  eng::Vec3 pos = o->position(), spot = Flag->position();
  if (eng::SamePosition(pos, spot)) return;
  eng::Vec3 gap = spot - pos;
  // With TimeToMove 2 and a frame of 0.1 s the step is 0.05 units; a last gap no longer than that
  // is closed exactly, without overshooting.
  float step = eng::DeltaTime() / TimeToMove, dist = gap.magnitude();
  o->setPosition(dist <= step ? spot : pos + gap * (step / dist));
  if (g->_anim) g->_anim->SetInteger("Change", kWalk);
  g->CheckFlipWith(Flag.get());
}

}  // namespace units
