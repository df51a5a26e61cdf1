// The platform log: levels, one line per call, an optional capture for tests.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace sk {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

namespace log {
void write(LogLevel level, std::string_view text);
inline void debug(std::string_view t) { write(LogLevel::Debug, t); }
inline void info(std::string_view t) { write(LogLevel::Info, t); }
inline void warning(std::string_view t) { write(LogLevel::Warning, t); }
inline void error(std::string_view t) { write(LogLevel::Error, t); }
void setMinLevel(LogLevel level);
// A sink sees every line at or above the minimum level; used by tests to read the log.
using Sink = std::function<void(LogLevel, std::string_view)>;
int addSink(Sink sink);
void removeSink(int id);
void setQuiet(bool quiet);  // stop printing to stderr (sinks still run)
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
