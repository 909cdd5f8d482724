// Keeps a crowd of one effect from piling up. Many archers loosing in the
// same frame ask for the same clip again and again; copies started together
// add up in phase and clip the mix, yet sound like one louder copy. So a
// copy of a clip is dropped when one started a moment before it, or when a
// few copies of it have started lately. Everything else passes unchanged.
// How soon and how many is a sound designer's call, in assets/mixing.json:
//
//   { "sameMoment": 0.04, "copies": 2, "window": 0.25 }   (seconds)
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio.h"

namespace eng {

struct CrowdRules {
  double sameMoment = 0.04;  // a copy this soon after the last of its clip is not heard apart
  int copies = 2;            // at most this many copies of one clip start within `window`
  double window = 0.25;
};

// No file: the rules above. A broken file throws LoadError naming the file
// and the field.
CrowdRules ReadCrowdRules(const std::string& assetsRoot);

class CrowdLimitedAudioSink : public AudioSink {
 public:
  // Seconds on a clock that only goes forward; the ear's time, not the game's.
  using Clock = std::function<double()>;

  CrowdLimitedAudioSink(std::unique_ptr<AudioSink> inner, Clock now, CrowdRules rules = {});

  void Play(uint64_t source, const std::string& clip, bool loop, bool muted, float volume) override;
  void OneShot(uint64_t source, const std::string& clip, bool muted, float volume) override;
  void Stop(uint64_t source) override;
  void SetMute(uint64_t source, bool muted) override;
  void SetPaused(bool paused) override;

 private:
  std::unique_ptr<AudioSink> inner_;
  Clock now_;
  CrowdRules rules_;
  std::unordered_map<std::string, std::deque<double>> starts_;  // per clip, oldest first
};

}  // namespace eng
