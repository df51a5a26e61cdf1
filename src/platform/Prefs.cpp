#include "platform/Prefs.h"

#include <sqlite3.h>

#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

Prefs::Prefs() = default;
Prefs::~Prefs() {
  if (db_) sqlite3_close(db_);
}

static bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    log::warning(std::string("preferences: ") + (err ? err : "error"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

bool Prefs::open(const std::string& path) {
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  path_ = path;
  values_.clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK;
    if (ok) {
      db_ = db;
      ok = exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") &&
           exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                    "ivalue INTEGER, fvalue REAL, svalue TEXT)") &&
           loadAll();
    }
    if (ok) return true;
    std::string why = db ? sqlite3_errmsg(db) : "cannot open";
    if (db) sqlite3_close(db);
    db_ = nullptr;
    values_.clear();
    log::warning("preferences at " + path + " are unusable (" + why + "); using defaults");
    if (attempt == 0 && files::exists(path)) {
      if (!files::moveAside(path, "is not a preference store")) break;
      files::remove(path + "-wal");
      files::remove(path + "-shm");
      continue;
    }
    break;
  }
  return false;
}

bool Prefs::loadAll() {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs", -1, &st, nullptr) != SQLITE_OK)
    return false;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) continue;
    std::string key(reinterpret_cast<const char*>(k));
    switch (sqlite3_column_int(st, 1)) {
      case 0: values_[key] = int(sqlite3_column_int(st, 2)); break;
      case 1: values_[key] = float(sqlite3_column_double(st, 3)); break;
      case 2: {
        const unsigned char* s = sqlite3_column_text(st, 4);
        values_[key] = std::string(s ? reinterpret_cast<const char*>(s) : "");
        break;
      }
      default: log::warning("preferences: ignoring key " + key + " of unknown kind"); break;
    }
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

void Prefs::store(const std::string& key, const Value& v) {
  values_[key] = v;
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?,?,?,?,?)",
                         -1, &st, nullptr) != SQLITE_OK) {
    log::warning(std::string("preferences: ") + sqlite3_errmsg(db_));
    return;
  }
  sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, int(v.index()));
  if (auto p = std::get_if<int>(&v)) sqlite3_bind_int(st, 3, *p);
  if (auto p = std::get_if<float>(&v)) sqlite3_bind_double(st, 4, *p);
  if (auto p = std::get_if<std::string>(&v)) sqlite3_bind_text(st, 5, p->c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) log::warning(std::string("preferences: ") + sqlite3_errmsg(db_));
  sqlite3_finalize(st);
}

void Prefs::setInt(const std::string& key, int v) { store(key, v); }
void Prefs::setFloat(const std::string& key, float v) { store(key, v); }
void Prefs::setString(const std::string& key, const std::string& v) { store(key, v); }

int Prefs::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto p = std::get_if<int>(&it->second);
  return p ? *p : def;
}
float Prefs::getFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto p = std::get_if<float>(&it->second);
  return p ? *p : def;
}
std::string Prefs::getString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  auto p = std::get_if<std::string>(&it->second);
  return p ? *p : def;
}
bool Prefs::hasKey(const std::string& key) const { return values_.count(key) > 0; }

void Prefs::deleteKey(const std::string& key) {
  values_.erase(key);
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?", -1, &st, nullptr) != SQLITE_OK) return;
  sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(st);
  sqlite3_finalize(st);
}

void Prefs::deleteAll() {
  values_.clear();
  if (db_) exec(db_, "DELETE FROM prefs");
}

}  // namespace sk
