// Timed routines as C++20 coroutines. A routine runs at once up to its first
// wait; waits are in game seconds. The owning behaviour ends it when its
// object is deactivated or destroyed.
//
//   eng::Routine Spawn() { co_await eng::Wait(0.2f); ... }
//   StartCoroutine(Spawn());
#pragma once
#include <exception>
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng {
namespace coro = std;
}
#else
// The browser build's libc++ has them only under their draft name.
#include <experimental/coroutine>
namespace eng {
namespace coro = std::experimental;
}
#endif

namespace eng {

struct RoutineRecord;

class Routine {
 public:
  struct promise_type {
    RoutineRecord* record = nullptr;
    std::exception_ptr failure;  // rethrown by whoever resumed it
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// Suspends the routine for `seconds` of game time (0: until the next frame).
struct Wait {
  float seconds;
  explicit Wait(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

}  // namespace eng
