// Timing for the simulated phone peers: they answer between frames, like the real ones, on the
// engine's real (unscaled) clock, so a frozen world does not stop an advertisement.
#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace sk {
class Engine;
}

namespace sk::device {

class PeerScheduler {
 public:
  static PeerScheduler& instance();

  // Runs `fn` between frames once `realSeconds` of real time have passed (0: the next frame).
  int after(double realSeconds, std::function<void()> fn);
  // Runs `fn` between frames, once per frame, until it returns false.
  int everyFrame(std::function<bool()> fn);
  void cancel(int id);
  void clear();
  size_t pending() const { return tasks_.size(); }
  // Real time of the current engine.
  static double now();

 private:
  struct Task {
    int id = 0;
    double due = 0;
    std::function<void()> once;
    std::function<bool()> repeat;
  };
  void ensureTicking();
  void tick();
  std::vector<Task> tasks_;
  std::weak_ptr<int> ticking_;  // alive while a tick is queued on an engine
  int next_ = 1;
};

}  // namespace sk::device
