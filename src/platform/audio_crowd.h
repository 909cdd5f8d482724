// Keeps a crowd of one effect from piling up. Many archers loosing in the
// same frame ask for the same clip again and again; copies started together
// add up in phase and clip the mix, yet sound like one louder copy. So a
// copy of a clip is dropped when one started a moment before it, or when a
// few copies of it have started lately. Everything else passes unchanged.
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio.h"

namespace eng {

class CrowdLimitedAudioSink : public AudioSink {
 public:
  // Seconds on a clock that only goes forward; the ear's time, not the game's.
  using Clock = std::function<double()>;
  // A copy this soon after the last one of its clip is not heard apart.
  static constexpr double kSameMoment = 0.04;
  // At most this many copies of one clip start within kCrowdWindow.
  static constexpr int kCopies = 2;
  static constexpr double kCrowdWindow = 0.25;

  CrowdLimitedAudioSink(std::unique_ptr<AudioSink> inner, Clock now);

  void Play(uint64_t source, const std::string& clip, bool loop, bool muted, float volume) override;
  void OneShot(uint64_t source, const std::string& clip, bool muted, float volume) override;
  void Stop(uint64_t source) override;
  void SetMute(uint64_t source, bool muted) override;
  void SetPaused(bool paused) override;

 private:
  std::unique_ptr<AudioSink> inner_;
  Clock now_;
  std::unordered_map<std::string, std::deque<double>> starts_;  // per clip, oldest first
};

}  // namespace eng
