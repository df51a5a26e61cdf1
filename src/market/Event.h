// A multicast callback: subscribers run in the order they subscribed. Subscribing or
// unsubscribing while the event is being raised is safe; a subscriber removed mid-raise is not
// called afterwards, one added mid-raise hears the next raise.
#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace sk::Market {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  // Returns the id that remove() takes.
  int add(Handler h) {
    auto e = std::make_shared<Entry>();
    e->id = next_++;
    e->fn = std::move(h);
    entries_.push_back(e);
    return e->id;
  }
  void remove(int id) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i]->id == id) {
        entries_[i]->removed = true;
        entries_.erase(entries_.begin() + long(i));
        return;
      }
  }
  void clear() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  bool empty() const { return entries_.empty(); }
  int count() const { return int(entries_.size()); }
  void raise(Args... args) const {
    auto snapshot = entries_;
    for (auto& e : snapshot)
      if (!e->removed && e->fn) e->fn(args...);
  }

 private:
  struct Entry {
    int id = 0;
    Handler fn;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  int next_ = 1;
};

}  // namespace sk::Market
