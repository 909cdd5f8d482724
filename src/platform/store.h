// Persistent integer store: values under string keys, absent reads 0, every
// write durable before the call returns.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace eng {

class Store {
 public:
  virtual ~Store() = default;
  virtual int GetInt(const std::string& key, int fallback = 0) = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual bool HasKey(const std::string& key) = 0;
  virtual std::map<std::string, int> All() = 0;

  // The running battle's input journal: bytes appended in chunks, each chunk
  // durable before the call returns, read back whole, dropped at the end.
  virtual void AppendJournal(const std::string& chunk) = 0;
  virtual std::string Journal() = 0;
  virtual void ClearJournal() = 0;
  // At a battle's end its journal becomes the last battle's (replacing the
  // one before), kept for a replay but never resumed; none is left running.
  virtual void FinishJournal() = 0;
  virtual std::string LastBattleJournal() = 0;
};

class MemoryStore : public Store {
 public:
  int GetInt(const std::string& key, int fallback = 0) override {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
  }
  void SetInt(const std::string& key, int value) override { values_[key] = value; }
  bool HasKey(const std::string& key) override { return values_.count(key) > 0; }
  std::map<std::string, int> All() override { return values_; }
  void AppendJournal(const std::string& chunk) override { journal_ += chunk; }
  std::string Journal() override { return journal_; }
  void ClearJournal() override { journal_.clear(); }
  void FinishJournal() override { lastBattle_ = std::exchange(journal_, {}); }
  std::string LastBattleJournal() override { return lastBattle_; }

 private:
  std::map<std::string, int> values_;
  std::string journal_, lastBattle_;
};

// SQLite file. A file that cannot be opened or fails its integrity check is
// moved aside under a new name and reported once (through `report`); the
// game then starts fresh. A file another program keeps locked is not
// damage: after `busyWaitMs` of retries values live in memory for this run
// and the file stays as it is. If even a fresh file cannot be made, values
// live in memory for this run.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* report = nullptr, int busyWaitMs = 5000);

// The user's data folder for this game (SDL_GetPrefPath), or "" if none.
std::string UserDataFolder();

}  // namespace eng
