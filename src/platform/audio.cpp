/*
 * Turns a component's play, stop and mute requests into calls on the world's audio sink, and keeps
 * flags so that repeated stops and unchanged mutes are not sent.
 */
#include "platform/audio.h"

#include "platform/world.h"

namespace eng {

uint64_t AudioSource::id() const {
  ObjectKey k = gameObject()->key();
  // Index 3 with gen 2 gives 0x300000002.
  return (static_cast<uint64_t>(k.index) << 32) | k.gen;
}

void AudioSource::Play() {
  if (clip.empty()) return;
  playing_ = true;
  gameObject()->world().audio().Play(id(), clip.name, loop, mute_, volume);
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  gameObject()->world().audio().Stop(id());
}

void AudioSource::PlayOneShot(const ClipRef& c) {
  if (c.empty()) return;
  gameObject()->world().audio().OneShot(id(), c.name, mute_, volume);
}

void AudioSource::setMute(bool m) {
  if (m == mute_) return;
  mute_ = m;
  gameObject()->world().audio().SetMute(id(), m);
}

void AudioSource::OnLiveChanged(bool live) {
  if (live && playOnAwake && !autoPlayed_) {
    // Never reset, so going live again does not start the clip a second time.
    autoPlayed_ = true;
    Play();
  } else if (!live) {
    Stop();
  }
}

void AudioSource::OnDetaching() { Stop(); }

}  // namespace eng
