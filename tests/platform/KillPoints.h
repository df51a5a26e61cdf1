// A body run in a child process that ends as a killed process or a power cut would, at its k-th
// change to a file in its data folder; the body marks each moment the player is shown something
// as saved, and the parent then looks at what the next start finds.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/FileFaults.h"
#include "platform/Log.h"

namespace sk::test {

inline bool changesAFile(files::Op op) {
  return op != files::Op::Read && op != files::Op::Stat && op != files::Op::List;
}

struct KillEnd {
  bool killed = false;
  int marks = 0;       // the moments shown as saved before the end
  int changes = -1;    // the file changes a body that ran to its end made
  std::string dir;     // the data folder the body armed
};

class KillPoint {
 public:
  KillPoint(int k, int fd) : k_(k), fd_(fd) {}
  // From now on the k-th change to a file under `dir` ends the process (0: none does).
  void arm(const std::string& dir) {
    send('d', dir);
    faults_ = std::make_unique<FileFaults>([this, dir](files::Op op, const std::string& p, int) {
      if (!changesAFile(op) || p.rfind(dir, 0) != 0) return 0;
      return ++counted_ == k_ ? FileFaults::kKill : 0;
    });
  }
  // The player has just been shown something as saved.
  void mark() { send('m', ""); }
  void finish() {
    faults_.reset();
    send('c', std::to_string(counted_));
  }

 private:
  void send(char kind, const std::string& text) {
    std::string msg = kind + std::to_string(text.size()) + ":" + text;
    (void)!::write(fd_, msg.data(), msg.size());
  }
  int k_, fd_, counted_ = 0;
  std::unique_ptr<FileFaults> faults_;
};

// Runs `body` in a forked child with the log quiet; what the child writes to the fd it is given
// is handed back with how the child ended.
struct ChildExit {
  bool killed = false;
  int status = -1;   // the exit status when it exited
  std::string said;  // everything the child wrote
};

inline ChildExit runInChild(const std::function<int(int fd)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    log::setQuiet(true);
    ::_exit(body(fds[1]));  // no exit saves beyond what the body did
  }
  ::close(fds[1]);
  ChildExit out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.said.append(buf, size_t(n));
  ::close(fds[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  out.killed = WIFSIGNALED(st);
  out.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

inline KillEnd runKilledAt(int k, const std::function<void(KillPoint&)>& body) {
  ChildExit child = runInChild([&](int fd) {
    KillPoint kp(k, fd);
    body(kp);
    kp.finish();
    return 0;
  });
  const std::string& all = child.said;
  KillEnd end;
  end.killed = child.killed;
  for (size_t i = 0; i < all.size();) {
    char kind = all[i];
    size_t colon = all.find(':', i);
    if (colon == std::string::npos) break;
    size_t len = std::stoul(all.substr(i + 1, colon - i - 1));
    std::string text = all.substr(colon + 1, len);
    i = colon + 1 + len;
    if (kind == 'd') end.dir = text;
    if (kind == 'm') ++end.marks;
    if (kind == 'c') end.changes = std::stoi(text);
  }
  return end;
}

}  // namespace sk::test
