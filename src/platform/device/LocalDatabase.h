// A small SQLite file of a desktop peer in the data folder (the notification schedule, the
// local games service). Opening it never throws: a file that cannot be opened leaves the peer
// working in memory for this run, with a log line, and the file untouched.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sk::device {

class LocalDatabase {
 public:
  // One bound value or column: null, integer or text.
  struct Value {
    enum class Kind { Null, Int, Text } kind = Kind::Null;
    int64_t i = 0;
    std::string s;
    Value() = default;
    Value(int64_t v) : kind(Kind::Int), i(v) {}
    Value(int v) : kind(Kind::Int), i(v) {}
    Value(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    Value(const char* v) : kind(Kind::Text), s(v) {}
    static Value null() { return {}; }
    bool isNull() const { return kind == Kind::Null; }
  };
  using Row = std::vector<Value>;

  LocalDatabase() = default;
  ~LocalDatabase();
  LocalDatabase(const LocalDatabase&) = delete;
  LocalDatabase& operator=(const LocalDatabase&) = delete;

  // `file` in the current engine's data folder; empty (in memory) without one.
  static std::string inDataFolder(const std::string& file);
  // Opens `path` (in memory when empty or when the file cannot be opened) and runs `schema`.
  bool open(const std::string& path, const std::string& schema);
  const std::string& path() const { return path_; }
  bool persistent() const { return persistent_; }
  // One statement with `?` parameters; false (logged) on an error.
  bool run(const std::string& sql, const std::vector<Value>& params = {});
  std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {});

 private:
  sqlite3_stmt* prepare(const std::string& sql, const std::vector<Value>& params);
  sqlite3* db_ = nullptr;
  std::string path_;
  bool persistent_ = false;
};

}  // namespace sk::device
