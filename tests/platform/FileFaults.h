// Arms the platform's file layer for a test: every file operation is seen (and counted) while
// the object lives, and a rule decides which one fails, with which error, or where the process
// ends as a kill would end it.
#pragma once
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace sk::test {

class FileFaults {
 public:
  struct Seen {
    files::Op op;
    std::string path;
  };
  static constexpr int kKill = -1;  // a rule's answer that ends the process on the spot
  // (operation, path, 1-based count of operations seen so far) -> 0, an errno, or kKill.
  using Rule = std::function<int(files::Op, const std::string&, int)>;

  explicit FileFaults(Rule rule = {}) : rule_(std::move(rule)) {
    files::setHook([this](files::Op op, const std::string& path) { return hit(op, path); });
  }
  ~FileFaults() { files::setHook({}); }
  FileFaults(const FileFaults&) = delete;
  FileFaults& operator=(const FileFaults&) = delete;

  // The n-th operation fails with `error` (or ends the process, kKill).
  static Rule nth(int n, int error) {
    return [n, error](files::Op, const std::string&, int i) { return i == n ? error : 0; };
  }
  // Every operation `op` on a path ending with `suffix` fails with `error`.
  static Rule on(files::Op op, std::string suffix, int error) {
    return [op, suffix, error](files::Op o, const std::string& p, int) {
      return o == op && p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0
                 ? error
                 : 0;
    };
  }

  const std::vector<Seen>& seen() const { return seen_; }
  int count() const { return int(seen_.size()); }
  int failures() const { return failures_; }

 private:
  int hit(files::Op op, const std::string& path) {
    seen_.push_back({op, path});
    int e = rule_ ? rule_(op, path, int(seen_.size())) : 0;
    if (e == kKill) ::kill(::getpid(), SIGKILL);
    if (e) ++failures_;
    return e;
  }
  Rule rule_;
  std::vector<Seen> seen_;
  int failures_ = 0;
};

}  // namespace sk::test
