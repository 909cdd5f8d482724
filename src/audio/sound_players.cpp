/*
 * Plays music and effects, with one audio source behind each player. Awake claims the static
 * instance and Start finds or adds the source; play calls go through that source and do nothing
 * while it is missing. Named effects end in OneShot, some straight away and others after InTurn or
 * AtRandom has picked a clip from a list. The on/off flags are static, so they hold their value
 * with no player present, and the setters also mute the current instance.
 */
#include "audio/sound_players.h"

namespace audio {

namespace {

// The player's own source; one is added when the data gave it none.
eng::AudioSource* OwnSource(eng::GameObject* o, bool loopIfAdded) {
  // A source that came with the data is returned as it is, so loopIfAdded affects only one created
  // here.
  if (auto* s = o->GetComponent<eng::AudioSource>()) return s;
  auto* s = o->AddComponent<eng::AudioSource>();
  s->loop = loopIfAdded;
  return s;
}

void Mute(const eng::Ref<eng::AudioSource>& source, bool muted) {
  if (auto* s = source.get()) s->setMute(muted);
}

void OneShotOn(const eng::Ref<eng::AudioSource>& source, const eng::ClipRef& clip) {
  if (auto* s = source.get()) s->PlayOneShot(clip);
}

}  // namespace

// ---------------------------------------------------------------- Music

void Music::Reflect(eng::Reflector<Music>& r) {
  // The strings are the names the reflector knows, so a member can be renamed in C++ as long as
  // its string stays the same.
  r.field("music_menu", &Music::music_menu);
  r.field("music_gameplay", &Music::music_gameplay);
  r.method("PlayonMenu", &Music::PlayonMenu);
  r.method("PlayonGamePlay", &Music::PlayonGamePlay);
}

void Music::Awake() {
  // The first object to wake keeps the role; a later one leaves the reference alone.
  if (!_instance) _instance = this;
}

// Mute is left alone here: the switches own it once the game runs.
void Music::Start() {
  // This must come before PlayonMenu, which does nothing without a source.
  _audio = OwnSource(gameObject(), true);
  eng::TheWorld().DontDestroyOnLoad(gameObject());
  PlayonMenu();
}

void Music::PlayonMenu() {
  if (auto* s = _audio.get()) {
    // The clip is replaced before Play so that the call starts the new track and not the previous
    // one.
    s->clip = music_menu;
    s->Play();
  }
}

void Music::PlayonGamePlay() {
  if (auto* s = _audio.get()) {
    s->clip = music_gameplay;
    s->Play();
  }
}

// Acts on the registered instance's source, whichever object it is called on. Mute takes the
// opposite sense, so on = false passes muted = true.
void Music::SetMusic(bool on) {
  state = on;
  if (auto* i = _instance.get()) Mute(i->_audio, !on);
}

// ---------------------------------------------------------------- SoundTower

void SoundTower::Reflect(eng::Reflector<SoundTower>& r) {
  r.field("Mage", &SoundTower::Mage);
  r.field("ball", &SoundTower::ball);
  r.field("Laze", &SoundTower::Laze);
  r.field("Cannon", &SoundTower::Cannon);
  r.field("shoot", &SoundTower::shoot);
  r.field("bum", &SoundTower::bum);
  r.field("lighting", &SoundTower::lighting);
  r.field("Archer", &SoundTower::Archer);
  r.field("Arrow", &SoundTower::Arrow);
  r.field("Barrack", &SoundTower::Barrack);
  r.field("attack", &SoundTower::attack);
  r.field("opengate", &SoundTower::opengate);
  r.field("soliders", &SoundTower::soliders);
  r.field("sell", &SoundTower::sell);
  r.field("upgrade", &SoundTower::upgrade);
  r.field("click", &SoundTower::click);
  r.field("build", &SoundTower::build);
  r.field("meteor", &SoundTower::meteor);
  r.field("meteorHit", &SoundTower::meteorHit);
  r.field("horn", &SoundTower::horn);
  r.method("MageTower", &SoundTower::MageTower);
  r.method("ArcherTower", &SoundTower::ArcherTower);
  r.method("BarrackTower", &SoundTower::BarrackTower);
  r.method("CannonTower", &SoundTower::CannonTower);
  r.method("SoliderSpawn", &SoundTower::SoliderSpawn);
  r.method("KnightFight", &SoundTower::KnightFight);
  r.method("ShootArrow", &SoundTower::ShootArrow);
  r.method("Cannon_Fire", &SoundTower::Cannon_Fire);
  r.method("CannonExplosion", &SoundTower::CannonExplosion);
  r.method("Light", &SoundTower::Light);
  r.method("OpenGate", &SoundTower::OpenGate);
  r.method("Sell", &SoundTower::Sell);
  r.method("Upgrade", &SoundTower::Upgrade);
  r.method("MageBall", &SoundTower::MageBall);
  r.method("MageLaze", &SoundTower::MageLaze);
  r.method("Build", &SoundTower::Build);
  r.method("Click", &SoundTower::Click);
  r.method("MeteorFall", &SoundTower::MeteorFall);
  r.method("MeteorImpact", &SoundTower::MeteorImpact);
  r.method("Reinforce", &SoundTower::Reinforce);
}

void SoundTower::Awake() {
  if (!_instance) _instance = this;
}

void SoundTower::Start() {
  eng::TheWorld().DontDestroyOnLoad(gameObject());
  _audio = OwnSource(gameObject(), false);
  // Picks up a flag that was switched off before this player existed. When the flag is on, the
  // source's own mute setting is left untouched.
  if (!state) Mute(_audio, true);
}

// Covers all seven clip lists, because InTurn and AtRandom stay silent on an empty one. The list's
// name leads the message so the gap can be found in the data. Single clips are not checked.
void SoundTower::Validate(eng::LoadContext& ctx) const {
  const std::pair<const char*, const std::vector<eng::ClipRef>*> lists[] = {
      {"Mage", &Mage},     {"Cannon", &Cannon}, {"Archer", &Archer},     {"Arrow", &Arrow},
      {"Barrack", &Barrack}, {"attack", &attack}, {"soliders", &soliders},
  };
  for (auto& [name, clips] : lists)
    if (clips->empty()) ctx.Fail(std::string(name) + ": needs at least one clip");
}

void SoundTower::OneShot(const eng::ClipRef& clip) { OneShotOn(_audio, clip); }

// Plays the clip at index, then moves index on for the next call. With three clips the calls play
// 0, 1, 2 and then 0 again, since stepping from 2 gives 3 and wraps.
void SoundTower::InTurn(const std::vector<eng::ClipRef>& clips, int& index) {
  if (clips.empty()) return;
  // The index lives outside this method, so it is brought back into range before use in case it
  // does not fit the list.
  if (index < 0 || index >= static_cast<int>(clips.size())) index = 0;
  OneShot(clips[index]);
  if (++index >= static_cast<int>(clips.size())) index = 0;
}

void SoundTower::AtRandom(const std::vector<eng::ClipRef>& clips) {
  if (clips.empty()) return;
  // Indexing relies on Range leaving out its upper bound: for four clips the draw has to be 0 to
  // 3. The same clip may come up twice running.
  OneShot(clips[eng::Random::Range(0, static_cast<int>(clips.size()))]);
}

// Each of these five lists has its own counter, so a MageTower call does not move the Archer
// list's turn.
void SoundTower::MageTower() { InTurn(Mage, m); }
void SoundTower::ArcherTower() { InTurn(Archer, a); }
void SoundTower::BarrackTower() { InTurn(Barrack, b); }
void SoundTower::CannonTower() { InTurn(Cannon, c); }
void SoundTower::SoliderSpawn() { InTurn(soliders, s); }
// The two random lists keep no position between calls.
void SoundTower::KnightFight() { AtRandom(attack); }
void SoundTower::ShootArrow() { AtRandom(Arrow); }
void SoundTower::Cannon_Fire() { OneShot(shoot); }
void SoundTower::CannonExplosion() { OneShot(bum); }
void SoundTower::Light() { OneShot(lighting); }
void SoundTower::OpenGate() { OneShot(opengate); }
void SoundTower::Sell() { OneShot(sell); }
void SoundTower::Upgrade() { OneShot(upgrade); }
void SoundTower::MageBall() { OneShot(ball); }
void SoundTower::MageLaze() { OneShot(Laze); }
void SoundTower::MeteorFall() { OneShot(meteor); }
void SoundTower::MeteorImpact() { OneShot(meteorHit); }
void SoundTower::Reinforce() { OneShot(horn); }
void SoundTower::Build() { OneShot(build); }
void SoundTower::Click() { OneShot(click); }

// The flag is stored even when no instance is there to mute; Start reads it later.
void SoundTower::SetSound(bool on) {
  state = on;
  if (auto* i = _instance.get()) Mute(i->_audio, !on);
}

// ---------------------------------------------------------------- Sound_Enemy

void Sound_Enemy::Reflect(eng::Reflector<Sound_Enemy>& r) {
  r.field("EnemyDie", &Sound_Enemy::EnemyDie);
  r.field("EnemyHurt", &Sound_Enemy::EnemyHurt);
  r.field("chimkeu", &Sound_Enemy::chimkeu);
  r.field("SpawnMinion", &Sound_Enemy::SpawnMinion);
  r.field("shoot", &Sound_Enemy::shoot);
  r.field("strike", &Sound_Enemy::strike);
  r.method("Hurt", &Sound_Enemy::Hurt);
  r.method("Die", &Sound_Enemy::Die);
  r.method("SpawnSound", &Sound_Enemy::SpawnSound);
  r.method("Twitter", &Sound_Enemy::Twitter);
  r.method("Shoot", &Sound_Enemy::Shoot);
  r.method("Strike", &Sound_Enemy::Strike);
}

void Sound_Enemy::Awake() {
  if (!_instance) _instance = this;
}

void Sound_Enemy::Start() {
  _audio = OwnSource(gameObject(), false);
  // The source has to be assigned first, as Mute skips an empty reference.
  if (!state) Mute(_audio, true);
  eng::TheWorld().DontDestroyOnLoad(gameObject());
}

void Sound_Enemy::OneShot(const eng::ClipRef& clip) { OneShotOn(_audio, clip); }

void Sound_Enemy::Hurt() { OneShot(EnemyHurt); }
void Sound_Enemy::Die() { OneShot(EnemyDie); }
void Sound_Enemy::SpawnSound() { OneShot(SpawnMinion); }
void Sound_Enemy::Twitter() { OneShot(chimkeu); }
void Sound_Enemy::Shoot() { OneShot(shoot); }
void Sound_Enemy::Strike() { OneShot(strike); }

// Writes this class's own flag only; SoundTower keeps a separate one, so both must be set to
// switch all effects.
void Sound_Enemy::SetSound(bool on) {
  state = on;
  if (auto* i = _instance.get()) Mute(i->_audio, !on);
}

// ---------------------------------------------------------------- EnemyVoice

void EnemyVoice::Reflect(eng::Reflector<EnemyVoice>& r) {
  // Registers methods and no fields: the component holds no clips and forwards to the Sound_Enemy
  // instance, staying silent when there is none.
  r.method("SpawnSound", &EnemyVoice::SpawnSound);
  r.method("Twitter", &EnemyVoice::Twitter);
}

}  // namespace audio
