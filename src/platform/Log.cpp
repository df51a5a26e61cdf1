/*
 * Filters, escapes and formats each log message, then hands it to stderr, the log file and the
 * registered sinks. The functions share one state object, and write is where the outputs meet: the
 * minimum level drops a message for them all, while the quiet flag and console level hold back
 * stderr alone. While no file is open, lines wait in a bounded queue that the next successful
 * openFile empties into the new file. LogCapture is a sink that lives as long as its object.
 */
#include "platform/Log.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>

namespace sk {
namespace {
struct LogState {
  LogLevel min = LogLevel::Info;
  LogLevel console = LogLevel::Debug;
  bool quiet = false;
  std::FILE* file = nullptr;
  std::string path;
  size_t written = 0;
  bool full = false;
  std::deque<std::string> early;  // lines before the file opened, a bounded few
  int next = 1;
  std::map<int, log::Sink> sinks;
};
// Built on first use, so code that logs during static initialisation finds it ready.
LogState& state() {
  static LogState s;
  return s;
}
const char* levelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Notice: return "notice";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

// Control characters reach neither the terminal nor the log as they are: text from outside (a
// feed, a plugin message, a file) could otherwise move the cursor, clear the screen or forge a
// line. They are written as escapes; one call stays one line.
bool hasControl(std::string_view t) {
  // The bytes are read as unsigned; with a signed char, UTF-8 bytes from 0x80 up would be negative
  // and count as control characters.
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
      // Two hex digits, high half first: byte 0x1b becomes \x1b.
      default: out += "\\x"; out.push_back(hex[c >> 4]); out.push_back(hex[c & 15]); break;
    }
  }
  return out;
}

constexpr size_t kEarlyLines = 500;
constexpr int kKeptLogs = 3;

void toFile(LogState& s, const std::string& line) {
  if (!s.file) {
    // At the limit the oldest line makes room, so the latest 500 survive.
    if (s.early.size() == kEarlyLines) s.early.pop_front();
    s.early.push_back(line);
    return;
  }
  if (s.full) return;
  // A line that would end exactly at the limit still fits. Once one does not, the full flag stays
  // set until the next openFile, so a shorter line cannot slip in after the notice.
  if (s.written + line.size() > log::kMaxFileBytes) {
    std::fputs("[notice] the log is full; later lines are not kept\n", s.file);
    std::fflush(s.file);
    s.full = true;
    return;
  }
  std::fputs(line.c_str(), s.file);
  std::fflush(s.file);  // a crash keeps what led to it
  s.written += line.size();
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) {
  auto& s = state();
  if (level < s.min) return;
  // Declared outside the if because text becomes a view into it and is used to the end of the
  // function.
  std::string safe;
  if (hasControl(text)) {
    safe = escaped(text);
    text = safe;
  }
  std::string line = std::string("[") + levelName(level) + "] ";
  line.append(text);
  line.push_back('\n');
  if (!s.quiet && level >= s.console) std::fputs(line.c_str(), stderr);
  toFile(s, line);
  // Sinks run in id order and get the escaped text without level tag or newline. A sink must not
  // remove itself here, as that erases the entry the loop stands on.
  for (auto& [id, sink] : s.sinks) sink(level, text);
}

void setConsoleLevel(LogLevel level) { state().console = level; }
LogLevel consoleLevel() { return state().console; }

bool openFile(const std::string& dir) {
  namespace fs = std::filesystem;
  auto& s = state();
  closeFile();
  std::error_code ec;
  fs::path p = fs::path(dir) / "skarnorid.log";
  // Goes from the oldest name down, .2 to .3, then .1 to .2, then the current log to .1, so each
  // name is vacated before the next file takes it.
  for (int i = kKeptLogs; i >= 1; --i) {
    fs::path from = i == 1 ? p : fs::path(p.string() + "." + std::to_string(i - 1));
    fs::path to = p.string() + "." + std::to_string(i);
    if (fs::exists(from, ec)) fs::rename(from, to, ec);
  }
  s.file = std::fopen(p.string().c_str(), "w");
  if (!s.file) return false;
  s.path = p.string();
  s.written = 0;
  s.full = false;
  std::deque<std::string> early;
  early.swap(s.early);
  for (const std::string& line : early) toFile(s, line);
  return true;
}

void closeFile() {
  auto& s = state();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.path.clear();
}

std::string filePath() { return state().path; }
void setMinLevel(LogLevel level) { state().min = level; }
int addSink(Sink sink) {
  auto& s = state();
  // Ids are not reused, so removing an old id again cannot hit a newer sink.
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
// The sink holds this object's address, so it has to go before text_ does.
LogCapture::~LogCapture() { log::removeSink(id_); }
bool LogCapture::contains(std::string_view t) const { return text_.find(t) != std::string::npos; }
int LogCapture::count(std::string_view t) const {
  int n = 0;
  // Advances by one character, so overlapping matches count: "aa" is found twice in "aaa".
  for (size_t p = text_.find(t); p != std::string::npos; p = text_.find(t, p + 1)) ++n;
  return n;
}

}  // namespace sk
