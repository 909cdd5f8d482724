#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <thread>

#include "platform/log.h"
#include "platform/store.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

const char* const kTable = "kv";
// The running battle's journal, and the last finished battle's.
const char* const kJournalTables[] = {"journal", "last_battle"};

// Files SQLite may keep beside the database. They belong to the damaged
// file: left at the old path, a hot journal would be replayed into the
// fresh database.
const char* const kSidecars[] = {"-journal", "-wal", "-shm"};

bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  if (error) *error = msg ? msg : sqlite3_errmsg(db);
  sqlite3_free(msg);
  return false;
}

// In a browser the file is in memory until the page copies it to IndexedDB.
void Persist() {
#ifdef __EMSCRIPTEN__
  EM_ASM(if (Module.persistSaves) Module.persistSaves(););
#endif
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

int ClampToInt(sqlite3_int64 v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// An empty database is ours to fill; otherwise it holds our key table with
// the two columns we write, and at most our journal besides.
bool SchemaIsOurs(sqlite3* db, std::string* error) {
  Statement tables(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
  if (!tables) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  int count = 0;
  bool ours = false;
  int rc;
  while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
    auto name = reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0));
    if (name && std::find(std::begin(kJournalTables), std::end(kJournalTables), std::string(name)) !=
                    std::end(kJournalTables))
      continue;
    ++count;
    ours = ours || (name && std::string(name) == kTable);
  }
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  if (count == 0) return true;
  if (count > 1 || !ours) {
    *error = "it holds tables that are not ours";
    return false;
  }
  Statement columns(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  if (!columns) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  sqlite3_bind_text(columns.get(), 1, kTable, -1, SQLITE_STATIC);
  std::string names;
  while (sqlite3_step(columns.get()) == SQLITE_ROW) {
    auto name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
    names += std::string(name ? name : "") + ",";
  }
  if (names != "key,value,") {
    *error = "its table has unexpected columns";
    return false;
  }
  return true;
}

bool IntegrityOk(sqlite3* db, std::string* error) {
  Statement check(db, "PRAGMA quick_check");
  if (!check) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  if (sqlite3_step(check.get()) != SQLITE_ROW) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  auto first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  if (!first || std::string(first) != "ok") {
    *error = std::string("integrity check failed: ") + (first ? first : "no result");
    return false;
  }
  return true;
}

bool LoadAll(sqlite3* db, std::map<std::string, int>* values, std::string* error) {
  Statement select(db, "SELECT key, value FROM kv");
  if (!select) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    auto key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (key) (*values)[key] = ClampToInt(sqlite3_column_int64(select.get(), 1));
  }
  if (rc != SQLITE_DONE) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// Values are read once at open and served from memory; every write goes to
// the file before it returns.
class SqliteStore : public Store {
 public:
  SqliteStore(sqlite3* db, std::string path, std::map<std::string, int> values)
      : db_(db), path_(std::move(path)), values_(std::move(values)) {}
  ~SqliteStore() override { sqlite3_close(db_); }

  int GetInt(const std::string& key, int fallback = 0) override {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
  }

  void SetInt(const std::string& key, int value) override {
    // Kept in memory even when the disk refuses, so this run stays
    // consistent with what the player did.
    values_[key] = value;
    Statement upsert(db_, "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    bool ok = bool(upsert);
    if (ok) {
      sqlite3_bind_text(upsert.get(), 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(upsert.get(), 2, value);
      ok = sqlite3_step(upsert.get()) == SQLITE_DONE;
    }
    if (ok) Persist();
    Warn(ok);
  }

  bool HasKey(const std::string& key) override { return values_.count(key) > 0; }
  std::map<std::string, int> All() override { return values_; }

  // A journal is bytes, not text. SQLite keeps a blob a blob whatever the
  // column's declared type, so the tables made for text journals serve as
  // they are; a text journal of an older game reads back as its bytes.
  void AppendJournal(const std::string& chunk) override {
    Statement add(db_, "INSERT INTO journal (chunk) VALUES (?1)");
    bool ok = bool(add);
    if (ok) {
      sqlite3_bind_blob(add.get(), 1, chunk.data(), int(chunk.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(add.get()) == SQLITE_DONE;
    }
    if (ok) Persist();
    Warn(ok);
  }

  std::string Journal() override { return Chunks("SELECT chunk FROM journal ORDER BY id"); }
  std::string LastBattleJournal() override { return Chunks("SELECT chunk FROM last_battle ORDER BY id"); }

  void ClearJournal() override {
    Statement drop(db_, "DELETE FROM journal");
    bool ok = drop && sqlite3_step(drop.get()) == SQLITE_DONE;
    if (ok) Persist();
    Warn(ok);
  }

  // One transaction: a kill halfway leaves either journal as it was.
  void FinishJournal() override {
    bool ok = Exec(db_, "BEGIN IMMEDIATE", nullptr);
    if (ok) {
      ok = Exec(db_,
                "DELETE FROM last_battle; INSERT INTO last_battle (id, chunk) SELECT id, chunk FROM journal; "
                "DELETE FROM journal; COMMIT",
                nullptr);
      if (!ok) Exec(db_, "ROLLBACK", nullptr);
    }
    if (ok) Persist();
    Warn(ok);
  }

 private:
  std::string Chunks(const char* sql) {
    std::string out;
    Statement read(db_, sql);
    if (!read) return out;
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
      auto* bytes = static_cast<const char*>(sqlite3_column_blob(read.get(), 0));
      if (bytes) out.append(bytes, size_t(sqlite3_column_bytes(read.get(), 0)));
    }
    return out;
  }

  // SQLite itself refuses to write into a file moved aside or replaced since
  // it was opened (another copy of the game may have done it): what it took
  // would be found by no later start.
  void Warn(bool ok) {
    if (ok || warned_) return;
    warned_ = true;
    if (sqlite3_extended_errcode(db_) == SQLITE_READONLY_DBMOVED)
      Log("Store: %s was moved or replaced while the game had it open; changes are kept for this run only.",
          path_.c_str());
    else
      Log("Store: cannot write to %s (%s); changes are kept for this run only.", path_.c_str(), sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  std::string path_;
  std::map<std::string, int> values_;
  bool warned_ = false;
};

class MemoryStoreWith : public MemoryStore {
 public:
  explicit MemoryStoreWith(const std::map<std::string, int>& values) {
    for (const auto& [k, v] : values) SetInt(k, v);
  }
};

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

bool AnyExists(const std::string& base) {
  std::error_code ec;
  if (fs::exists(base, ec) || ec) return true;
  for (const char* s : kSidecars)
    if (fs::exists(base + s, ec) || ec) return true;
  return false;
}

// Renames `path` (and any journal beside it) to a name nothing uses yet.
// Returns the new name, or "" with `error` set.
std::string MoveAside(const std::string& path, std::string* error) {
  const std::string stem = path + ".damaged-" + Timestamp();
  std::string aside = stem;
  for (int n = 2; AnyExists(aside); ++n) {
    if (n > 1000) {
      *error = "no free name to move it to";
      return "";
    }
    aside = stem + "-" + std::to_string(n);
  }
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) {
    *error = ec.message();
    return "";
  }
  for (const char* s : kSidecars) {
    if (fs::exists(path + s, ec)) fs::rename(path + s, aside + s, ec);
  }
  return aside;
}

sqlite3* OpenFile(const std::string& path, int flags, int busyMs, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    *error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  // Another copy of the game holding the file briefly is not damage.
  sqlite3_busy_timeout(db, std::min(busyMs, 2000));
  return db;
}

// The file says it is ours in its header, and which layout it has. A file
// from before the layout was numbered has neither (id 0, version 0).
constexpr int kApplicationId = 0x54446566;
constexpr int kSchemaVersion = 3;

// Each step brings a file from version i to i + 1.
const char* const kMigrations[kSchemaVersion] = {
    // 1: the key-value table (files from before the numbering already have it).
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value INTEGER)",
    // 2: the running battle's input journal, in the order written.
    "CREATE TABLE IF NOT EXISTS journal (id INTEGER PRIMARY KEY, chunk TEXT NOT NULL)",
    // 3: the last finished battle's journal, kept for a replay.
    "CREATE TABLE IF NOT EXISTS last_battle (id INTEGER PRIMARY KEY, chunk TEXT NOT NULL)",
};

struct Header {
  int applicationId = 0;
  int version = 0;
};

bool ReadPragma(sqlite3* db, const char* sql, int* out, std::string* error) {
  Statement read(db, sql);
  if (!read || sqlite3_step(read.get()) != SQLITE_ROW) {
    *error = sqlite3_errmsg(db);
    return false;
  }
  *out = sqlite3_column_int(read.get(), 0);
  return true;
}

bool ReadHeader(sqlite3* db, Header* header, std::string* error) {
  return ReadPragma(db, "PRAGMA application_id", &header->applicationId, error) &&
         ReadPragma(db, "PRAGMA user_version", &header->version, error);
}

enum class Outcome { Ok, Damaged, ReadOnly, Newer, Busy };

// Locked by another process: the file is fine, only not ours right now.
bool IsBusy(sqlite3* db) {
  int code = sqlite3_errcode(db) & 0xff;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

Outcome Failure(sqlite3* db) { return IsBusy(db) ? Outcome::Busy : Outcome::Damaged; }

// Ends a transaction that went wrong; the reason is taken first, as the
// rollback clears it.
Outcome Abandon(sqlite3* db) {
  Outcome outcome = Failure(db);
  Exec(db, "ROLLBACK", nullptr);
  return outcome;
}

enum class Kind { Ours, Newer, Foreign };

// Reads the header and the tables; inside one transaction, so another copy
// of the game committing its first migration meanwhile is seen wholly or not
// at all (an empty file then a stamped one read half and half looks foreign).
Kind Inspect(sqlite3* db, Header* header, std::string* error) {
  if (!ReadHeader(db, header, error)) return Kind::Foreign;
  bool ours = header->applicationId == kApplicationId;
  if (header->applicationId == 0 && header->version != 0) {
    *error = "it carries a version but not our mark";
    return Kind::Foreign;
  }
  if (!ours && header->applicationId != 0) {
    *error = "it belongs to another program";
    return Kind::Foreign;
  }
  if (ours && header->version > kSchemaVersion) {
    *error = "it was written by a newer version of the game";
    return Kind::Newer;
  }
  return SchemaIsOurs(db, error) ? Kind::Ours : Kind::Foreign;
}

// Brings a file of ours up to date step by step in one transaction: either
// every step lands or the file stays as it was. It is looked at again under
// the write lock, since another copy of the game may have prepared it (or a
// newer game taken it) after `header` was read. Every write afterwards is its
// own transaction, synced before it returns.
Outcome Prepare(sqlite3* db, Header* header, std::string* error) {
  if (!Exec(db, "PRAGMA synchronous = FULL", error)) return Failure(db);
  if (header->version == kSchemaVersion) return Outcome::Ok;
  if (!Exec(db, "BEGIN IMMEDIATE", error)) return Failure(db);
  Kind kind = Inspect(db, header, error);
  if (kind == Kind::Foreign) return Abandon(db);
  if (kind == Kind::Newer || header->version == kSchemaVersion) {
    Exec(db, "ROLLBACK", nullptr);
    return kind == Kind::Newer ? Outcome::Newer : Outcome::Ok;
  }
  for (int v = header->version; v < kSchemaVersion; ++v)
    if (!Exec(db, kMigrations[v], error)) return Abandon(db);
  std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                      "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (!Exec(db, stamp.c_str(), error) || !Exec(db, "COMMIT", error)) return Abandon(db);
  header->applicationId = kApplicationId;
  header->version = kSchemaVersion;
  return Outcome::Ok;
}

bool TableExists(sqlite3* db) {
  Statement find(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (!find) return false;
  sqlite3_bind_text(find.get(), 1, kTable, -1, SQLITE_STATIC);
  return sqlite3_step(find.get()) == SQLITE_ROW;
}

// Opens an existing file and reads it whole; `db` is left open only on Ok.
// An empty database (a zero-length file, or one with no tables and no mark)
// is a fresh save, often another copy of the game's that is being prepared.
Outcome OpenExisting(const std::string& path, int busyMs, sqlite3** db, std::map<std::string, int>* values,
                     Header* header, std::string* error) {
  *db = OpenFile(path, SQLITE_OPEN_READWRITE, busyMs, error);
  if (!*db) return Outcome::Damaged;
  Outcome outcome = Outcome::Damaged;
  Kind kind = Kind::Foreign;
  if (Exec(*db, "BEGIN", error) && IntegrityOk(*db, error)) kind = Inspect(*db, header, error);
  if (kind == Kind::Foreign) outcome = Abandon(*db);
  else Exec(*db, "COMMIT", nullptr);

  if (kind == Kind::Newer) {
    // Written by a newer game: read what can be read, write nothing.
    LoadAll(*db, values, error);
    outcome = Outcome::Newer;
  } else if (kind == Kind::Ours && sqlite3_db_readonly(*db, "main") == 1) {
    // An empty read-only file simply has nothing to load.
    if (!TableExists(*db) || LoadAll(*db, values, error)) outcome = Outcome::ReadOnly;
    else outcome = Failure(*db);
  } else if (kind == Kind::Ours) {
    outcome = Prepare(*db, header, error);
    if (outcome == Outcome::Newer) LoadAll(*db, values, error);  // taken by a newer game meanwhile
    else if (outcome == Outcome::Ok && !LoadAll(*db, values, error)) outcome = Failure(*db);
  }
  if (outcome != Outcome::Ok) {
    sqlite3_close(*db);
    *db = nullptr;
  }
  return outcome;
}

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* report, int busyWaitMs) {
  std::string note;
  auto say = [&](const std::string& s) {
    if (report) *report = s;
    else Log("%s", s.c_str());
  };
  if (report) report->clear();

  std::error_code ec;
  if (fs::exists(path, ec)) {
    sqlite3* db = nullptr;
    std::map<std::string, int> values;
    std::string why;
    Header header;
    Outcome outcome;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyWaitMs);
    while ((outcome = OpenExisting(path, busyWaitMs, &db, &values, &header, &why)) == Outcome::Busy &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(busyWaitMs, 200)));
    switch (outcome) {
      case Outcome::Busy:
        say("Saved progress " + path + " is in use by another program (" + why +
            "); it is left as it is, and progress this run is kept in memory only.");
        return std::make_unique<MemoryStore>();
      case Outcome::Ok:
        Persist();  // a migration, or a damaged file's journal rolled back
        return std::make_unique<SqliteStore>(db, path, std::move(values));
      case Outcome::Newer:
        say("Saved progress " + path + " was written by a newer version of the game (save format " +
            std::to_string(header.version) + ", this one knows up to " + std::to_string(kSchemaVersion) +
            "); it is read but left as it is, and changes made this run will not be kept.");
        return std::make_unique<MemoryStoreWith>(values);
      case Outcome::ReadOnly:
        say("Saved progress " + path + " is read-only; changes made this run will not be kept.");
        return std::make_unique<MemoryStoreWith>(values);
      case Outcome::Damaged: {
        std::string moveError;
        std::string aside = MoveAside(path, &moveError);
        if (aside.empty()) {
          say("Saved progress " + path + " is unreadable (" + why + ") and could not be moved aside (" +
              moveError + "); progress this run is kept in memory only.");
          return std::make_unique<MemoryStore>();
        }
        note = "Saved progress " + path + " was unreadable (" + why + "); it was moved to " + aside +
               " and a fresh one was started.";
        break;
      }
    }
  }

  std::string why;
  sqlite3* db = OpenFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, busyWaitMs, &why);
  Header fresh;
  if (db && Prepare(db, &fresh, &why) != Outcome::Ok) {
    sqlite3_close(db);
    db = nullptr;
  }
  if (!db) {
    if (!note.empty()) note += " ";
    say(note + "Could not create saved progress at " + path + " (" + why +
        "); progress this run is kept in memory only.");
    return std::make_unique<MemoryStore>();
  }
  if (!note.empty()) say(note);
  Persist();  // the new file, and the damaged one under its new name
  return std::make_unique<SqliteStore>(db, path, std::map<std::string, int>{});
}

}  // namespace eng
