// The battle journal: a battle played again from its journal reaches the
// very state it had, a cut journal (a killed game) resumes to the state of
// its last complete frame, a journal of another version is refused, the
// menu offers the waiting battle or discards it, and a finished battle's
// journal is kept for a replay only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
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
  // A finger dragging the map for two seconds, never resting, at positions
  // no pixel grid would give.
  void Drag() {
    for (int f = 0; f <= 120; ++f) {
      eng::Vec2 v{0.5f + 0.2f * std::sin(f * 0.05f), 0.5f + 0.1f * std::sin(f * 0.04f)};
      Frame({.pressed = f == 0, .held = f < 120, .released = f == 120, .view = v});
    }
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
uint64_t Resumed(const std::string& text, long* frames = nullptr, eng::Vec3* camera = nullptr) {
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
  if (camera) *camera = r.session->world().Find("Main Camera")->position();
  return r.session->world().StateHash();
}

}  // namespace

TEST(Journal, ACutJournalResumesToTheStateOfItsLastCompleteFrame) {
  Battle full;
  eng::Display square;  // the narrowest screen, where the map has room to move
  square.width = 1024;
  square.height = 768;
  full.backend.SetDisplay(square);
  ASSERT_TRUE(full.Start());
  full.Play();
  eng::Vec3 before = full.Find("Main Camera")->position();
  size_t journaled = full.session->store().Journal().size();
  full.Drag();
  const eng::Vec3 dragged = full.Find("Main Camera")->position();
  ASSERT_NE(dragged, before) << "the drag moved the map";
  full.RunTo(static_cast<int>(full.hashes.size()) + 60);
  EXPECT_LT(full.session->store().Journal().size() - journaled, 120 * 5) << "the game takes moves on the grid";
  full.RunTo(400);
  std::string cut = full.session->store().Journal();  // as a kill at frame 400 leaves it
  full.RunTo(700);
  std::string later = full.session->store().Journal();
  ASSERT_NE(cut.find("go\n"), std::string::npos);
  const std::string older = "TDJ 3" + cut.substr(cut.find(' ', 4));  // as the format before gold wrote it
  for (const std::string& text : {cut, later, older}) {
    auto j = game::ParseJournal(text, nullptr);
    ASSERT_TRUE(j);
    ASSERT_GT(j->frames, 0);
    long frames = 0;
    eng::Vec3 camera;
    uint64_t hash = Resumed(text, &frames, &camera);
    EXPECT_EQ(frames, j->frames);
    EXPECT_EQ(camera, dragged) << "to the last bit: the hash rounds positions";
    EXPECT_EQ(hash, full.hashes[j->frames - 1]) << "resumed at frame " << j->frames;
    EXPECT_EQ(Resumed(text), hash) << "the same journal twice, the same battle";
  }
}

TEST(Journal, AJournalOfAnotherVersionIsDroppedWithAMessage) {
  using namespace std::string_literals;
  const std::string ours = "TDJ " + game::JournalVersion() + "\nseed 1\nlevel 1\nstart now\n";
  const std::string older = "TDJ 2" + game::JournalVersion().substr(1);  // this version's text journal
  for (const std::string& text : {
           "TDJ 0 0.0.1\nseed 1\nlevel 1\nstart now\ngo\n\x50"s,
           "not a journal at all"s,
           older + "\nseed 1\nlevel 1\nstart now\ngo\n5 P 0.5 0.5\nt 6\n",
           "TDJ " + game::JournalVersion() + "\nseed x\n",
           ours,                                     // ends in its header
           ours + "go\n\x11\x02"s,                 // a press cut after its x
           ours + "go\n\x0d"s,                      // a kind of record there is none of
           ours + "go\n\x0c"s,                      // gold with no amount
           "TDJ 3" + ours.substr(5) + "go\n\x0c\x05"s,  // gold, which the format before had not
           ours + "go\n\xf1\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff"s,  // a frame gap that never ends
           ours + "go\n\x15\x80\x80\x80\x02\x00"s,  // a position 512 views off
           ours + "go\n\x19\x00\xd0\x05"s + std::string(20, '\0'),  // a display with no width
           ours + "go\n\x19\x80\x05\xd0\x05"s + "\x00\x00\xc0\x7f"s + std::string(16, '\0'),  // dpi not a number
       }) {
    Battle r(StoreWithJournal(text));
    std::string why;
    EXPECT_FALSE(r.session->UnfinishedBattle(&why)) << text;
    EXPECT_NE(why.find("cannot be resumed"), std::string::npos) << why;
    EXPECT_EQ(why.find_first_of("\x01\x02\x05\x0c\x0d\x15\x19\x80\xff"), std::string::npos) << "no raw bytes: " << why;
    EXPECT_EQ(r.session->store().Journal(), "") << text;
  }
}

// A replay file this game cannot play (exported before the journal was
// binary, or cut short) is refused with the reason, and nothing is played.
TEST(Journal, AReplayFileThisGameCannotPlayIsRefusedWithItsReason) {
  using namespace std::string_literals;
  namespace fs = std::filesystem;
  const std::string header = "\nseed 1\nlevel 1\nstart now\ngo\n";
  struct Case {
    std::string bytes, reason;
  } cases[] = {
      {"TDJ 2" + game::JournalVersion().substr(1) + header + "5 P 0.5 0.5\nt 6\n", "another version"},
      {"TDJ " + game::JournalVersion() + header + "\x11\x02"s, "damaged at byte"},
  };
  fs::path file = fs::temp_directory_path() / ("journal-refused-" + std::to_string(::getpid()) + ".tdj");
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary) << c.bytes;
    auto r = game::RunScenario("run-frames 10\n", "refused", "", {}, {}, {.replay = file.string()});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
  }
  fs::remove(file);
}

// What the writer is given, read back frame by frame as a resume plays it:
// exactly the pointer the game saw (through JournalPointer, or not), the
// keys, focus and screen changes and a scenario's gold, also across a
// writer that went on after a resume.
TEST(Journal, EveryInputComesBackAsTheGameSawIt) {
  struct Path {
    const char* name;
    eng::PointerState (*pointer)(long f);
  } paths[] = {
      {"a slow sweep, held",
       [](long f) { return eng::PointerState{.held = true, .view = {0.2f + 0.0007f * f, 0.9f - 0.00031f * f}}; }},
      {"across the view every frame",
       [](long f) {
         return eng::PointerState{.held = f % 3 != 2, .view = {f % 2 ? 0.013f : 0.987f, f % 2 ? 0.991f : 0.004f}};
       }},
      {"off the view and beyond the grid",
       [](long f) { return eng::PointerState{.view = {f % 2 ? -3.3f : 1e30f, f % 3 ? 250.5f : -1e9f}}; }},
      {"pressed off the grid, then resting",
       [](long f) {
         return eng::PointerState{.pressed = f == 10, .held = f >= 10 && f < 50, .released = f == 50,
                                  .view = {0.33371f, 0.61119f}};
       }},
      {"taps far apart",
       [](long f) {
         return eng::PointerState{.pressed = f % 100 == 7, .held = f % 100 >= 7 && f % 100 < 9,
                                  .released = f % 100 == 9 || f % 250 == 40, .view = {0.25f + f / 2000.f, 0.5f}};
       }},
  };
  const long kFrames = 600, kResumedAt = 301;
  for (const Path& path : paths) for (bool taken : {true, false}) {
    SCOPED_TRACE(std::string(path.name) + (taken ? "" : ", recorded as it came"));
    std::vector<eng::PointerState> seen;
    std::vector<eng::AppEvents> apps;
    std::vector<eng::Display> displays;
    std::vector<std::optional<int>> golds;
    game::JournalWriter w;
    game::JournalPointer pointer;
    eng::Display d;
    std::string text = w.Header({.display = d});
    w.ContinueFrom(0, {}, d);
    for (long f = 0; f < kFrames; ++f) {
      if (f == kResumedAt) {  // a resume goes on with a new writer, from what the journal says
        text += w.Rest(f - 1);
        auto so = game::ParseJournal(text, nullptr);
        ASSERT_TRUE(so);
        w = {};
        w.ContinueFrom(f, seen.back(), d, so->anchor);
        pointer.From(so->anchor);
      }
      if (f % 170 == 90) d.width += 16, d.safe.w = d.width - 0.5f, d.dpi = 163.25f;
      seen.push_back(taken ? pointer.Take(path.pointer(f)) : path.pointer(f));
      apps.push_back({.back = f % 97 == 5, .focusLost = f % 131 == 5, .focusGained = f % 131 == 6});
      displays.push_back(d);
      golds.push_back(f % 113 == 60 ? std::optional(f == 173 ? INT_MAX : int(f % 3 * f)) : std::nullopt);
      if (golds.back()) w.RecordGold(f, *golds.back());
      w.Record(f, seen.back(), apps.back(), d);
      text += w.Due(f);
    }
    text += w.Rest(kFrames - 1);
    std::string error;
    auto j = game::ParseJournal(text, &error);
    ASSERT_TRUE(j) << error;
    ASSERT_EQ(j->frames, kFrames);
    eng::PointerState p;
    eng::Display shown;
    size_t next = 0;
    for (long f = 0; f < kFrames; ++f) {
      p.pressed = p.released = false;
      eng::AppEvents app;
      std::optional<int> gold;
      if (next < j->inputs.size() && j->inputs[next].frame == f) {
        const game::JournalInput& in = j->inputs[next++];
        if (in.hasPointer) p = in.pointer;
        app = in.app;
        if (in.display) shown = *in.display;
        gold = in.gold;
      }
      ASSERT_EQ(gold, golds[f]) << "frame " << f;
      const eng::PointerState& was = seen[f];
      ASSERT_TRUE(p.pressed == was.pressed && p.held == was.held && p.released == was.released) << "frame " << f;
      ASSERT_EQ(p.view, was.view) << "frame " << f;
      ASSERT_TRUE(app.back == apps[f].back && app.focusLost == apps[f].focusLost &&
                  app.focusGained == apps[f].focusGained)
          << "frame " << f;
      ASSERT_TRUE(shown.width == displays[f].width && shown.safe.w == displays[f].safe.w &&
                  shown.dpi == displays[f].dpi)
          << "frame " << f;
    }
    EXPECT_EQ(next, j->inputs.size());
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

namespace {

// A field of a scenario's JSON line, as it stands there.
std::string Field(const std::string& json, const std::string& name) {
  size_t at = json.find("\"" + name + "\":");
  if (at == std::string::npos) return "";
  at += name.size() + 3;
  size_t end = json[at] == '{' ? json.find('}', at) + 1 : json.find_first_of(",}", at);
  return json.substr(at, end - at);
}

}  // namespace

// Gold a scenario gives is part of its battle: resumed or replayed from the
// journal, the battle is the one played, with what the gold bought.
TEST(Journal, AScenariosGoldComesBackWithItsBattle) {
  const std::string prefix =
      "seed 7\nlevel 1\nwait 0.5\ngold 1000\ntap-on Node Node5\nwait 0.2\ntap-on Turret Mage\ntap-on Turret Mage\n"
      "wait 3.5\ntap 1.28 -1.57\nwait 0.2\ntap-on Upgrade\ntap-on Upgrade\nwait 0.5\n"
      "tap 1.28 -1.57\nwait 0.2\ntap-on Upgrade\ntap-on Upgrade\nwait 3\n"
      "gold 80\ntap-on Node Node1\nwait 0.2\ntap-on Turret Archer\ntap-on Turret Archer\nwait 2\n"  // 80 pays for it
      "tap-button PauseGame\n";
  const std::string then = "tap-button ConTinue\nrun-frames 300\n";
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("journal-gold-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto played = game::RunScenario(prefix + "run-frames 120\n", "gold", "", {}, {}, {dir.string(), false});
  ASSERT_TRUE(played.ok) << played.error;
  ASSERT_EQ(Field(played.json, "skipped"), "0") << played.json;
  auto j = game::ParseJournal(eng::OpenSqliteStore((dir / "progress.db").string())->Journal(), nullptr);
  ASSERT_TRUE(j);

  auto paused = game::RunScenario(prefix, "paused");
  ASSERT_TRUE(paused.ok) << paused.error;
  long cut = j->start.frames + j->frames, pausedAt = std::stol(Field(paused.json, "frames"));
  ASSERT_GT(cut, pausedAt) << "the journal goes past the pause";
  const std::string toCut = prefix + "run-frames " + std::to_string(cut - pausedAt) + "\n";

  auto resumed = game::RunScenario(then, "then", "", {}, {}, {dir.string(), true});
  fs::remove_all(dir);
  ASSERT_TRUE(resumed.ok) << resumed.error;
  auto straight = game::RunScenario(toCut + then, "straight");
  ASSERT_TRUE(straight.ok) << straight.error;
  EXPECT_EQ(Field(straight.json, "towers"), "{\"Archer\":1,\"Mage\":1}");
  for (const char* f : {"frames", "money", "towers", "units", "enemies", "kills", "hash"})
    EXPECT_EQ(Field(resumed.json, f), Field(straight.json, f)) << f;

  Battle replay;
  replay.ReplayToEnd(*j);
  auto atCut = game::RunScenario(toCut, "at the cut");
  ASSERT_TRUE(atCut.ok) << atCut.error;
  std::ostringstream hash;
  hash << '"' << std::hex << replay.session->world().StateHash() << '"';
  EXPECT_EQ(hash.str(), Field(atCut.json, "hash")) << "replayed to frame " << j->frames;
}
