#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/audio_mixer.h"

namespace eng {
namespace {

constexpr int kFirstChannels = 32;
// Past this, a one-shot with no free channel is dropped: that many sounds
// at once are noise anyway.
constexpr int kMaxChannels = 256;

int MixVolume(bool muted, float volume) {
  if (muted) return 0;
  return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Channel bookkeeping lives here, on the game thread; SDL_mixer's
// finished-callback runs on the audio thread, so we ask Mix_Playing instead.
class MixerAudioSink : public AudioSink {
 public:
  explicit MixerAudioSink(std::string dir) : dir_(std::move(dir)) {
    channels_.resize(Mix_AllocateChannels(kFirstChannels));
  }

  ~MixerAudioSink() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, chunk] : chunks_)
      if (chunk) Mix_FreeChunk(chunk);
    for (auto& [name, track] : tracks_)
      if (track) Mix_FreeMusic(track);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void Play(uint64_t source, const std::string& clip, bool loop, bool muted, float volume) override {
    if (StreamFreeFor(source)) {
      if (Mix_Music* track = Track(clip)) {
        if (auto it = current_.find(source); it != current_.end()) Mix_HaltChannel(it->second);
        stream_ = {source, volume};
        Mix_VolumeMusic(MixVolume(muted, volume));
        if (Mix_PlayMusic(track, loop ? -1 : 0) < 0) Log("Audio: cannot play \"%s\" (%s)", clip.c_str(), Mix_GetError());
        if (paused_) Mix_PauseMusic();
        return;
      }
    }
    if (stream_.source == source) StopStream();
    int ch = CurrentChannel(source);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    Start(ch, Chunk(clip), loop, muted, volume);
  }

  void OneShot(uint64_t source, const std::string& clip, bool muted, float volume) override {
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    int ch = FreeChannel();
    if (ch < 0) return;
    channels_[ch] = {source, false, volume};
    Start(ch, chunk, false, muted, volume);
  }

  // Like the current clip, the source's one-shots end with it.
  void Stop(uint64_t source) override {
    for (int ch = 0; ch < int(channels_.size()); ++ch) {
      if (channels_[ch].source != source) continue;
      Mix_HaltChannel(ch);
      channels_[ch].dedicated = false;
    }
    current_.erase(source);
    if (stream_.source == source) StopStream();
  }

  void SetPaused(bool paused) override {
    paused_ = paused;
    if (paused) {
      Mix_Pause(-1);
      Mix_PauseMusic();
    } else {
      Mix_Resume(-1);
      Mix_ResumeMusic();
    }
  }

  void SetMute(uint64_t source, bool muted) override {
    for (int ch = 0; ch < int(channels_.size()); ++ch) {
      const Channel& c = channels_[ch];
      if (c.source == source && (c.dedicated || Mix_Playing(ch))) Mix_Volume(ch, MixVolume(muted, c.volume));
    }
    if (stream_.source == source) Mix_VolumeMusic(MixVolume(muted, stream_.volume));
  }

 private:
  struct Channel {
    uint64_t source = 0;
    bool dedicated = false;  // holds the source's current clip
    float volume = 1;
  };

  void Start(int ch, Mix_Chunk* chunk, bool loop, bool muted, float volume) {
    channels_[ch].volume = volume;
    if (!chunk) return;
    // Volume first, so a muted clip never sounds for a buffer.
    Mix_Volume(ch, MixVolume(muted, volume));
    if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0)
      Log("Audio: cannot play on channel %d (%s)", ch, Mix_GetError());
    else if (paused_)
      Mix_Pause(ch);  // out of sight, a new sound waits too
  }

  int CurrentChannel(uint64_t source) {
    auto it = current_.find(source);
    if (it != current_.end()) return it->second;
    int ch = FreeChannel();
    if (ch < 0) return -1;
    channels_[ch] = {source, true, 1};
    current_[source] = ch;
    return ch;
  }

  int FreeChannel() {
    for (int ch = 0; ch < int(channels_.size()); ++ch)
      if (!channels_[ch].dedicated && !Mix_Playing(ch)) return ch;
    int have = int(channels_.size());
    if (have >= kMaxChannels) return -1;
    int now = Mix_AllocateChannels(std::min(have * 2, kMaxChannels));
    if (now <= have) return -1;
    channels_.resize(now);
    return have;
  }

  // The stream is one: a source may take it when it holds it or nothing
  // plays there. A second track at once is decoded whole, like an effect.
  bool StreamFreeFor(uint64_t source) const {
    return stream_.source == 0 || stream_.source == source || !Mix_PlayingMusic();
  }

  void StopStream() {
    Mix_HaltMusic();
    stream_ = {};
  }

  // Ogg clips are music: minutes long, so they are streamed from the file
  // instead of decoded whole at their first play. Null for any other clip,
  // and for a track that does not open (it then goes the way of effects).
  Mix_Music* Track(const std::string& clip) {
    auto it = tracks_.find(clip);
    if (it != tracks_.end()) return it->second;
    Mix_Music* track = nullptr;
    std::string path = ClipPath(clip);
    if (path.ends_with(".ogg")) track = Mix_LoadMUS(path.c_str());
    return tracks_[clip] = track;
  }

  std::string ClipPath(const std::string& clip) const {
    for (const char* ext : {".wav", ".ogg"}) {
      std::string path = dir_ + "/" + clip + ext;
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) return path;
    }
    return "";
  }

  // Null for a clip with no usable file; said once per name.
  Mix_Chunk* Chunk(const std::string& clip) {
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    std::string path = ClipPath(clip);
    Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
    if (!chunk) {
      std::string why = path.empty() ? "no .wav or .ogg file" : path + ": " + Mix_GetError();
      Log("Audio: clip \"%s\" not loaded (%s); it stays silent.", clip.c_str(), why.c_str());
    }
    chunks_[clip] = chunk;
    return chunk;
  }

  struct Stream {
    uint64_t source = 0;  // 0: nobody's
    float volume = 1;
  };

  std::string dir_;
  std::vector<Channel> channels_;
  std::unordered_map<uint64_t, int> current_;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_map<std::string, Mix_Music*> tracks_;
  Stream stream_;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioSink> OpenMixerAudio(const std::string& soundsDir, std::string* report) {
  if (report) report->clear();
  auto silent = [&](const char* error) -> std::unique_ptr<AudioSink> {
    if (report) *report = std::string("Audio: no sound device (") + error + "); playing silently.";
    return std::make_unique<SilentAudioSink>();
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
  Mix_Init(MIX_INIT_OGG);  // WAV needs nothing; a missing OGG decoder shows up per clip
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::string error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return silent(error.c_str());
  }
  return std::make_unique<MixerAudioSink>(soundsDir);
}

}  // namespace eng
