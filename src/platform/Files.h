// Whole-file access in the player's data folder. Saves are atomic: a temporary file (with a name
// of its own for every save) is written and flushed, renamed over the old one, and the folder
// flushed, so a crash never leaves half a file. Every read has a size limit and takes only a
// regular file: a directory, a device or a pipe where a file belongs is refused.
//
// Every operation goes through one thin layer (files::sys) that a test can arm to fail a chosen
// operation or end the process there; the preference store's database goes through it as well.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sk::files {

// ---- the interposable layer ----
enum class Op { Open, Read, Write, Sync, Close, Rename, Remove, Stat, MakeDir, List, Lock };
const char* opName(Op op);
// Asked before each operation with the path it concerns (for an open file, the path it was
// opened with). 0 lets the operation go ahead; an errno value fails it with that error.
using Hook = std::function<int(Op op, const std::string& path)>;
void setHook(Hook hook);  // an empty hook restores plain operations

// POSIX calls through the layer: the same arguments, results and errno.
namespace sys {
int open(const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buf, size_t n);
ssize_t pread(int fd, void* buf, size_t n, off_t at);
ssize_t write(int fd, const void* buf, size_t n);
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at);
int fsync(int fd);
int close(int fd);
int ftruncate(int fd, off_t size);
int fstat(int fd, struct stat* st);
int stat(const char* path, struct stat* st);
int access(const char* path, int mode);
int rename(const char* from, const char* to);
int unlink(const char* path);
int mkdir(const char* path, mode_t mode);
int flock(int fd, int operation);
}  // namespace sys

// ---- what is at a path ----
enum class Kind { Missing, File, NotAFile, Unknown };
struct Probe {
  Kind kind = Kind::Unknown;
  int error = 0;  // why it is Unknown
};
// Missing only when the system says there is nothing there; an error asking is Unknown.
Probe probe(const std::string& path);
bool exists(const std::string& path);  // a regular file is there
bool isDirectory(const std::string& path);

// ---- reading ----
constexpr size_t kDefaultReadLimit = size_t(64) << 20;  // far above any file the game reads
struct ReadResult {
  enum class Status { Ok, Missing, NotAFile, TooLarge, Failed };
  Status status = Status::Failed;
  std::string text;
  std::string why;  // for a message: "is a directory", "Permission denied"...
  bool ok() const { return status == Status::Ok; }
};
ReadResult readFile(const std::string& path, size_t limit = kDefaultReadLimit);
std::optional<std::string> read(const std::string& path, size_t limit = kDefaultReadLimit);

// ---- writing ----
// Atomic replace; false (with a log line) when any step fails. Before the rename the old file is
// untouched; a failed flush of the folder after it is reported too (the new file may not
// survive a power cut).
bool writeAtomic(const std::string& path, const std::string& text);
// Moves a file that cannot be used out of the way ("name.bad-<n>"), keeping it, with its
// companion files (path + suffix, e.g. "-wal") moved to the same new name; returns the new path.
std::optional<std::string> moveAside(const std::string& path, const std::string& why,
                                     const std::vector<std::string>& companionSuffixes = {});
bool copy(const std::string& from, const std::string& to);
bool remove(const std::string& path);
bool makeDirs(const std::string& dir);
// The names in a folder (no "." or ".."); nullopt when it cannot be listed.
std::optional<std::vector<std::string>> list(const std::string& dir);
// Temporary files a save that never finished left beside `path`.
void removeStaleTemps(const std::string& path);
// When the file last changed (nanoseconds since the epoch), for ordering copies; 0 when unknown.
long long modifiedTime(const std::string& path);

// $XDG_DATA_HOME/skarnorid, else ~/.local/share/skarnorid.
std::string defaultDataDir();
// The game's own content folder: beside the installed program (<prefix>/share/skarnorid/content)
// when it is there, else the source tree's, for a program run from its build folder.
const std::string& shippedContentDir();
std::string join(const std::string& dir, const std::string& name);
std::string parentOf(const std::string& path);
std::string fileNameOf(const std::string& path);

// An advisory lock on a folder, held while the object lives: one game per data folder.
class FolderLock {
 public:
  enum class Result { Locked, Busy, Failed };
  FolderLock() = default;
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  static constexpr const char* kFileName = "skarnorid.lock";
  Result acquire(const std::string& dir);
  void release();
  bool held() const { return fd_ >= 0; }
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  std::string why_;
};

}  // namespace sk::files
