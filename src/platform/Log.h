// The platform log: levels, one line per call, an optional capture for tests. Every line goes
// to the log file in the data folder once it is open; the console shows only what a player
// must know (notices, warnings, errors) unless asked for more.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace sk {

enum class LogLevel { Debug = 0, Info = 1, Notice = 2, Warning = 3, Error = 4 };

namespace log {
void write(LogLevel level, std::string_view text);
inline void debug(std::string_view t) { write(LogLevel::Debug, t); }
inline void info(std::string_view t) { write(LogLevel::Info, t); }
// What the player must know at the console (where a screenshot went, a silent game).
inline void notice(std::string_view t) { write(LogLevel::Notice, t); }
inline void warning(std::string_view t) { write(LogLevel::Warning, t); }
inline void error(std::string_view t) { write(LogLevel::Error, t); }
void setMinLevel(LogLevel level);
// A sink sees every line at or above the minimum level; used by tests to read the log.
using Sink = std::function<void(LogLevel, std::string_view)>;
int addSink(Sink sink);
void removeSink(int id);
void setQuiet(bool quiet);  // stop printing to stderr (sinks still run)
// Lines below this level reach the file and the sinks but not the console (default: all).
void setConsoleLevel(LogLevel level);
LogLevel consoleLevel();
// From now on every line also goes to `dir`/skarnorid.log. The logs of the last runs move to
// skarnorid.log.1 .. .3; a file stops growing at kMaxFileBytes with a line saying so. Lines
// written before the file opened are put in it first. False when the file cannot be made.
constexpr size_t kMaxFileBytes = 4u << 20;
bool openFile(const std::string& dir);
void closeFile();
std::string filePath();  // the open log file, or empty
}  // namespace log

// Collects log lines while alive; tests assert on them.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool contains(std::string_view text) const;
  int count(std::string_view text) const;
  const std::string& text() const { return text_; }

 private:
  int id_;
  std::string text_;
};

}  // namespace sk
