/*
 * Wraps one SQLite connection that falls back to memory when its file cannot be opened. open()
 * must come first; until it has a connection, run() reports false and query() gives no rows. Both
 * go through prepare(), which compiles the statement and binds its values, and both finalize it
 * before returning, so no statement outlives a call. SQL errors are logged with path_ and reported
 * by the return value.
 */
#include "platform/device/LocalDatabase.h"

#include <sqlite3.h>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace sk::device {

// The empty answer is what open() takes as a request for memory.
std::string LocalDatabase::inDataFolder(const std::string& file) {
  Engine* e = Engine::current();
  return e && !e->dataDir().empty() ? files::join(e->dataDir(), file) : std::string();
}

LocalDatabase::~LocalDatabase() {
  if (db_) sqlite3_close(db_);
}

bool LocalDatabase::open(const std::string& path, const std::string& schema) {
  // Opening again drops the earlier connection, and with it whatever was held only in memory.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  path_ = path;
  persistent_ = false;
  if (!path.empty()) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
      // A second game on the same folder waits a moment instead of failing at once.
      sqlite3_busy_timeout(db_, 200);
      persistent_ = true;
    } else {
      // SQLite usually hands back a handle even when opening fails. It supplies the error text and
      // must still be closed.
      log::warning("cannot open " + path + " (" + (db_ ? sqlite3_errmsg(db_) : "no memory") +
                   "); kept in memory for this run");
      if (db_) sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  // Reached with no handle after an empty path or a failed file.
  if (!db_ && sqlite3_open(":memory:", &db_) != SQLITE_OK) {
    db_ = nullptr;
    return false;
  }
  char* err = nullptr;
  if (sqlite3_exec(db_, schema.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    log::warning(path + ": " + (err ? err : "schema failed"));
    sqlite3_free(err);
    return false;
  }
  return true;
}

// The caller owns the returned statement and must finalize it; null means there is nothing to
// finalize.
sqlite3_stmt* LocalDatabase::prepare(const std::string& sql, const std::vector<Value>& params) {
  if (!db_) return nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
    log::warning(path_ + ": " + sqlite3_errmsg(db_));
    return nullptr;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    // SQLite numbers parameters from 1, so params[0] binds to the first question mark.
    int at = int(i) + 1;
    if (v.kind == Value::Kind::Int) sqlite3_bind_int64(st, at, v.i);
    else if (v.kind == Value::Kind::Text) sqlite3_bind_text(st, at, v.s.data(), int(v.s.size()), SQLITE_TRANSIENT);
    else sqlite3_bind_null(st, at);
  }
  return st;
}

bool LocalDatabase::run(const std::string& sql, const std::vector<Value>& params) {
  sqlite3_stmt* st = prepare(sql, params);
  if (!st) return false;
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  // A row is fine too: the statement is stepped once and any result is ignored.
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    log::warning(path_ + ": " + sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

std::vector<LocalDatabase::Row> LocalDatabase::query(const std::string& sql, const std::vector<Value>& params) {
  std::vector<Row> rows;
  sqlite3_stmt* st = prepare(sql, params);
  if (!st) return rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Row r;
    int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER: r.emplace_back(int64_t(sqlite3_column_int64(st, c))); break;
        case SQLITE_NULL: r.emplace_back(); break;
        default: {
          // Column types other than integer and null are read as text. The text is fetched before
          // its byte count, because fetching may convert the value and change its size.
          const unsigned char* t = sqlite3_column_text(st, c);
          r.emplace_back(std::string(t ? reinterpret_cast<const char*>(t) : "", size_t(sqlite3_column_bytes(st, c))));
        }
      }
    }
    rows.push_back(std::move(r));
  }
  // Rows read before an error are still returned.
  if (rc != SQLITE_DONE) log::warning(path_ + ": " + sqlite3_errmsg(db_));
  sqlite3_finalize(st);
  return rows;
}

}  // namespace sk::device
