#include "platform/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <cstring>

#include "platform/Files.h"
#include "platform/Log.h"

namespace sk {

namespace {
// SQLite's own file calls go through the platform's file layer, so the tests that fail file
// operations reach the preferences too. Set once, before the first connection.
int osOpen(const char* p, int flags, int mode) { return files::sys::open(p, flags, mode_t(mode)); }
int osClose(int fd) { return files::sys::close(fd); }
int osAccess(const char* p, int mode) { return files::sys::access(p, mode); }
int osStat(const char* p, struct stat* st) { return files::sys::stat(p, st); }
int osFstat(int fd, struct stat* st) { return files::sys::fstat(fd, st); }
int osFtruncate(int fd, off_t n) { return files::sys::ftruncate(fd, n); }
ssize_t osRead(int fd, void* b, size_t n) { return files::sys::read(fd, b, n); }
ssize_t osPread(int fd, void* b, size_t n, off_t at) { return files::sys::pread(fd, b, n, at); }
ssize_t osWrite(int fd, const void* b, size_t n) { return files::sys::write(fd, b, n); }
ssize_t osPwrite(int fd, const void* b, size_t n, off_t at) { return files::sys::pwrite(fd, b, n, at); }
int osUnlink(const char* p) { return files::sys::unlink(p); }
int osMkdir(const char* p, mode_t m) { return files::sys::mkdir(p, m); }

void routeThroughFileLayer() {
  static const bool done = [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || !vfs->xSetSystemCall) return false;
    const std::pair<const char*, sqlite3_syscall_ptr> calls[] = {
        {"open", sqlite3_syscall_ptr(osOpen)},       {"close", sqlite3_syscall_ptr(osClose)},
        {"access", sqlite3_syscall_ptr(osAccess)},   {"stat", sqlite3_syscall_ptr(osStat)},
        {"fstat", sqlite3_syscall_ptr(osFstat)},     {"ftruncate", sqlite3_syscall_ptr(osFtruncate)},
        {"read", sqlite3_syscall_ptr(osRead)},       {"pread", sqlite3_syscall_ptr(osPread)},
        {"pread64", sqlite3_syscall_ptr(osPread)},   {"write", sqlite3_syscall_ptr(osWrite)},
        {"pwrite", sqlite3_syscall_ptr(osPwrite)},   {"pwrite64", sqlite3_syscall_ptr(osPwrite)},
        {"unlink", sqlite3_syscall_ptr(osUnlink)},   {"mkdir", sqlite3_syscall_ptr(osMkdir)},
    };
    // A call this build of SQLite does not use is simply not there (SQLITE_NOTFOUND).
    for (auto& [name, fn] : calls) vfs->xSetSystemCall(vfs, name, fn);
    return true;
  }();
  (void)done;
}

int exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
  sqlite3_free(err);
  return rc;
}

// Only SQLite's own verdict makes a file corrupt; anything else may pass.
bool isCorrupt(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A file that does not start as every SQLite database starts is what SQLite calls "not a
// database". Checked before SQLite opens it: SQLite would delete the journal files beside it
// when the connection closes, and those are kept with it.
bool headerIsForeign(const std::string& path) {
  int fd = files::sys::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[16] = {};
  ssize_t n = files::sys::read(fd, head, sizeof head);
  files::sys::close(fd);
  static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  return n == ssize_t(sizeof head) && std::memcmp(head, kMagic, sizeof head) != 0;
}

std::string describe(sqlite3* db, int rc) {
  std::string why = sqlite3_errstr(rc);
  if (db) {
    std::string msg = sqlite3_errmsg(db);
    if (!msg.empty() && msg != why) why += ": " + msg;
  }
  return why;
}
}  // namespace

Prefs::Prefs() = default;
Prefs::~Prefs() {
  if (hasUnsavedChanges() && !flush())
    log::error("preferences: " + std::to_string(pending_.size()) + " changed settings could not be written to " + path_);
  if (db_) sqlite3_close(db_);
}

bool Prefs::open(const std::string& path) {
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  path_ = path;
  values_.clear();
  pending_.clear();
  deleteAllPending_ = false;
  troubleLogged_ = false;
  return connect();
}

bool Prefs::connect() {
  if (path_.empty()) return false;
  routeThroughFileLayer();
  if (headerIsForeign(path_) && !setAsideCorrupt(sqlite3_errstr(SQLITE_NOTADB))) return false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::map<std::string, Value> loaded;
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, busyTimeoutMs_);
      rc = exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
      if (rc == SQLITE_OK)
        rc = exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
                      "ivalue INTEGER, fvalue REAL, svalue TEXT)");
      if (rc == SQLITE_OK) {
        db_ = db;
        rc = loadAll(loaded);
        db_ = nullptr;
      }
    }
    if (rc == SQLITE_OK) {
      db_ = db;
      // What changed in memory while the file could not be used stands over what the file says.
      if (!deleteAllPending_)
        for (auto& [k, v] : loaded) values_.try_emplace(k, v);
      for (auto& [k, v] : pending_)
        if (!v) values_.erase(k);
      return flush();
    }
    std::string why = describe(db, rc);
    const bool corrupt = isCorrupt(rc) && attempt < 2;
    // A read that failed once can look like a damaged page: only a second verdict counts. The
    // file is set aside before the connection closes, as closing would delete its journal files.
    const bool aside = corrupt && attempt == 1 && setAsideCorrupt(why);
    if (db) sqlite3_close(db);
    if (corrupt && (attempt == 0 || aside)) continue;
    if (!corrupt) passingTrouble(why);
    return false;
  }
  return false;
}

bool Prefs::setAsideCorrupt(const std::string& why) {
  log::warning("preferences at " + path_ + " are unusable (" + why + "); a fresh store replaces them");
  // The journal files belong to the database: they go with it, never deleted.
  if (files::probe(path_).kind == files::Kind::File && !files::moveAside(path_, "is not a preference store", {"-wal", "-shm"})) {
    passingTrouble("the damaged file cannot be moved aside");
    return false;
  }
  // Everything the game holds is written to the fresh store.
  for (auto& [k, v] : values_) pending_[k] = v;
  deleteAllPending_ = false;
  return true;
}

void Prefs::passingTrouble(const std::string& why) {
  if (troubleLogged_) return;
  troubleLogged_ = true;
  log::warning("preferences at " + path_ + " cannot be written now (" + why +
               "); using defaults and the settings changed in memory, written as soon as the file can be used");
}

int Prefs::loadAll(std::map<std::string, Value>& out) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) continue;
    std::string key(reinterpret_cast<const char*>(k));
    switch (sqlite3_column_int(st, 1)) {
      case 0: out[key] = int(sqlite3_column_int(st, 2)); break;
      case 1: out[key] = float(sqlite3_column_double(st, 3)); break;
      case 2: {
        const unsigned char* s = sqlite3_column_text(st, 4);
        out[key] = std::string(s ? reinterpret_cast<const char*>(s) : "");
        break;
      }
      default: log::warning("preferences: ignoring key " + key + " of unknown kind"); break;
    }
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool Prefs::flush() {
  if (!hasUnsavedChanges()) return true;
  if (path_.empty()) return false;
  if (!db_) return connect();  // connecting writes what waits
  int rc = exec(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && deleteAllPending_) rc = exec(db_, "DELETE FROM prefs");
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
    const auto& [key, value] = *it;
    sqlite3_stmt* st = nullptr;
    const char* sql = value ? "INSERT OR REPLACE INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?,?,?,?,?)"
                            : "DELETE FROM prefs WHERE key = ?";
    rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) break;
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (value) {
      sqlite3_bind_int(st, 2, int(value->index()));
      if (auto p = std::get_if<int>(&*value)) sqlite3_bind_int(st, 3, *p);
      if (auto p = std::get_if<float>(&*value)) sqlite3_bind_double(st, 4, *p);
      if (auto p = std::get_if<std::string>(&*value)) sqlite3_bind_text(st, 5, p->c_str(), -1, SQLITE_TRANSIENT);
    }
    rc = sqlite3_step(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(st);
  }
  if (rc == SQLITE_OK) rc = exec(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    std::string why = describe(db_, rc);
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    if (isCorrupt(rc) && !recovering_) {
      // Open it again: a passing read error clears, a real corruption is set aside there and
      // everything the game holds goes into a fresh store.
      sqlite3_close(db_);
      db_ = nullptr;
      recovering_ = true;
      bool ok = connect();
      recovering_ = false;
      return ok;
    }
    passingTrouble(why);
    return false;
  }
  pending_.clear();
  deleteAllPending_ = false;
  if (troubleLogged_) {
    log::info("preferences written to " + path_ + " again");
    troubleLogged_ = false;
  }
  return true;
}

void Prefs::store(const std::string& key, const Value& v) {
  values_[key] = v;
  if (path_.empty()) return;
  pending_[key] = v;
  flush();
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
  if (path_.empty()) return;
  pending_[key] = std::nullopt;
  flush();
}

void Prefs::deleteAll() {
  values_.clear();
  if (path_.empty()) return;
  pending_.clear();
  deleteAllPending_ = true;
  flush();
}

}  // namespace sk
