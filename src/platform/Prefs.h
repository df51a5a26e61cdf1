// The key-value preference store (int, float, text), kept in SQLite in the player's data folder.
// A store that cannot be opened or holds garbage is moved aside and the game runs on defaults.
#pragma once
#include <map>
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

  // Opens (or creates) the file; false when it could not, in which case values stay in memory.
  bool open(const std::string& path);
  bool persistent() const { return db_ != nullptr; }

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

 private:
  using Value = std::variant<int, float, std::string>;
  void store(const std::string& key, const Value& v);
  bool loadAll();
  std::map<std::string, Value> values_;
  sqlite3* db_ = nullptr;
  std::string path_;
};

}  // namespace sk
