#include "audio/sound_switches.h"

#include "audio/sound_players.h"
#include "battle/progress.h"

namespace audio {

namespace {
// The flags change even with no player in the scene, so a switch never
// sticks; the players read them when they start.
void SetEffects(bool on) {
  SoundTower::state = Sound_Enemy::state = on;
  if (auto* t = SoundTower::_instance.get()) t->SetSound(on);
  if (auto* e = Sound_Enemy::_instance.get()) e->SetSound(on);
}
void SetMusicFlag(bool on) {
  Music::state = on;
  if (auto* m = Music::_instance.get()) m->SetMusic(on);
}
}  // namespace

// ---- pair design

void MusicManager::Start() {
  if (On)
    CheckOn();
  else
    CheckOff();
}

void MusicManager::Show(const eng::SpriteRef& s) {
  if (auto* img = gameObject()->GetComponent<eng::Image>()) img->sprite = s;
}

void MusicManager::CheckOn() { Show(Flag() ? yellow : gray); }
void MusicManager::CheckOff() { Show(Flag() ? gray : yellow); }

bool MusicManager::Flag() const { return Music::state; }
void MusicManager::Switch(bool on) { SetMusicFlag(on); }

void MusicManager::SetSoundOn() {
  Show(yellow);
  Switch(true);
  RefreshAll(true);
}

void MusicManager::SetSoundOff() {
  Show(yellow);
  Switch(false);
  RefreshAll(false);
}

// Every other switch of the same class in the scene counts as the opposite
// button of the pair, whatever its own On flag.
void MusicManager::RefreshAll(bool pressedOn) {
  for (MusicManager* s : eng::TheWorld().FindObjectsOfType<MusicManager>()) {
    if (&s->type() != &type()) continue;
    if ((s == this) == pressedOn)
      s->CheckOn();
    else
      s->CheckOff();
  }
}

bool SoundManager::Flag() const { return SoundTower::state; }
void SoundManager::Switch(bool on) { SetEffects(on); }

// ---- single design

void MusicManager2::Start() { Show(Flag()); }

void MusicManager2::Show(bool isOn) {
  if (auto* img = gameObject()->GetComponent<eng::Image>()) img->sprite = isOn ? on : off;
}

bool MusicManager2::Flag() const { return Music::state; }

void MusicManager2::Change() {
  SetMusicFlag(!Music::state);
  Show(Music::state);
}

bool SoundManager2::Flag() const { return SoundTower::state; }

void SoundManager2::Change() {
  SoundTower::Play(&SoundTower::Click);
  bool now = !SoundTower::state;
  SetEffects(now);
  Show(now);
}

bool Rung::Flag() const { return progress::Get(progress::RungKey()) == 1; }

void Rung::Change() {
  SoundTower::Play(&SoundTower::Click);
  int v = progress::Get(progress::RungKey());
  if (v == 1) {
    progress::Set(progress::RungKey(), 0);
    Show(false);
  } else if (v == 0) {
    progress::Set(progress::RungKey(), 1);
    Show(true);
  }
}

}  // namespace audio
