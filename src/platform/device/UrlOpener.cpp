/*
 * Checks an address, turns store addresses into web ones and hands the result to an external
 * program without waiting for it. An accepted address is recorded and reported as opened even when
 * no program is set or it cannot start. Ended children are collected by later opens, the
 * destructor or waitForLaunched.
 */
#include "platform/device/UrlOpener.h"

#include <cctype>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/Log.h"

extern char** environ;

namespace sk::device {

namespace {
std::string lowerScheme(const std::string& url, size_t colon) {
  std::string s;
  for (size_t i = 0; i < colon; ++i) s += char(std::tolower(static_cast<unsigned char>(url[i])));
  return s;
}
}  // namespace

bool isOpenableUrl(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = lowerScheme(url, colon);
  if (scheme != "http" && scheme != "https" && scheme != "market") return false;
  // The store scheme may come without slashes; the web schemes must have them.
  if (scheme != "market" && url.compare(colon, 3, "://") != 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // no blanks or control characters
  return url.size() > colon + 3;
}

std::string webAddressOf(const std::string& url) {
  if (!isOpenableUrl(url)) return {};
  size_t colon = url.find(':');
  if (lowerScheme(url, colon) != "market") return url;
  std::string rest = url.substr(colon + 1);
  if (rest.rfind("//", 0) == 0) rest.erase(0, 2);
  while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
  if (rest.empty()) return {};
  // The store's pages: details and search sit at fixed places of its web site.
  if (rest.rfind("search", 0) == 0) return "https://play.google.com/store/" + rest;
  return "https://play.google.com/store/apps/" + rest;
}

DesktopUrlOpener::~DesktopUrlOpener() { reap(); }

bool DesktopUrlOpener::open(const std::string& url) {
  std::string web = webAddressOf(url);
  if (web.empty()) {
    log::warning("refused to open an address that is not http, https or market");
    return false;
  }
  opened_.push_back(web);
  log::info("open " + web);
  reap();
  if (program_.empty()) return true;
  // The address is the program's only argument: no shell ever sees it.
  std::string prog = program_;
  char* argv[] = {prog.data(), web.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) {
    log::warning("cannot start " + program_ + " to open the address");
    return true;  // accepted; the desktop just had no opener
  }
  children_.push_back(int(pid));
  return true;
}

void DesktopUrlOpener::reap() {
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    // 0 means still running. The pid means it has ended and -1 that it cannot be waited for, so
    // both leave the list.
    if (waitpid(pid_t(*it), &status, WNOHANG) != 0) it = children_.erase(it);
    else ++it;
  }
}

std::vector<int> DesktopUrlOpener::waitForLaunched() {
  std::vector<int> codes;
  for (int pid : children_) {
    int status = 0;
    // Blocks until this child ends; one ended by a signal has no exit code and reports -1.
    if (waitpid(pid_t(pid), &status, 0) == pid_t(pid)) codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  children_.clear();
  return codes;
}

}  // namespace sk::device
