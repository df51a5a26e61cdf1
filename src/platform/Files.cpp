/*
 * Puts one interception layer under all file work: each sys function asks injected() first and
 * makes the POSIX call when that gives 0, while close() goes through with the real call either
 * way. Open descriptors are remembered with their paths, so calls that have just a number can
 * still name a file to the hook. Whole-file reads, atomic saves, moving files aside and the folder
 * lock are built on those calls and tell their failures apart through errno, which is why it is
 * saved around any cleanup. The hook and the path table are shared by all threads under one mutex.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Log.h"

namespace sk::files {

namespace {
struct Layer {
  std::mutex mutex;
  Hook hook;
  std::map<int, std::string> paths;  // open descriptors, for the hook
};
Layer& layer() {
  static Layer* l = new Layer;  // outlives every static that closes a file at exit
  return *l;
}

// 0, or the errno the armed hook wants this operation to fail with.
int injected(Op op, const std::string& path) {
  // The hook is copied under the mutex and called after it is released. The mutex is not
  // recursive, so a hook that used sys functions or setHook() itself would otherwise deadlock.
  Hook h;
  {
    std::lock_guard<std::mutex> g(layer().mutex);
    if (!layer().hook) return 0;
    h = layer().hook;
  }
  return h(op, path);
}
// Looks up the path for calls that have only a descriptor. One that was not opened through
// sys::open is reported to the hook with an empty path.
int injected(Op op, int fd) {
  std::string path;
  {
    std::lock_guard<std::mutex> g(layer().mutex);
    if (!layer().hook) return 0;
    auto it = layer().paths.find(fd);
    if (it != layer().paths.end()) path = it->second;
  }
  return injected(op, path);
}
template <class R>
R failWith(int e) {
  errno = e;
  return R(-1);
}
std::string errorText(int e) { return std::strerror(e); }
}  // namespace

const char* opName(Op op) {
  switch (op) {
    case Op::Open: return "open";
    case Op::Read: return "read";
    case Op::Write: return "write";
    case Op::Sync: return "sync";
    case Op::Close: return "close";
    case Op::Rename: return "rename";
    case Op::Remove: return "remove";
    case Op::Stat: return "stat";
    case Op::MakeDir: return "mkdir";
    case Op::List: return "list";
    case Op::Lock: return "lock";
  }
  return "?";
}

void setHook(Hook hook) {
  std::lock_guard<std::mutex> g(layer().mutex);
  layer().hook = std::move(hook);
}

namespace sys {
int open(const char* path, int flags, mode_t mode) {
  if (int e = injected(Op::Open, path)) return failWith<int>(e);
  int fd = ::open(path, flags, mode);
  if (fd >= 0) {
    // Recorded even with no hook armed, so a hook set later can still name files that are already
    // open.
    std::lock_guard<std::mutex> g(layer().mutex);
    layer().paths[fd] = path;
  }
  return fd;
}
ssize_t read(int fd, void* buf, size_t n) {
  if (int e = injected(Op::Read, fd)) return failWith<ssize_t>(e);
  return ::read(fd, buf, n);
}
ssize_t pread(int fd, void* buf, size_t n, off_t at) {
  if (int e = injected(Op::Read, fd)) return failWith<ssize_t>(e);
  return ::pread(fd, buf, n, at);
}
ssize_t write(int fd, const void* buf, size_t n) {
  if (int e = injected(Op::Write, fd)) return failWith<ssize_t>(e);
  return ::write(fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  if (int e = injected(Op::Write, fd)) return failWith<ssize_t>(e);
  return ::pwrite(fd, buf, n, at);
}
int fsync(int fd) {
  if (int e = injected(Op::Sync, fd)) return failWith<int>(e);
  return ::fsync(fd);
}
int close(int fd) {
  // The hook is asked while the path is still in the table; after the erase it would be given an
  // empty one.
  int e = injected(Op::Close, fd);
  {
    std::lock_guard<std::mutex> g(layer().mutex);
    // Erased before the real close: once that returns, another thread's open may be given the same
    // number, and a late erase would drop its new entry.
    layer().paths.erase(fd);
  }
  // The descriptor is gone either way, as with a real failing close.
  int rc = ::close(fd);
  return e ? failWith<int>(e) : rc;
}
int ftruncate(int fd, off_t size) {
  // Changing the length counts as a write for the hook; there is no Op of its own for it.
  if (int e = injected(Op::Write, fd)) return failWith<int>(e);
  return ::ftruncate(fd, size);
}
int fstat(int fd, struct stat* st) {
  if (int e = injected(Op::Stat, fd)) return failWith<int>(e);
  return ::fstat(fd, st);
}
int stat(const char* path, struct stat* st) {
  if (int e = injected(Op::Stat, path)) return failWith<int>(e);
  return ::stat(path, st);
}
int access(const char* path, int mode) {
  if (int e = injected(Op::Stat, path)) return failWith<int>(e);
  return ::access(path, mode);
}
int rename(const char* from, const char* to) {
  // The hook sees the source path, not the destination, so a test that wants to fail a save's
  // rename must match the temporary name.
  if (int e = injected(Op::Rename, from)) return failWith<int>(e);
  return ::rename(from, to);
}
int unlink(const char* path) {
  if (int e = injected(Op::Remove, path)) return failWith<int>(e);
  return ::unlink(path);
}
int mkdir(const char* path, mode_t mode) {
  if (int e = injected(Op::MakeDir, path)) return failWith<int>(e);
  return ::mkdir(path, mode);
}
int flock(int fd, int operation) {
  if (int e = injected(Op::Lock, fd)) return failWith<int>(e);
  return ::flock(fd, operation);
}
}  // namespace sys

// ENOTDIR counts as Missing too: when a parent in the path is a plain file, nothing can exist
// below it. Links are followed, so a link to a regular file is a File.
Probe probe(const std::string& path) {
  struct stat st{};
  if (sys::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {Kind::Missing, 0};
    return {Kind::Unknown, errno};
  }
  return {S_ISREG(st.st_mode) ? Kind::File : Kind::NotAFile, 0};
}

// False for Unknown as well as Missing; call probe() where an error must not pass for absence.
bool exists(const std::string& path) { return probe(path).kind == Kind::File; }

bool isDirectory(const std::string& path) {
  struct stat st{};
  return sys::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sizes the buffer from fstat, then reads until end of file instead of trusting that size. For a
// 10-byte file with a limit of 100, the buffer starts at 10, fills, grows to 101, and the next
// read returns 0, so the text is cut back to 10.
ReadResult readFile(const std::string& path, size_t limit) {
  ReadResult r;
  // The error text is built as an argument, before the descriptor is closed on return, so the
  // close cannot change the reason.
  auto failed = [&](ReadResult::Status s, std::string why) {
    r.status = s;
    r.why = std::move(why);
    r.text.clear();
    return r;
  };
  // Non-blocking, so a pipe where a file belongs cannot hold the game.
  int fd = sys::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    int e = errno;
    return failed(e == ENOENT || e == ENOTDIR ? ReadResult::Status::Missing : ReadResult::Status::Failed, errorText(e));
  }
  struct Closer {
    int fd;
    ~Closer() { sys::close(fd); }
  } closer{fd};
  struct stat st{};
  if (sys::fstat(fd, &st) != 0) return failed(ReadResult::Status::Failed, errorText(errno));
  if (S_ISDIR(st.st_mode)) return failed(ReadResult::Status::NotAFile, "is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return failed(ReadResult::Status::NotAFile, "is not a regular file");
  auto tooLarge = [&] { return failed(ReadResult::Status::TooLarge, "is larger than " + std::to_string(limit) + " bytes"); };
  // Refuses an oversized file before any memory is taken for it.
  if (st.st_size < 0 || uint64_t(st.st_size) > limit) return tooLarge();
  r.text.resize(size_t(st.st_size));
  size_t got = 0;
  // A file may grow while it is read: never past the limit.
  for (;;) {
    if (got == r.text.size()) {
      if (r.text.size() > limit) return tooLarge();
      // One byte past the limit tells a file that just fits from one that is too large. With a
      // limit of 100, a full 100 bytes leaves the last byte unread and succeeds; a 101st byte
      // fills the buffer and the next turn gives TooLarge.
      r.text.resize(std::min(limit + 1, r.text.size() + 4096));
      if (got == r.text.size()) return tooLarge();
    }
    ssize_t n = sys::read(fd, r.text.data() + got, r.text.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(ReadResult::Status::Failed, errorText(errno));
    }
    if (n == 0) break;
    got += size_t(n);
  }
  if (got > limit) return tooLarge();
  r.text.resize(got);
  r.status = ReadResult::Status::Ok;
  return r;
}

// An empty file gives an empty string, not nullopt; every failure gives nullopt without its
// reason.
std::optional<std::string> read(const std::string& path, size_t limit) {
  ReadResult r = readFile(path, limit);
  if (!r.ok()) return std::nullopt;
  return std::move(r.text);
}

namespace {
// A write may take only part of the data: if 6 of 10 bytes go out, the next turn sends the
// remaining 4. On false, errno holds the cause for the caller's message.
bool writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = sys::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;  // a signal is no reason to give up a save
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the message.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    left -= size_t(n);
  }
  return true;
}

// A rename changes the folder, not the file, so it is the folder that must be flushed to make the
// new name last. On failure errno is that of the step that failed.
bool syncFolder(const std::string& dir) {
  int fd = sys::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = sys::fsync(fd) == 0;
  int e = errno;
  if (sys::close(fd) != 0 && ok) return false;
  errno = e;
  return ok;
}

// The process id separates running programs and the counter separates calls within one, as in
// "save.tmp-1234-1". removeStaleTemps() relies on this form.
std::string tempName(const std::string& path) {
  static std::atomic<unsigned> serial{0};
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
}
}  // namespace

// The temporary file sits beside the target because rename replaces a file in one step only within
// a single file system.
bool writeAtomic(const std::string& path, const std::string& text) {
  const std::string dir = parentOf(path);
  if (!dir.empty() && probe(dir).kind == Kind::Missing) makeDirs(dir);
  // A name of its own: two writers never share a temporary file.
  const std::string tmp = tempName(path);
  // O_EXCL makes the open fail if the name is already taken, rather than write into somebody
  // else's file.
  int fd = sys::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    log::error("could not write " + tmp + ": " + errorText(errno));
    return false;
  }
  // Reads errno, so it must still be that of the failed step on entry; hence the save and restore
  // around each close below.
  auto abandon = [&](const std::string& what) {
    log::error("could not " + what + " " + tmp + ": " + errorText(errno));
    sys::unlink(tmp.c_str());
    return false;
  };
  if (!writeAll(fd, text)) {
    int e = errno;
    sys::close(fd);
    errno = e;
    return abandon("write");
  }
  // Flushed before the rename; otherwise the new name could reach the disk ahead of the data, and
  // a crash would leave a short file in place of the old one.
  if (sys::fsync(fd) != 0) {
    int e = errno;
    sys::close(fd);
    errno = e;
    return abandon("flush");
  }
  if (sys::close(fd) != 0) return abandon("close");
  if (sys::rename(tmp.c_str(), path.c_str()) != 0) {
    log::error("could not replace " + path + ": " + errorText(errno));
    sys::unlink(tmp.c_str());
    return false;
  }
  // The new file is already in place here, so false does not mean that the old content was kept.
  if (!syncFolder(dir.empty() ? "." : dir)) {
    log::error("could not flush the folder of " + path + " (" + errorText(errno) + "); the save may not survive a power cut");
    return false;
  }
  return true;
}

// Takes the first free number from 1 to 999: if "save.bad-1" exists, the file becomes
// "save.bad-2". Rename would silently replace an existing target, so only a name known to be
// Missing is used, and an Unknown one ends the attempt.
std::optional<std::string> moveAside(const std::string& path, const std::string& why,
                                     const std::vector<std::string>& companionSuffixes) {
  for (int n = 1; n < 1000; ++n) {
    std::string target = path + ".bad-" + std::to_string(n);
    Probe p = probe(target);
    if (p.kind == Kind::Unknown) {
      log::error("could not move " + path + " aside: " + errorText(p.error));
      return std::nullopt;
    }
    if (p.kind != Kind::Missing) continue;
    if (sys::rename(path.c_str(), target.c_str()) != 0) {
      log::error("could not move " + path + " aside: " + errorText(errno));
      return std::nullopt;
    }
    // The main file has already moved, so a companion that fails is logged and the new path is
    // still returned.
    for (const std::string& suffix : companionSuffixes)
      if (probe(path + suffix).kind == Kind::File && sys::rename((path + suffix).c_str(), (target + suffix).c_str()) != 0)
        log::error("could not move " + path + suffix + " aside with it: " + errorText(errno));
    log::warning(path + " " + why + "; kept as " + target);
    return target;
  }
  return std::nullopt;
}

// Goes through memory, so a source above the default read limit is not copied and the destination
// stays as it was.
bool copy(const std::string& from, const std::string& to) {
  auto text = read(from);
  return text && writeAtomic(to, *text);
}

bool remove(const std::string& path) { return sys::unlink(path.c_str()) == 0; }

// Works up to the first existing parent, then creates downwards: "a/b/c" handles "a/b" first, and
// that handles "a". A parent's failure needs no check, as mkdir then fails here.
bool makeDirs(const std::string& dir) {
  if (dir.empty()) return false;
  struct stat st{};
  if (sys::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = parentOf(dir);
  if (!parent.empty() && parent != dir) makeDirs(parent);
  // Another process may create the folder between the stat and this call, so EEXIST is accepted
  // and the last stat confirms that it is a folder.
  if (sys::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  return sys::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::vector<std::string>> list(const std::string& dir) {
  // Asks the hook directly, since opendir has no wrapper in sys.
  if (int e = injected(Op::List, dir)) {
    errno = e;
    return std::nullopt;
  }
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> out;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(n);
  }
  ::closedir(d);
  return out;
}

// Matches "save.tmp" and "save.tmp-12-1" but not "save.tmpl". A temporary file still being written
// matches too, so call this before saves to the path begin.
void removeStaleTemps(const std::string& path) {
  std::string dir = parentOf(path);
  auto names = list(dir.empty() ? "." : dir);
  if (!names) return;
  const std::string prefix = fileNameOf(path) + ".tmp";
  for (const std::string& n : *names)
    if (n.rfind(prefix, 0) == 0 && (n.size() == prefix.size() || n[prefix.size()] == '-')) remove(join(dir, n));
}

long long modifiedTime(const std::string& path) {
  struct stat st{};
  if (sys::stat(path.c_str(), &st) != 0) return 0;
  return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

// An empty variable counts as unset. Without HOME the folder is placed under the current one.
std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return join(xdg, "skarnorid");
  const char* home = std::getenv("HOME");
  return join(join(home && *home ? home : ".", ".local/share"), "skarnorid");
}

// Worked out once, on the first call. A program at /usr/bin/game goes up two levels to /usr and
// tries /usr/share/skarnorid/content.
const std::string& shippedContentDir() {
  static const std::string dir = [] {
    char buf[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
      std::string installed = join(parentOf(parentOf(std::string(buf, size_t(n)))), "share/skarnorid/content");
      if (isDirectory(installed)) return installed;
    }
    return std::string(SK_CONTENT_DIR);
  }();
  return dir;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (name.empty()) return dir;
  if (name.front() == '/') return name;  // an absolute name stands on its own
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Trailing slashes are ignored: "a/b/" gives "a", "/a" gives "/", and a bare "a" gives an empty
// string, which callers turn into ".".
std::string parentOf(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  size_t slash = path.rfind('/', end - 1);
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Unlike parentOf(), a trailing slash counts here: "a/b/" gives an empty name.
std::string fileNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FolderLock::~FolderLock() { release(); }

FolderLock::Result FolderLock::acquire(const std::string& dir) {
  // An flock belongs to the open file, so without this, taking the same folder again would be
  // refused by our own lock and reported as Busy.
  release();
  const std::string path = join(dir, kFileName);
  int fd = sys::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    why_ = "cannot open " + path + ": " + errorText(errno);
    return Result::Failed;
  }
  // LOCK_NB returns at once instead of waiting for the other holder. The lock is on the
  // descriptor, not on the file's existence, so a lock file left behind blocks nobody.
  if (sys::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    sys::close(fd);
    if (e == EWOULDBLOCK) {
      why_ = "the data folder " + dir + " is in use by another copy of the game";
      return Result::Busy;
    }
    why_ = "cannot lock " + path + ": " + errorText(e);
    return Result::Failed;
  }
  fd_ = fd;
  why_.clear();
  return Result::Locked;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  sys::close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

}  // namespace sk::files
