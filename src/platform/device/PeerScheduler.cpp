/*
 * Holds one-shot and repeating tasks and runs the due ones from a callback posted to the current
 * engine. Adding a task queues a tick unless ticking_ shows one is waiting; tick notes the due
 * ids, runs them and queues itself again while tasks remain. Ids start at 1, so a caller can keep
 * 0 for no task.
 */
#include "platform/device/PeerScheduler.h"

#include <algorithm>

#include "platform/Engine.h"

namespace sk::device {

PeerScheduler& PeerScheduler::instance() {
  static PeerScheduler s;
  return s;
}

double PeerScheduler::now() {
  Engine* e = Engine::current();
  return e ? e->time().unscaledTime : 0.0;
}

int PeerScheduler::after(double realSeconds, std::function<void()> fn) {
  Task t;
  t.id = next_++;
  t.due = now() + std::max(0.0, realSeconds);
  t.once = std::move(fn);
  tasks_.push_back(std::move(t));
  ensureTicking();
  return tasks_.back().id;
}

int PeerScheduler::everyFrame(std::function<bool()> fn) {
  Task t;
  t.id = next_++;
  t.repeat = std::move(fn);
  tasks_.push_back(std::move(t));
  ensureTicking();
  return tasks_.back().id;
}

void PeerScheduler::cancel(int id) {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [id](const Task& t) { return t.id == id; }), tasks_.end());
}

void PeerScheduler::clear() { tasks_.clear(); }

void PeerScheduler::ensureTicking() {
  if (!ticking_.expired()) return;
  Engine* e = Engine::current();
  // Tasks added without an engine stay in the list until a later after or everyFrame call finds
  // one.
  if (!e) return;
  // The token dies with the queued call, also when its engine goes away unrun.
  auto token = std::make_shared<int>(0);
  ticking_ = token;
  e->post([token, this] {
    ticking_.reset();
    tick();
  });
}

void PeerScheduler::tick() {
  double t = now();
  // Tasks added while running wait for the next frame.
  std::vector<int> due;
  for (auto& task : tasks_)
    if (task.repeat || task.due <= t) due.push_back(task.id);
  for (int id : due) {
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [id](const Task& x) { return x.id == id; });
    if (it == tasks_.end()) continue;  // cancelled by an earlier task
    if (it->repeat) {
      auto fn = it->repeat;  // the task may cancel itself
      if (!fn()) cancel(id);
    } else {
      // Taken out before it runs: fn may add tasks, which can move the vector's storage and leave
      // the iterator stale.
      auto fn = std::move(it->once);
      tasks_.erase(it);
      fn();
    }
  }
  if (!tasks_.empty()) ensureTicking();
}

}  // namespace sk::device
