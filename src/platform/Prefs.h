// The key-value preference store (int, float, text), kept in SQLite in the player's data folder.
// Only a database SQLite itself reports as corrupt is moved aside (with its -wal and -shm
// files); a full disk, an I/O error or a lock is a passing trouble: the values stay in memory,
// the game plays on, and what was changed is written at the next write that finds the file usable.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <variant>

struct sqlite3;

namespace sk {

class Prefs {
 public:
  Prefs();  // in memory only, until open()
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // How long a read or write waits for another connection's lock before it counts as a passing
  // trouble; set before open().
  static constexpr int kBusyTimeoutMs = 2000;
  void setBusyTimeout(int ms) { busyTimeoutMs_ = ms; }

  // Opens (or creates) the file; false when it cannot be used now, in which case values stay in
  // memory and the file is tried again at the next write.
  bool open(const std::string& path);
  bool persistent() const { return db_ != nullptr; }
  // Writes what is waiting; true when every change is on disk.
  bool flush();
  bool hasUnsavedChanges() const { return deleteAllPending_ || !pending_.empty(); }

  void setInt(const std::string& key, int v);
  void setFloat(const std::string& key, float v);
  void setString(const std::string& key, const std::string& v);
  // A key of another type reads as the default.
  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0) const;
  std::string getString(const std::string& key, const std::string& def = "") const;
  bool hasKey(const std::string& key) const;
  void deleteKey(const std::string& key);
  void deleteAll();

  using Value = std::variant<int, float, std::string>;
  // Every key with its value (what a recorded run starts from).
  const std::map<std::string, Value>& all() const { return values_; }

 private:
  void store(const std::string& key, const Value& v);
  bool connect();
  int loadAll(std::map<std::string, Value>& out);
  void passingTrouble(const std::string& why);
  bool setAsideCorrupt(const std::string& why);
  std::map<std::string, Value> values_;
  // Changed in memory and not yet on disk; an empty value is a deleted key.
  std::map<std::string, std::optional<Value>> pending_;
  bool deleteAllPending_ = false;
  bool troubleLogged_ = false;
  bool recovering_ = false;
  int busyTimeoutMs_ = kBusyTimeoutMs;
  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace sk
