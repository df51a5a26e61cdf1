// Routines: C++20 coroutines run by the engine after each frame's update. A routine waits a
// frame, some scaled seconds, some real seconds, or until a condition holds, then resumes.
// It stops when its component's object is destroyed or deactivated.
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace sk {

struct RoutineWait {
  enum class Kind { Frame, Scaled, Real, Until };
  Kind kind = Kind::Frame;
  double remaining = 0;
  std::function<bool()> until;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(handle_type h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }
  bool done() const { return !h_ || h_.done(); }
  void resume() {
    if (!done()) h_.resume();
  }
  RoutineWait& wait() { return h_.promise().wait; }
  std::exception_ptr error() const { return h_ ? h_.promise().error : nullptr; }
  explicit operator bool() const { return bool(h_); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  handle_type h_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait w;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::handle_type h) { h.promise().wait = std::move(w); }
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter nextFrame() { return {{RoutineWait::Kind::Frame, 0, {}}}; }
inline detail::WaitAwaiter waitSeconds(double scaled) { return {{RoutineWait::Kind::Scaled, scaled, {}}}; }
inline detail::WaitAwaiter waitRealSeconds(double real) { return {{RoutineWait::Kind::Real, real, {}}}; }
inline detail::WaitAwaiter waitUntil(std::function<bool()> cond) {
  return {{RoutineWait::Kind::Until, 0, std::move(cond)}};
}

}  // namespace sk
