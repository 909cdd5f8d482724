#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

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

TEST_F(StoreFile, EmptyFileIsTakenAsFreshNotDamaged) {
  WriteBytes("");
  std::string report;
  auto store = eng::OpenSqliteStore(path_, &report);
  EXPECT_EQ(report, "");
  store->SetInt("a", 1);
  EXPECT_EQ(eng::OpenSqliteStore(path_)->GetInt("a"), 1);
  EXPECT_TRUE(AsideFiles().empty());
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
