#include "platform/audio_crowd.h"

namespace eng {

CrowdLimitedAudioSink::CrowdLimitedAudioSink(std::unique_ptr<AudioSink> inner, Clock now)
    : inner_(std::move(inner)), now_(std::move(now)) {}

void CrowdLimitedAudioSink::Play(uint64_t source, const std::string& clip, bool loop, bool muted, float volume) {
  inner_->Play(source, clip, loop, muted, volume);
}

void CrowdLimitedAudioSink::OneShot(uint64_t source, const std::string& clip, bool muted, float volume) {
  // A muted copy is silent: it must not take an audible one's place.
  if (muted) return inner_->OneShot(source, clip, muted, volume);
  const double t = now_();
  std::deque<double>& starts = starts_[clip];
  while (!starts.empty() && t - starts.front() >= kCrowdWindow) starts.pop_front();
  if (!starts.empty() && t - starts.back() < kSameMoment) return;
  if (int(starts.size()) >= kCopies) return;
  starts.push_back(t);
  inner_->OneShot(source, clip, muted, volume);
}

void CrowdLimitedAudioSink::Stop(uint64_t source) { inner_->Stop(source); }
void CrowdLimitedAudioSink::SetMute(uint64_t source, bool muted) { inner_->SetMute(source, muted); }
void CrowdLimitedAudioSink::SetPaused(bool paused) { inner_->SetPaused(paused); }

}  // namespace eng
