#include "platform/gl_warmup.h"

#include <SDL.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace eng {

#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)

struct GlDriverWarmup::Impl {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread loader;
};

namespace {

// Xlib and GLX are found by name, as SDL finds them: the game links neither.
// A Display* and a GLXFBConfig* pass as void*.
using InitThreadsFn = int (*)();
using OpenDisplayFn = void* (*)(const char*);
using DefaultScreenFn = int (*)(void*);
using CloseDisplayFn = int (*)(void*);
using FreeFn = int (*)(void*);
using GetConfigsFn = void* (*)(void*, int, int*);

template <class Fn>
Fn Find(void* lib, const char* name) {
  return lib ? reinterpret_cast<Fn>(SDL_LoadFunction(lib, name)) : nullptr;
}

// What SDL picks unless told otherwise: X11 when there is a display, drawn
// through GLX.
bool SdlWillDrawThroughGlx() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  const char* video = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (video && *video && std::strcmp(video, "x11") != 0) return false;
  const char* render = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (render && *render && std::strcmp(render, "opengl") != 0) return false;
  return !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
}

}  // namespace

GlDriverWarmup::GlDriverWarmup() {
  if (!SdlWillDrawThroughGlx()) return;
  void* x11 = SDL_LoadObject("libX11.so.6");  // already in memory: SDL links it
  auto initThreads = Find<InitThreadsFn>(x11, "XInitThreads");
  auto open = Find<OpenDisplayFn>(x11, "XOpenDisplay");
  auto screen = Find<DefaultScreenFn>(x11, "XDefaultScreen");
  auto close = Find<CloseDisplayFn>(x11, "XCloseDisplay");
  auto xfree = Find<FreeFn>(x11, "XFree");
  if (!initThreads || !open || !screen || !close || !xfree) return;
  // Before any other thread calls Xlib (SDL calls it too, later: harmless).
  initThreads();
  auto impl = std::make_unique<Impl>();
  Impl* state = impl.get();
  try {
    impl->loader = std::thread([=] {
      // Neither library is let go: SDL opens both again.
      auto configs = Find<GetConfigsFn>(SDL_LoadObject("libGL.so.1"), "glXGetFBConfigs");
      void* dpy = configs ? open(nullptr) : nullptr;
      if (!dpy) return;
      int n = 0;
      // The screen's GL vendor and driver load for this question.
      if (void* list = configs(dpy, screen(dpy), &n)) xfree(list);
      {
        std::unique_lock<std::mutex> lock(state->m);
        state->cv.wait(lock, [&] { return state->done; });
      }
      close(dpy);
    });
  } catch (const std::system_error&) {
    return;  // no thread: SDL loads the driver itself
  }
  impl_ = std::move(impl);
}

GlDriverWarmup::~GlDriverWarmup() {
  if (!impl_) return;
  Done();
  impl_->loader.join();
}

void GlDriverWarmup::Done() {
  if (!impl_) return;
  {
    std::lock_guard<std::mutex> lock(impl_->m);
    impl_->done = true;
  }
  impl_->cv.notify_one();
}

#else

struct GlDriverWarmup::Impl {};
GlDriverWarmup::GlDriverWarmup() = default;
GlDriverWarmup::~GlDriverWarmup() = default;
void GlDriverWarmup::Done() {}

#endif

}  // namespace eng
