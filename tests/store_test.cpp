#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include <unistd.h>

#include "game/session.h"
#include "menus/resume_offer.h"
#include "platform/backend.h"
#include "platform/store.h"

namespace fs = std::filesystem;

namespace {

class StoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("store-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "progress.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteBytes(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }

  static std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Every file in the folder other than the live one.
  std::set<fs::path> AsideFiles() const {
    std::set<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path() != path_) out.insert(e.path());
    return out;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(StoreFile, ValuesSurviveReopenAndAbsentKeysReadFallback) {
  {
    std::string report = "stale";
    auto store = eng::OpenSqliteStore(path_, &report);
    EXPECT_EQ(report, "");
    EXPECT_EQ(store->GetInt("Never"), 0);
    EXPECT_EQ(store->GetInt("Never", 7), 7);
    EXPECT_FALSE(store->HasKey("Never"));
    store->SetInt("Level", 3);
    store->SetInt("Level", 4);  // a rewrite replaces, it does not add a row
    store->SetInt("Min", INT_MIN);
    store->SetInt("Max", INT_MAX);
    store->SetInt("Zero", 0);
  }
  std::string report;
  auto store = eng::OpenSqliteStore(path_, &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(store->All(), (std::map<std::string, int>{{"Level", 4}, {"Max", INT_MAX}, {"Min", INT_MIN}, {"Zero", 0}}));
  EXPECT_TRUE(store->HasKey("Zero"));  // written 0 is still a key
  EXPECT_EQ(store->GetInt("Never"), 0);
  EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(StoreFile, WriteIsOnDiskBeforeSetIntReturns) {
  auto store = eng::OpenSqliteStore(path_);
  store->SetInt("Star1", 3);
  // A second reader, while the first store is still open.
  auto other = eng::OpenSqliteStore(path_);
  EXPECT_EQ(other->GetInt("Star1"), 3);
}

const std::string kOurTable = "CREATE TABLE kv (key TEXT PRIMARY KEY, value INTEGER);";

// A database made by `sql`; returns its bytes.
std::string MadeFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The file another copy of the game has just made, or one emptied: a fresh
// save, prepared where it is.
TEST_F(StoreFile, EmptyFileIsTakenAsFreshNotDamaged) {
  const std::pair<const char*, const char*> cases[] = {
      {"zero bytes", nullptr},
      {"one page, no tables", "PRAGMA user_version = 0"},
      {"every table dropped", "CREATE TABLE t (x); DROP TABLE t"},
  };
  for (const auto& [kind, sql] : cases) {
    SCOPED_TRACE(kind);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (sql) MadeFile(path_, sql);
    else WriteBytes("");
    std::string report;
    auto store = eng::OpenSqliteStore(path_, &report);
    EXPECT_EQ(report, "");
    store->SetInt("a", 1);
    store.reset();
    EXPECT_EQ(eng::OpenSqliteStore(path_, &report)->GetInt("a"), 1);
    EXPECT_EQ(report, "");
    EXPECT_TRUE(AsideFiles().empty());
  }
}

std::pair<int, int> MarkAndVersion(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  auto read = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
  };
  std::pair<int, int> out{read("PRAGMA application_id"), read("PRAGMA user_version")};
  sqlite3_close(db);
  return out;
}

std::string ForeignDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE photos (id INTEGER, data BLOB)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(StoreFile, DamagedFileIsMovedAsideIntactAndFreshStoreWorks) {
  const std::string cases[] = {
      "garbage",
      "header then junk",
      "foreign database",
      "our table under another program's mark",
  };
  for (const std::string& kind : cases) {
    SCOPED_TRACE(kind);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::string bytes;
    if (kind == "garbage") bytes = std::string(3000, '\x5a') + "not a database at all";
    if (kind == "header then junk") bytes = std::string("SQLite format 3") + '\0' + std::string(4096, '\x01');
    if (kind == "foreign database") bytes = ForeignDatabase(path_);
    else if (kind == "our table under another program's mark")
      bytes = MadeFile(path_, "PRAGMA application_id = 1234; " + kOurTable);
    else WriteBytes(bytes);

    std::string report;
    auto store = eng::OpenSqliteStore(path_, &report);
    ASSERT_NE(store, nullptr);
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    const fs::path moved = *aside.begin();
    EXPECT_EQ(ReadBytes(moved), bytes);
    EXPECT_NE(report.find(path_), std::string::npos) << report;
    EXPECT_NE(report.find(moved.string()), std::string::npos) << report;

    EXPECT_EQ(store->GetInt("Level"), 0);
    store->SetInt("Level", 2);
    store.reset();
    report.clear();
    EXPECT_EQ(eng::OpenSqliteStore(path_, &report)->GetInt("Level"), 2);
    EXPECT_EQ(report, "");
  }
}

TEST_F(StoreFile, SecondDamagedFileGetsItsOwnName) {
  const std::string first = "first damaged file";
  const std::string second = "second damaged file";
  WriteBytes(first);
  eng::OpenSqliteStore(path_);
  WriteBytes(second);  // the fresh database is damaged in turn, within the same second
  std::string report;
  eng::OpenSqliteStore(path_, &report);
  EXPECT_FALSE(report.empty());

  std::set<std::string> contents;
  for (const auto& p : AsideFiles()) contents.insert(ReadBytes(p));
  EXPECT_EQ(contents, (std::set<std::string>{first, second}));
}

// A healthy file another program holds under a write lock is busy, not
// damaged: it stays where it is, untouched, and the run goes on in memory.
TEST_F(StoreFile, LockedFileIsLeftInPlaceAndTheRunUsesMemory) {
  eng::OpenSqliteStore(path_)->SetInt("Star1", 3);
  std::string before = ReadBytes(path_);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string report;
  auto locked = eng::OpenSqliteStore(path_, &report, 300);
  EXPECT_NE(report.find("in use by another program"), std::string::npos) << report;
  EXPECT_TRUE(AsideFiles().empty() || AsideFiles() == std::set<fs::path>{path_ + "-journal"});
  locked->SetInt("Star2", 1);  // kept for this run, not written
  EXPECT_EQ(locked->GetInt("Star2"), 1);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(ReadBytes(path_), before);
  auto reopened = eng::OpenSqliteStore(path_, &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(reopened->GetInt("Star1"), 3);
}

// Files from before the layout was numbered carry no mark and version 0.
TEST_F(StoreFile, AnOlderFileIsBroughtUpToDateInPlaceAndKeepsItsProgress) {
  MadeFile(path_, kOurTable + "INSERT INTO kv VALUES ('Star1', 3), ('Lock', 2);");
  ASSERT_EQ(MarkAndVersion(path_), std::make_pair(0, 0));
  std::string report;
  auto store = eng::OpenSqliteStore(path_, &report);
  EXPECT_EQ(report, "");
  EXPECT_EQ(store->All(), (std::map<std::string, int>{{"Lock", 2}, {"Star1", 3}}));
  store->SetInt("Star2", 1);
  store.reset();
  auto [mark, version] = MarkAndVersion(path_);
  EXPECT_NE(mark, 0);
  EXPECT_GE(version, 1);
  EXPECT_TRUE(AsideFiles().empty());
  // A fresh file is born with the same mark and version.
  fs::remove(path_);
  eng::OpenSqliteStore(path_)->SetInt("a", 1);
  EXPECT_EQ(MarkAndVersion(path_), std::make_pair(mark, version));
}

TEST_F(StoreFile, ANewerFileIsReadButNeverWrittenNorMovedAside) {
  eng::OpenSqliteStore(path_)->SetInt("Star1", 3);
  const int mark = MarkAndVersion(path_).first;
  // A later game's layout: a higher version and a table this one does not know.
  const std::string bytes =
      MadeFile(path_, "PRAGMA user_version = 99; CREATE TABLE heroes (name TEXT, level INTEGER);");
  std::string report;
  auto store = eng::OpenSqliteStore(path_, &report);
  EXPECT_NE(report.find("newer version of the game"), std::string::npos) << report;
  EXPECT_NE(report.find("99"), std::string::npos) << report;
  EXPECT_EQ(store->GetInt("Star1"), 3);
  store->SetInt("Star1", 1);  // this run only
  EXPECT_EQ(store->GetInt("Star1"), 1);
  store.reset();
  EXPECT_EQ(ReadBytes(path_), bytes);
  EXPECT_EQ(MarkAndVersion(path_), std::make_pair(mark, 99));
  EXPECT_TRUE(AsideFiles().empty());
}

// The game's own start-up on an older file finds the player's progress.
TEST_F(StoreFile, TheGameStartsOnAnOlderFileWithItsProgress) {
  MadeFile(path_, kOurTable + "INSERT INTO kv VALUES ('Star1', 2);");
  game::SessionOptions o;
  o.dataDir = dir_.string();
  eng::HeadlessBackend backend;
  game::Session session(o, backend);
  EXPECT_EQ(session.store().GetInt("Star1"), 2);
  EXPECT_NE(MarkAndVersion(path_).first, 0);
}

// A journal is bytes: none is lost on the way through the file, nor when
// it becomes the last battle's.
TEST_F(StoreFile, AJournalKeepsEveryByte) {
  const std::string head = "TDJ 3\ngo\n", batch("\x00\x80\xff\n\x00", 5);
  {
    auto store = eng::OpenSqliteStore(path_);
    store->AppendJournal(head);
    store->AppendJournal(batch);
  }
  EXPECT_EQ(eng::OpenSqliteStore(path_)->Journal(), head + batch);
  eng::OpenSqliteStore(path_)->FinishJournal();
  auto store = eng::OpenSqliteStore(path_);
  EXPECT_EQ(store->LastBattleJournal(), head + batch);
  EXPECT_EQ(store->Journal(), "");
}

// An unfinished battle journaled as text by an older game: the game starts
// on that file, drops the journal with its notice, and keeps the progress.
TEST_F(StoreFile, AnOlderGamesTextJournalIsDroppedAndTheProgressKept) {
  eng::OpenSqliteStore(path_)->SetInt("Star1", 3);
  const auto layout = MarkAndVersion(path_);
  const std::string old = "TDJ 2" + game::JournalVersion().substr(1) +
                          "\nseed 4\nlevel 1\nstart now\ngo\n30 P 0.5 0.5\nt 31\n";
  MadeFile(path_, "INSERT INTO journal (chunk) VALUES ('" + old + "')");
  game::SessionOptions o;
  o.dataDir = dir_.string();
  eng::HeadlessBackend backend;
  game::Session session(o, backend);
  std::string error;
  ASSERT_TRUE(session.Start(&error)) << error;
  EXPECT_TRUE(menus::ResumeOffer::dropped) << "the menu says so";
  EXPECT_EQ(session.store().Journal(), "");
  EXPECT_EQ(session.store().GetInt("Star1"), 3);
  EXPECT_EQ(MarkAndVersion(path_), layout);
  EXPECT_TRUE(AsideFiles().empty());
}

// Files opened while it is installed go through the usual file system, but
// the copy of the game on `first` is held at the commit of its first write
// until the other copy (any other thread) is about to take its `nth` read
// lock; that copy then waits for the commit. Two copies started together
// meet at every such point, one point per run.
class CommitBetweenReads {
 public:
  CommitBetweenReads(std::thread::id first, int nth) : first_(first), readsLeft_(nth) {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "commit-between-reads";
    vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = Open;
    methods_ = {};
    methods_.iVersion = 1;
    methods_.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    methods_.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xRead(Real(f), b, n, o);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); };
    methods_.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); };
    methods_.xLock = [](sqlite3_file* f, int level) {
      Of(f)->BeforeLock(level);
      return Real(f)->pMethods->xLock(Real(f), level);
    };
    methods_.xUnlock = [](sqlite3_file* f, int level) {
      int rc = Real(f)->pMethods->xUnlock(Real(f), level);
      Of(f)->AfterUnlock();
      return rc;
    };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~CommitBetweenReads() {
    sqlite3_vfs_register(real_, 1);
    sqlite3_vfs_unregister(&vfs_);
  }

  void WaitUntilHeld() { Await(Phase::Held); }
  // Lets the first copy go on if the other never came to its nth read.
  void Release() {
    std::unique_lock lock(mutex_);
    if (phase_ == Phase::Held) Advance(Phase::Go);
  }

 private:
  enum class Phase { Running, Held, Go, Committed };
  struct File {
    sqlite3_file base;
    CommitBetweenReads* owner;
  };
  // The wrapped file lives right behind ours.
  static sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(f) + 1);
  }
  static CommitBetweenReads* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f)->owner; }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<CommitBetweenReads*>(vfs->pAppData);
    int rc = self->real_->xOpen(self->real_, name, Real(f), flags, outFlags);
    reinterpret_cast<File*>(f)->owner = self;
    f->pMethods = Real(f)->pMethods ? &self->methods_ : nullptr;
    return rc;
  }

  void BeforeLock(int level) {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == first_) {
      if (level == SQLITE_LOCK_EXCLUSIVE && phase_ == Phase::Running) {
        Advance(Phase::Held);
        changed_.wait(lock, [&] { return phase_ != Phase::Held; });
      }
    } else if (level == SQLITE_LOCK_SHARED && phase_ == Phase::Held && --readsLeft_ == 0) {
      Advance(Phase::Go);
      changed_.wait(lock, [&] { return phase_ == Phase::Committed; });
    }
  }
  void AfterUnlock() {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == first_ && phase_ == Phase::Go) Advance(Phase::Committed);
  }
  void Advance(Phase p) {
    phase_ = p;
    changed_.notify_all();
  }
  void Await(Phase p) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return phase_ == p; });
  }

  std::thread::id first_;
  int readsLeft_;
  sqlite3_vfs* real_;
  sqlite3_vfs vfs_;
  sqlite3_io_methods methods_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Phase phase_ = Phase::Running;
};

// Two copies of the game started together (a double-click opens two): the
// second finds the file the first has just made and is still preparing.
// Wherever the first one's commit falls among the second's reads, neither
// takes the file for damage and moves it from under the other.
TEST_F(StoreFile, TwoCopiesStartingTogetherShareOneFile) {
  for (int nth = 1; nth <= 6; ++nth) {
    SCOPED_TRACE("the first copy commits before the second's read " + std::to_string(nth));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::unique_ptr<eng::Store> first, second;
    std::string firstReport, secondReport;
    {
      std::promise<std::thread::id> started;
      std::promise<void> wrapped;
      std::thread copy([&, go = wrapped.get_future()] {
        started.set_value(std::this_thread::get_id());
        go.wait();
        first = eng::OpenSqliteStore(path_, &firstReport);
      });
      {
        CommitBetweenReads meeting(started.get_future().get(), nth);
        wrapped.set_value();
        meeting.WaitUntilHeld();
        second = eng::OpenSqliteStore(path_, &secondReport);
        meeting.Release();
        copy.join();
        first->SetInt("first", 1);
        second->SetInt("second", 2);
        first.reset();
        second.reset();
      }
    }
    EXPECT_EQ(firstReport, "");
    EXPECT_EQ(secondReport, "");
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_EQ(eng::OpenSqliteStore(path_)->All(), (std::map<std::string, int>{{"first", 1}, {"second", 2}}));
  }
}

// Should another program move the file aside or put another in its place,
// the game writes into neither: that progress would be found by no start.
TEST_F(StoreFile, AFileMovedFromUnderTheStoreIsNoLongerWritten) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "moved away");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    auto store = eng::OpenSqliteStore(path_);
    store->SetInt("Star1", 3);
    const std::string aside = path_ + ".elsewhere";
    fs::rename(path_, aside);
    std::string newcomer;
    if (replaced) newcomer = MadeFile(path_, "PRAGMA user_version = 0");
    const std::string before = ReadBytes(aside);
    store->SetInt("Star2", 1);
    store->AppendJournal("go\n");
    store->FinishJournal();
    EXPECT_EQ(store->GetInt("Star2"), 1) << "kept for this run";
    store.reset();
    EXPECT_EQ(ReadBytes(aside), before);
    EXPECT_EQ(fs::exists(path_) ? ReadBytes(path_) : "(none)", replaced ? newcomer : "(none)");
  }
}

TEST(Store, FolderThatCannotHoldAFileFallsBackToMemory) {
  std::string report;
  auto store = eng::OpenSqliteStore("/tmp/store-test-no-such-dir/deeper/progress.db", &report);
  ASSERT_NE(store, nullptr);
  EXPECT_NE(report.find("memory"), std::string::npos) << report;
  store->SetInt("Hero1", 1);
  EXPECT_EQ(store->GetInt("Hero1"), 1);
  EXPECT_FALSE(fs::exists("/tmp/store-test-no-such-dir"));
}

}  // namespace
