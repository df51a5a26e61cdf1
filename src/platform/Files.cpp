#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace fs = std::filesystem;

namespace sk::files {

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<std::string> read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

static bool fsyncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool writeAtomic(const std::string& path, const std::string& text) {
  fs::path p(path);
  std::error_code ec;
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log::error("could not write " + tmp);
    return false;
  }
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      log::error("could not write " + tmp);
      return false;
    }
    data += n;
    left -= size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    log::error("could not flush " + tmp);
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    log::error("could not replace " + path);
    return false;
  }
  std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  fsyncPath(dir, O_RDONLY | O_DIRECTORY);
  return true;
}

std::optional<std::string> moveAside(const std::string& path, const std::string& why) {
  for (int n = 1; n < 1000; ++n) {
    std::string target = path + ".bad-" + std::to_string(n);
    if (fs::exists(target)) continue;
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
      log::error("could not move " + path + " aside: " + ec.message());
      return std::nullopt;
    }
    log::warning(path + " " + why + "; kept as " + target);
    return target;
  }
  return std::nullopt;
}

bool copy(const std::string& from, const std::string& to) {
  auto text = read(from);
  return text && writeAtomic(to, *text);
}

bool remove(const std::string& path) {
  std::error_code ec;
  return fs::remove(path, ec);
}

bool makeDirs(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  return fs::is_directory(dir, ec);
}

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return join(xdg, "skarnorid");
  const char* home = std::getenv("HOME");
  return join(join(home && *home ? home : ".", ".local/share"), "skarnorid");
}

const std::string& shippedContentDir() {
  static const std::string dir = [] {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
      fs::path installed = exe.parent_path().parent_path() / "share" / "skarnorid" / "content";
      if (fs::is_directory(installed, ec)) return installed.string();
    }
    return std::string(SK_CONTENT_DIR);
  }();
  return dir;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return (fs::path(dir) / name).string();
}

}  // namespace sk::files
