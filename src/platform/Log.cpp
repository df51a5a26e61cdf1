#include "platform/Log.h"

#include <cstdio>
#include <map>

namespace sk {
namespace {
struct LogState {
  LogLevel min = LogLevel::Info;
  bool quiet = false;
  int next = 1;
  std::map<int, log::Sink> sinks;
};
LogState& state() {
  static LogState s;
  return s;
}
const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

// Control characters reach neither the terminal nor the log as they are: text from outside (a
// feed, a plugin message, a file) could otherwise move the cursor, clear the screen or forge a
// line. They are written as escapes; one call stays one line.
bool hasControl(std::string_view t) {
  for (unsigned char c : t)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}
std::string escaped(std::string_view t) {
  std::string out;
  out.reserve(t.size() + 8);
  for (unsigned char c : t) {
    if (c >= 0x20 && c != 0x7f) {
      out.push_back(char(c));
      continue;
    }
    static const char* hex = "0123456789abcdef";
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += "\\x"; out.push_back(hex[c >> 4]); out.push_back(hex[c & 15]); break;
    }
  }
  return out;
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) {
  auto& s = state();
  if (level < s.min) return;
  std::string safe;
  if (hasControl(text)) {
    safe = escaped(text);
    text = safe;
  }
  if (!s.quiet) std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(text.size()), text.data());
  for (auto& [id, sink] : s.sinks) sink(level, text);
}
void setMinLevel(LogLevel level) { state().min = level; }
int addSink(Sink sink) {
  auto& s = state();
  int id = s.next++;
  s.sinks[id] = std::move(sink);
  return id;
}
void removeSink(int id) { state().sinks.erase(id); }
void setQuiet(bool quiet) { state().quiet = quiet; }
}  // namespace log

LogCapture::LogCapture() {
  id_ = log::addSink([this](LogLevel, std::string_view t) {
    text_.append(t);
    text_.push_back('\n');
  });
}
LogCapture::~LogCapture() { log::removeSink(id_); }
bool LogCapture::contains(std::string_view t) const { return text_.find(t) != std::string::npos; }
int LogCapture::count(std::string_view t) const {
  int n = 0;
  for (size_t p = text_.find(t); p != std::string::npos; p = text_.find(t, p + 1)) ++n;
  return n;
}

}  // namespace sk
