// Audio model: one source per player object, a current clip with play and
// loop, one-shot clips over what is playing, mute. The sink is the backend:
// SDL2_mixer, a recorder for tests, or silence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/reflect.h"

namespace eng {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Play(uint64_t source, const std::string& clip, bool loop, bool muted, float volume) = 0;
  virtual void OneShot(uint64_t source, const std::string& clip, bool muted, float volume) = 0;
  virtual void Stop(uint64_t source) = 0;
  virtual void SetMute(uint64_t source, bool muted) = 0;
  // Holds every sound where it is (the app went to the background), or
  // lets it go on.
  virtual void SetPaused(bool paused) = 0;
};

// Plays nothing.
class SilentAudioSink : public AudioSink {
 public:
  void Play(uint64_t, const std::string&, bool, bool, float) override {}
  void OneShot(uint64_t, const std::string&, bool, float) override {}
  void Stop(uint64_t) override {}
  void SetMute(uint64_t, bool) override {}
  void SetPaused(bool) override {}
};

// Keeps what was asked, for tests.
class RecordingAudioSink : public AudioSink {
 public:
  struct Event {
    enum Kind { Play, OneShot, Stop, Mute, Pause } kind;
    uint64_t source;
    std::string clip;
    bool muted;
    bool loop;
  };
  std::vector<Event> events;
  void Play(uint64_t s, const std::string& c, bool loop, bool muted, float) override {
    events.push_back({Event::Play, s, c, muted, loop});
  }
  void OneShot(uint64_t s, const std::string& c, bool muted, float) override {
    events.push_back({Event::OneShot, s, c, muted, false});
  }
  void Stop(uint64_t s) override { events.push_back({Event::Stop, s, "", false, false}); }
  void SetMute(uint64_t s, bool m) override { events.push_back({Event::Mute, s, "", m, false}); }
  // `muted` carries paused.
  void SetPaused(bool p) override { events.push_back({Event::Pause, 0, "", p, false}); }
};

class AudioSource : public Component {
  ENG_COMPONENT(AudioSource)
  static void Reflect(Reflector<AudioSource>& r) {
    r.field("clip", &AudioSource::clip);
    r.field("loop", &AudioSource::loop);
    r.field("volume", &AudioSource::volume);
    r.field("playOnAwake", &AudioSource::playOnAwake);
  }
  ClipRef clip;
  bool loop = false;
  float volume = 1;
  bool playOnAwake = false;

  void Play();
  void Stop();
  void PlayOneShot(const ClipRef& c);
  bool mute() const { return mute_; }
  void setMute(bool m);
  bool isPlaying() const { return playing_; }

 protected:
  void OnLiveChanged(bool live) override;
  void OnDetaching() override;

 private:
  uint64_t id() const;
  bool mute_ = false;
  bool playing_ = false;
  bool autoPlayed_ = false;
};

}  // namespace eng
