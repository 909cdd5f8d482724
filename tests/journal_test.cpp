// The battle journal: a battle played again from its journal reaches the
// very state it had, a cut journal (a killed game) resumes to the state of
// its last complete frame, a journal of another version is refused, the
// menu offers the waiting battle or discards it, and a finished battle's
// journal is kept for a replay only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "game/battle_journal.h"
#include "game/scenario.h"
#include "game/session.h"
#include "menus/menu_manager.h"
#include "platform/backend.h"
#include "platform/store.h"

namespace {

// The first active, enabled button with that handler.
eng::Button* FindButton(eng::World& world, const std::string& handler) {
  eng::Button* found = nullptr;
  world.ForEachActive([&](eng::GameObject* o) {
    if (auto* b = o->GetComponent<eng::Button>(); !found && b && b->enabled() && b->handler == handler) found = b;
  });
  return found;
}

struct Battle {
  explicit Battle(std::unique_ptr<eng::Store> store = nullptr) {
    game::SessionOptions opts;
    opts.memoryStore = true;
    opts.level = 1;
    opts.seed = 11;
    session = std::make_unique<game::Session>(opts, backend);
    if (store) session->UseStore(std::move(store));
  }
  bool Start() {
    std::string error;
    bool ok = session->Start(&error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  void Frame(const eng::PointerState& p = {}) {
    backend.QueuePointer(p);
    session->Frame();
    hashes.push_back(session->world().StateHash());
  }
  void Tap(eng::GameObject* o) {
    ASSERT_NE(o, nullptr);
    eng::Vec2 v = game::ViewPointOf(session->world(), o);
    Frame({.pressed = true, .held = true, .view = v});
    Frame({.released = true, .view = v});
  }
  eng::GameObject* Find(const char* name) { return session->world().Find(name); }
  eng::GameObject* ButtonWith(const char* handler) {
    eng::Button* found = FindButton(session->world(), handler);
    return found ? found->gameObject() : nullptr;
  }
  eng::GameObject* Button(const char* menuOwner, const char* name) {
    eng::GameObject* spot = Find(menuOwner);
    eng::GameObject* menu = spot ? spot->FindChild("Interface") : nullptr;
    return menu ? menu->FindChild(name) : nullptr;
  }
  // An archer on Node1, the first wave called, and the fight under way.
  void Play() {
    for (int i = 0; i < 30; ++i) Frame();
    Tap(Find("Node1"));
    for (int i = 0; i < 20; ++i) Frame();
    Tap(Button("Node1", "Archer"));
    Tap(Button("Node1", "Archer"));
    for (int i = 0; i < 60; ++i) Frame();
    eng::GameObject* call = nullptr;
    session->world().ForEachActive([&](eng::GameObject* o) {
      for (auto& c : o->components())
        if (!call && c->type().name == "Circle_Spawn") call = o;
    });
    Tap(call);
  }
  // Plays `j` back to its last frame, the pointer given to each ignored.
  void ReplayToEnd(const game::ParsedJournal& j, eng::PointerState (*ignored)(long) = nullptr) {
    std::string error;
    ASSERT_TRUE(session->Replay(j, &error)) << error;
    for (long f = 0; f < j.frames; ++f) Frame(ignored ? ignored(f) : eng::PointerState{});
  }
  void RunTo(int frames) {
    while (static_cast<int>(hashes.size()) < frames) Frame();
  }
  // Started, played and run to `frames`: the journal so far.
  std::string Played(int frames) {
    if (!Start()) return "";
    Play();
    RunTo(frames);
    return session->store().Journal();
  }
  eng::HeadlessBackend backend;
  std::unique_ptr<game::Session> session;
  std::vector<uint64_t> hashes;  // after each frame
};

std::unique_ptr<eng::Store> StoreWithJournal(const std::string& text) {
  auto s = std::make_unique<eng::MemoryStore>();
  s->AppendJournal(text);
  return s;
}

// Resumes from `text`; the hash of where it went on from (the pause undone).
uint64_t Resumed(const std::string& text, long* frames = nullptr) {
  Battle r(StoreWithJournal(text));
  std::string why, error;
  auto j = r.session->UnfinishedBattle(&why);
  EXPECT_TRUE(j) << why;
  if (!j) return 0;
  EXPECT_TRUE(r.session->Resume(*j, &error)) << error;
  auto* m = battle::Manager::_instance.get();
  EXPECT_TRUE(m && m->panel_pause->activeSelf()) << "a resumed battle waits, paused";
  if (m) m->ConTinue();
  if (frames) *frames = r.session->world().time().frameCount;
  return r.session->world().StateHash();
}

}  // namespace

TEST(Journal, ACutJournalResumesToTheStateOfItsLastCompleteFrame) {
  Battle full;
  ASSERT_TRUE(full.Start());
  full.Play();
  full.RunTo(400);
  std::string cut = full.session->store().Journal();  // as a kill at frame 400 leaves it
  full.RunTo(700);
  std::string later = full.session->store().Journal();
  ASSERT_NE(cut.find("go\n"), std::string::npos);
  for (const std::string& text : {cut, later}) {
    auto j = game::ParseJournal(text, nullptr);
    ASSERT_TRUE(j);
    ASSERT_GT(j->frames, 0);
    long frames = 0;
    uint64_t hash = Resumed(text, &frames);
    EXPECT_EQ(frames, j->frames);
    EXPECT_EQ(hash, full.hashes[j->frames - 1]) << "resumed at frame " << j->frames;
    EXPECT_EQ(Resumed(text), hash) << "the same journal twice, the same battle";
  }
}

TEST(Journal, AJournalOfAnotherVersionIsDroppedWithAMessage) {
  const std::string ours = "TDJ " + game::JournalVersion() + "\nseed 1\nlevel 1\nstart now\n";
  for (const std::string& text : {std::string("TDJ 0 0.0.1\nseed 1\nlevel 1\nstart now\ngo\nt 5\n"),
                                  std::string("not a journal at all"), "TDJ " + game::JournalVersion() + "\nseed x\n",
                                  ours, ours + "go\n5 P 0.5\n", ours + "go\n9 P 0.5 0.5\n3 R 0.5 0.5\n",
                                  ours + "go\nt 60\nt 30\n", ours + "go\n4 Q 1 1\n",
                                  ours + "go\n2 D 0 720 160 0 0 0 0\n"}) {
    Battle r(StoreWithJournal(text));
    std::string why;
    EXPECT_FALSE(r.session->UnfinishedBattle(&why)) << text;
    EXPECT_NE(why.find("cannot be resumed"), std::string::npos) << why;
    EXPECT_EQ(r.session->store().Journal(), "") << text;
  }
}

// The main menu on a store holding `journal` (none when empty).
struct Menu {
  explicit Menu(const std::string& journal) {
    game::SessionOptions opts;
    opts.memoryStore = true;
    session = std::make_unique<game::Session>(opts, backend);
    if (!journal.empty()) session->UseStore(StoreWithJournal(journal));
    std::string error;
    EXPECT_TRUE(session->Start(&error)) << error;
    Frames(5);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  eng::Button* Offer(const char* handler) { return FindButton(session->world(), handler); }
  eng::HeadlessBackend backend;
  std::unique_ptr<game::Session> session;
};

TEST(Journal, TheMainMenuOffersOnlyAPlayableUnfinishedBattleAndItsButtonResumesIt) {
  Battle full;
  std::string text = full.Played(400);
  auto j = game::ParseJournal(text, nullptr);
  ASSERT_TRUE(j);
  std::string otherVersion = "TDJ 0 0.0.1" + text.substr(text.find('\n'));

  for (const std::string& journal : {std::string(), otherVersion, text}) {
    Menu menu(journal);
    bool playable = journal == text;
    EXPECT_EQ(menu.Offer("ResumeBattle") != nullptr, playable) << journal.substr(0, 20);
    EXPECT_EQ(menu.Offer("DiscardBattle") != nullptr, playable);
    EXPECT_EQ(menu.session->store().Journal(), playable ? text : "") << "another version's journal is dropped";
    eng::GameObject* notice = menu.session->world().Find("ResumeNotice");
    EXPECT_EQ(notice && notice->activeInHierarchy(), journal == otherVersion) << "and the player is told";
    if (!playable) continue;
    menu.Offer("ResumeBattle")->Click();
    menu.Frames(1);
    EXPECT_EQ(menu.session->world().activeScene(), menu.session->assets().sceneIndex("Battle"));
    EXPECT_EQ(menu.session->world().time().frameCount, j->frames);
    auto* m = battle::Manager::_instance.get();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->panel_pause->activeSelf());
    m->ConTinue();
    EXPECT_EQ(menu.session->world().StateHash(), full.hashes[j->frames - 1]);
  }
}

// "Discard" deletes the waiting battle on a second tap; a first tap alone
// lapses. Starting another battle deletes it too.
TEST(Journal, DecliningTheUnfinishedBattleDeletesItsJournal) {
  Battle full;
  std::string text = full.Played(300);

  Menu menu(text);
  eng::Button* discard = menu.Offer("DiscardBattle");
  ASSERT_NE(discard, nullptr);
  auto* label = discard->gameObject()->FindChild("Label")->GetComponent<eng::Text>();
  discard->Click();
  menu.Frames(1);
  EXPECT_EQ(label->text, "Sure?");
  menu.Frames(4 * 60);
  EXPECT_EQ(label->text, "Discard") << "an unconfirmed tap lapses";
  EXPECT_EQ(menu.session->store().Journal(), text);
  discard->Click();
  menu.Frames(1);
  discard->Click();
  menu.Frames(1);
  EXPECT_EQ(menu.session->store().Journal(), "");
  EXPECT_EQ(menu.Offer("ResumeBattle"), nullptr);
  EXPECT_EQ(menu.Offer("DiscardBattle"), nullptr);

  Battle another(StoreWithJournal(text));
  ASSERT_TRUE(another.Start());
  another.RunTo(60);
  auto now = game::ParseJournal(another.session->store().Journal(), nullptr);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->frames, 60) << "only the new battle's journal";
  EXPECT_TRUE(now->inputs.empty());
  EXPECT_EQ(another.session->store().LastBattleJournal(), "") << "a discarded battle is not kept";
}

// Lost or left, a battle is no longer offered for resume; its journal,
// complete to its last frame, is kept apart as the last battle's (replacing
// the one before), and replayed it ends as the battle did.
TEST(Journal, AFinishedBattleIsNeverResumedButKeptAsTheLastBattle) {
  struct Ending {
    const char* name;
    void (*end)(Battle&);
  } endings[] = {
      {"lost",
       [](Battle& b) {
         for (int i = 0; i < 60 * 400 && !battle::Manager::isFinishing; ++i) b.Frame();
         EXPECT_LE(battle::Manager::life, 0);
       }},
      {"left for the map",
       [](Battle& b) {
         b.Tap(b.ButtonWith("PauseGame"));
         b.Tap(b.ButtonWith("SelectLV"));
         for (int i = 0; i < 120; ++i) b.Frame();
         EXPECT_EQ(b.session->world().activeScene(), b.session->assets().sceneIndex("Map"));
       }},
  };
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    auto store = std::make_unique<eng::MemoryStore>();
    store->AppendJournal("an older battle");
    store->FinishJournal();
    Battle r(std::move(store));
    eng::Store& kept = r.session->store();
    ASSERT_TRUE(r.Start());
    r.Play();
    r.RunTo(200);
    EXPECT_NE(kept.Journal(), "");
    e.end(r);
    r.Frame();
    EXPECT_EQ(kept.Journal(), "") << "nothing is left to resume";
    auto j = game::ParseJournal(kept.LastBattleJournal(), nullptr);
    ASSERT_TRUE(j) << kept.LastBattleJournal().substr(0, 40);
    EXPECT_LT(j->frames, static_cast<long>(r.hashes.size()));
    EXPECT_GT(j->frames, static_cast<long>(r.hashes.size()) - 130) << "complete to the frame it ended on";
    Battle replay;
    replay.ReplayToEnd(*j);
    EXPECT_EQ(replay.hashes.back(), r.hashes[j->frames - 1]);
  }
}

// A battle won on a saved-progress file: no journal waits for resume, and
// the one kept, replayed, wins again.
TEST(Journal, AWonBattleOnAFileIsKeptForAReplayThatWinsAgain) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("journal-won-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto r = game::RunScenarioFile(std::string(TD_TEST_SCENARIOS) + "/level1_archers_win.txt", "", {}, {},
                                 {dir.string(), false});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.outcome, "won");
  auto store = eng::OpenSqliteStore((dir / "progress.db").string());
  EXPECT_EQ(store->Journal(), "");
  auto j = game::ParseJournal(store->LastBattleJournal(), nullptr);
  fs::remove_all(dir);
  ASSERT_TRUE(j);
  Battle replay;
  replay.ReplayToEnd(*j);
  auto* m = battle::Manager::_instance.get();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->panel_win->activeSelf());
  EXPECT_EQ(replay.session->store().GetInt("Star1"), 3);
  EXPECT_EQ(replay.session->store().GetInt("Lock"), 2);
}

// A battle entered through the main menu's options, the map, the upgrade
// tree and the hero room: its journal alone (on a store that has none of
// the keys) resumes it with the hero, the perk and the switches chosen, and
// it goes on exactly as the battle never interrupted.
TEST(Journal, ABattleEnteredThroughTheMenusResumesWithWhatTheyChose) {
  const std::string menus =
      "seed 3\nset-key Star1 3\nscene 0\nwait 0.5\n"
      "tap-button ShowOption\ntap-on SoundManager2\ntap-on MusicManager2\ntap-button HideOption\n"
      "tap-on ChangeMode\ntap-button SelectLV\nwait 1.5\n"
      "tap-button ShowUpgrade\ntap-on Select_Upgrade Node1\ntap-on Select_Upgrade Node1\ntap-button HideUpgrade\n"
      "tap-button ShowShopHero\ntap-on Choose_Hero Portrait2\ntap-button Change\ntap-button HideShopHero\n"
      "tap-on Level Flag1\nwait 0.5\ntap-button Battle\nwait 1.5\n"
      "tap-on Node Node4\nwait 0.2\ntap-on Turret Archer\ntap-on Turret Archer\nwait 1\n"
      "tap-on Circle_Spawn\nwait 10\ntap-button PauseGame\n";
  const std::string then = "tap-button ConTinue\nrun-frames 300\n";
  namespace fs = std::filesystem;
  fs::path played = fs::temp_directory_path() / ("journal-menus-" + std::to_string(::getpid()));
  fs::path fresh = played.string() + "-fresh";
  fs::remove_all(played);
  fs::remove_all(fresh);
  auto r = game::RunScenario(menus + "run-frames 120\n", "menus", "", {}, {}, {played.string(), false});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_NE(r.json.find("\"skipped\":0"), std::string::npos) << "every tap found its target: " << r.json;
  std::string text = eng::OpenSqliteStore((played / "progress.db").string())->Journal();
  fs::create_directories(fresh);
  eng::OpenSqliteStore((fresh / "progress.db").string())->AppendJournal(text);
  auto j = game::ParseJournal(text, nullptr);
  ASSERT_TRUE(j);
  ASSERT_TRUE(j->start.loadedByFrame);

  audio::Music::state = audio::SoundTower::state = audio::Sound_Enemy::state = true;
  menus::ChangeMode::number = 0;
  auto resumed = game::RunScenario(then, "then", "", {}, {}, {fresh.string(), true});
  fs::remove_all(played);
  fs::remove_all(fresh);
  ASSERT_TRUE(resumed.ok) << resumed.error;
  EXPECT_FALSE(audio::Music::state);
  EXPECT_FALSE(audio::SoundTower::state);
  EXPECT_EQ(menus::ChangeMode::number, 1);

  auto prefix = game::RunScenario(menus, "menus");
  ASSERT_TRUE(prefix.ok) << prefix.error;
  long pausedAt = std::stol(prefix.json.substr(prefix.json.find("\"frames\":") + 9));
  long cut = j->start.frames + j->frames;
  ASSERT_GT(cut, pausedAt) << "the journal goes past the pause";
  auto straight = game::RunScenario(menus + "run-frames " + std::to_string(cut - pausedAt) + "\n" + then, "straight");
  ASSERT_TRUE(straight.ok) << straight.error;
  EXPECT_NE(straight.json.find("\"Hero2\":1"), std::string::npos) << straight.json;
  EXPECT_NE(straight.json.find("\"Hero\":1"), std::string::npos) << straight.json;
  EXPECT_EQ(resumed.json, straight.json);
}

TEST(Journal, AReplayPlaysTheBattleBackFrameByFrame) {
  Battle full;
  auto j = game::ParseJournal(full.Played(500), nullptr);
  ASSERT_TRUE(j);
  Battle replay;
  replay.ReplayToEnd(*j, [](long f) { return eng::PointerState{.pressed = f % 7 == 0, .view = {0.5f, 0.5f}}; });
  EXPECT_EQ(replay.hashes[100], full.hashes[100]);
  EXPECT_EQ(replay.hashes.back(), full.hashes[j->frames - 1]);

  // Four times as fast: four game frames to a drawn one, the same battle.
  Battle fast;
  std::string error;
  ASSERT_TRUE(fast.session->Replay(*j, &error)) << error;
  fast.session->SetReplaySpeed(4);
  for (long f = 0; f < j->frames / 4; ++f) fast.Frame();
  EXPECT_EQ(fast.session->world().time().frameCount, j->frames / 4 * 4);
  EXPECT_EQ(fast.hashes[25], full.hashes[103]);
}

// A battle recorded on a 21:9 phone and replayed on a 4:3 screen is the
// same battle, seen as it was recorded.
TEST(Journal, AReplayIsPlayedOnTheScreenShapeItWasRecordedOn) {
  eng::Display wide, square;
  wide.width = 2340;
  wide.height = 1080;
  wide.dpi = 400;
  square.width = 1024;
  square.height = 768;
  Battle full;
  full.backend.SetDisplay(wide);
  auto j = game::ParseJournal(full.Played(500), nullptr);
  ASSERT_TRUE(j);
  Battle replay;
  replay.backend.SetDisplay(square);
  replay.ReplayToEnd(*j);
  EXPECT_EQ(replay.hashes.back(), full.hashes[j->frames - 1]);
  eng::ScreenFrame shown = replay.session->world().screen(), recorded = full.session->world().screen();
  EXPECT_EQ(shown.display.width, wide.width);
  EXPECT_FLOAT_EQ(shown.aspect, recorded.aspect);
  EXPECT_EQ(shown.camera.x, recorded.camera.x);
  EXPECT_EQ(shown.halfHeight, recorded.halfHeight);
}
