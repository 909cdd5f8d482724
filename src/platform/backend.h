// The frame loop's view of a platform: time, pointer, drawing, audio.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/screen.h"

namespace eng {

class World;
class Assets;

class Backend {
 public:
  virtual ~Backend() = default;
  // Starts a frame: fills the real frame time and the pointer. False when
  // the player closed the window.
  virtual bool BeginFrame(float& realDt, PointerState& pointer) = 0;
  virtual void Render(World& world) = 0;
  // Writes the last rendered frame as PNG; the world it showed must still
  // exist (the picture may be drawn again from it). False if not possible.
  virtual bool Screenshot(const std::string& file) = 0;
  virtual AudioSink& audio() = 0;
  // The drawable area, its safe area and density, as of the last BeginFrame.
  virtual Display display() const = 0;
  // Shows the game as on `shape` (a replay's recorded screen), scaled into
  // the window with bars where the shapes differ; display() then reports
  // it. nullopt: the window's own shape again.
  virtual void ShowAs(const std::optional<Display>& shape) = 0;
  // The Back key and focus changes seen since the last call.
  virtual AppEvents TakeAppEvents() { return {}; }
};

// Fixed frame time, no window; pointer input comes from the caller.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(float frameTime = 1.f / 60.f) : frameTime_(frameTime) {}
  bool BeginFrame(float& realDt, PointerState& pointer) override {
    realDt = frameTime_;
    pointer = next_;
    next_.pressed = next_.released = false;
    return true;
  }
  void Render(World&) override {}
  bool Screenshot(const std::string&) override { return false; }
  AudioSink& audio() override { return sink_; }
  Display display() const override { return shown_ ? *shown_ : display_; }
  void ShowAs(const std::optional<Display>& shape) override { shown_ = shape; }
  void SetDisplay(const Display& d) { display_ = d; }
  // Pointer for the next frame.
  void QueuePointer(const PointerState& p) { next_ = p; }
  // Back key and focus changes for the next frame.
  void QueueAppEvents(const AppEvents& e) { app_ = e; }
  AppEvents TakeAppEvents() override { return std::exchange(app_, {}); }
  RecordingAudioSink& recorder() { return sink_; }

 private:
  float frameTime_;
  Display display_;
  std::optional<Display> shown_;
  PointerState next_;
  AppEvents app_;
  RecordingAudioSink sink_;
};

struct SdlOptions {
  int width = 1280;
  int height = 720;
  float dpi = 0;  // > 0: use this instead of what the display reports
  bool hidden = false;
  std::string title = "Tower Defence";
};

// Window, renderer (accelerated, else software), SVG sprites rasterised at
// the size the screen needs, TTF text, SDL2_mixer audio (silence, reported
// once, when no device opens). Null with `error` filled if SDL cannot start.
// `meanwhile`, when given, runs on another thread while the renderer starts,
// once the window and the sound are there (display() and audio() work; no
// drawing). If the renderer then fails, the backend it was given is gone.
std::unique_ptr<Backend> MakeSdlBackend(Assets& assets, const SdlOptions& opts, std::string* error,
                                        const std::function<void(Backend&)>& meanwhile = {});

}  // namespace eng
