// The three sound players: background music, tower/unit/interface effects
// and enemy effects. Each lives on its own object with one audio source,
// survives scene loads and is reached through its static instance. Callers
// use the effect on the instance, e.g. SoundTower::Play(&SoundTower::Click).
#pragma once
#include <vector>

#include "platform/engine.h"

namespace audio {

class Music : public eng::Behaviour {
  ENG_COMPONENT(Music)
  // music_menu, music_gameplay: looping tracks
  static void Reflect(eng::Reflector<Music>& r);
  static inline eng::Ref<Music> _instance;
  static inline bool state = true;
  eng::Ref<eng::AudioSource> _audio;
  eng::ClipRef music_menu;
  eng::ClipRef music_gameplay;

  void Awake() override;
  void Start() override;
  void PlayonMenu();
  void PlayonGamePlay();
  void SetMusic(bool on);
};

class SoundTower : public eng::Behaviour {
  ENG_COMPONENT(SoundTower)
  static void Reflect(eng::Reflector<SoundTower>& r);
  static inline eng::Ref<SoundTower> _instance;
  static inline bool state = true;
  std::vector<eng::ClipRef> Mage;
  eng::ClipRef ball;
  eng::ClipRef Laze;
  std::vector<eng::ClipRef> Cannon;
  eng::ClipRef shoot;
  eng::ClipRef bum;
  eng::ClipRef lighting;
  std::vector<eng::ClipRef> Archer;
  std::vector<eng::ClipRef> Arrow;
  std::vector<eng::ClipRef> Barrack;
  std::vector<eng::ClipRef> attack;
  eng::ClipRef opengate;
  std::vector<eng::ClipRef> soliders;
  eng::ClipRef sell;
  eng::ClipRef upgrade;
  eng::ClipRef click;
  eng::ClipRef build;
  eng::ClipRef meteor;     // a meteor falls
  eng::ClipRef meteorHit;  // and strikes the ground
  eng::ClipRef horn;       // reinforcements are called in
  int a = 0, b = 0, c = 0, m = 0, s = 0;
  eng::Ref<eng::AudioSource> _audio;

  void Awake() override;
  void Start() override;
  void Validate(eng::LoadContext& ctx) const override;

  void MageTower();
  void ArcherTower();
  void BarrackTower();
  void CannonTower();
  void SoliderSpawn();
  void KnightFight();
  void ShootArrow();
  void Cannon_Fire();
  void CannonExplosion();
  void Light();
  void OpenGate();
  void Sell();
  void Upgrade();
  void MageBall();
  void MageLaze();
  void Build();
  void Click();
  void MeteorFall();
  void MeteorImpact();
  void Reinforce();
  void SetSound(bool on);

  // Runs an effect on the instance, if there is one.
  static void Play(void (SoundTower::*effect)()) {
    if (auto* p = _instance.get()) (p->*effect)();
  }

 private:
  void OneShot(const eng::ClipRef& clip);
  void InTurn(const std::vector<eng::ClipRef>& clips, int& index);
  void AtRandom(const std::vector<eng::ClipRef>& clips);
};

class Sound_Enemy : public eng::Behaviour {
  ENG_COMPONENT(Sound_Enemy)
  static void Reflect(eng::Reflector<Sound_Enemy>& r);
  static inline eng::Ref<Sound_Enemy> _instance;
  static inline bool state = true;
  eng::ClipRef EnemyDie;
  eng::ClipRef EnemyHurt;
  eng::ClipRef chimkeu;
  eng::ClipRef SpawnMinion;
  eng::ClipRef shoot;
  eng::ClipRef strike;
  eng::Ref<eng::AudioSource> _audio;

  void Awake() override;
  void Start() override;
  void Hurt();
  void Die();
  void SpawnSound();
  void Twitter();
  void Shoot();
  void Strike();
  void SetSound(bool on);

  static void Play(void (Sound_Enemy::*effect)()) {
    if (auto* p = _instance.get()) (p->*effect)();
  }

 private:
  void OneShot(const eng::ClipRef& clip);
};

// On an enemy template: lets the enemy's animation events (which call only
// the animated object's own components) play the enemy sound player's
// calls, e.g. a flyer's cry as it comes in.
class EnemyVoice : public eng::Behaviour {
  ENG_COMPONENT(EnemyVoice)
  static void Reflect(eng::Reflector<EnemyVoice>& r);
  void SpawnSound() { Sound_Enemy::Play(&Sound_Enemy::SpawnSound); }
  void Twitter() { Sound_Enemy::Play(&Sound_Enemy::Twitter); }
};

}  // namespace audio
