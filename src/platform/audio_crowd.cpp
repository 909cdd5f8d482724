/*
 * Reads the limits on repeated effects and applies them as a filter in front of another sink. Only
 * audible one-shots are judged, against the recent start times kept for their clip. Other calls go
 * straight to the inner sink.
 */
#include "platform/audio_crowd.h"

#include <sstream>

#include "platform/reflect.h"
#include "platform/settings_file.h"

namespace eng {

namespace {
constexpr const char* kShown = "assets/mixing.json";

// The number in `field`, which must lie in [lo, hi]; the default when absent.
double Read(const nlohmann::json& j, const char* field, double lo, double hi, double fallback) {
  if (!j.contains(field)) return fallback;
  const nlohmann::json& v = j[field];
  // Both limits are allowed values, and the type test comes first because get would throw its own
  // error on a non-number.
  if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi) {
    std::ostringstream what;
    what << kShown << ": " << field << ": expected a number from " << lo << " to " << hi;
    throw LoadError(what.str());
  }
  return v.get<double>();
}
}  // namespace

CrowdRules ReadCrowdRules(const std::string& assetsRoot) {
  CrowdRules rules;
  std::optional<nlohmann::json> file = ReadSettingsFile(assetsRoot, "mixing.json");
  if (!file) return rules;
  const nlohmann::json& j = *file;
  rules.sameMoment = Read(j, "sameMoment", 0, 1, rules.sameMoment);
  rules.window = Read(j, "window", 0.01, 10, rules.window);
  double copies = Read(j, "copies", 1, 64, rules.copies);
  // Read as a double so that 2.5 is refused rather than cut to 2. The range check has already kept
  // the value within what an int holds.
  if (copies != double(int(copies))) throw LoadError(std::string(kShown) + ": copies: expected a whole number");
  rules.copies = int(copies);
  return rules;
}

CrowdLimitedAudioSink::CrowdLimitedAudioSink(std::unique_ptr<AudioSink> inner, Clock now, CrowdRules rules)
    : inner_(std::move(inner)), now_(std::move(now)), rules_(rules) {}

void CrowdLimitedAudioSink::Play(uint64_t source, const std::string& clip, bool loop, bool muted, float volume) {
  inner_->Play(source, clip, loop, muted, volume);
}

void CrowdLimitedAudioSink::OneShot(uint64_t source, const std::string& clip, bool muted, float volume) {
  // A muted copy is silent: it must not take an audible one's place.
  if (muted) return inner_->OneShot(source, clip, muted, volume);
  const double t = now_();
  // A clip's first one-shot creates its empty list here.
  std::deque<double>& starts = starts_[clip];
  while (!starts.empty() && t - starts.front() >= rules_.window) starts.pop_front();
  // With the default rules and a start at 0 s, a copy at 0.03 is dropped, one at 0.05 plays, one
  // at 0.10 is dropped because two are in the window, and one at 0.25 plays since the first has
  // expired.
  if (!starts.empty() && t - starts.back() < rules_.sameMoment) return;
  if (int(starts.size()) >= rules_.copies) return;
  // Dropped copies are not recorded, so a steady stream of requests cannot keep a clip silent.
  starts.push_back(t);
  inner_->OneShot(source, clip, muted, volume);
}

void CrowdLimitedAudioSink::Stop(uint64_t source) { inner_->Stop(source); }
void CrowdLimitedAudioSink::SetMute(uint64_t source, bool muted) { inner_->SetMute(source, muted); }
void CrowdLimitedAudioSink::SetPaused(bool paused) { inner_->SetPaused(paused); }

}  // namespace eng
