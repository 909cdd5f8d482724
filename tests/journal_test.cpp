// The battle journal: a battle played again from its journal reaches the
// very state it had, a cut journal (a killed game) resumes to the state of
// its last complete frame, a journal of another version is refused, and the
// journal goes when the battle ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/manager.h"
#include "game/battle_journal.h"
#include "game/session.h"
#include "platform/backend.h"

namespace {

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
    eng::Vec2 v = session->world().mainCamera()->WorldToView(o->position().xy());
    Frame({.pressed = true, .held = true, .view = v});
    Frame({.released = true, .view = v});
  }
  eng::GameObject* Find(const char* name) { return session->world().Find(name); }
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
  void RunTo(int frames) {
    while (static_cast<int>(hashes.size()) < frames) Frame();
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
  for (const char* text : {"TDJ 0 0.0.1\nseed 1\nlevel 1\nstart now\ngo\nt 5\n", "not a journal at all",
                           ("TDJ " + game::JournalVersion() + "\nseed x\n").c_str()}) {
    Battle r(StoreWithJournal(text));
    std::string why;
    EXPECT_FALSE(r.session->UnfinishedBattle(&why)) << text;
    EXPECT_NE(why.find("cannot be resumed"), std::string::npos) << why;
    EXPECT_EQ(r.session->store().Journal(), "") << text;
  }
}

TEST(Journal, TheJournalGoesWhenTheBattleIsLost) {
  Battle r;
  ASSERT_TRUE(r.Start());
  r.Play();
  r.RunTo(200);
  EXPECT_NE(r.session->store().Journal(), "");
  for (int i = 0; i < 60 * 400 && !battle::Manager::isFinishing; ++i) r.Frame();
  ASSERT_LE(battle::Manager::life, 0);
  r.Frame();
  EXPECT_EQ(r.session->store().Journal(), "");
}

TEST(Journal, TheMainMenuOffersTheUnfinishedBattleAndItsButtonResumesIt) {
  Battle full;
  ASSERT_TRUE(full.Start());
  full.Play();
  full.RunTo(400);
  std::string text = full.session->store().Journal();
  auto j = game::ParseJournal(text, nullptr);
  ASSERT_TRUE(j);

  for (bool unfinished : {false, true}) {
    eng::HeadlessBackend backend;
    game::SessionOptions opts;
    opts.memoryStore = true;
    game::Session menu(opts, backend);
    if (unfinished) menu.UseStore(StoreWithJournal(text));
    std::string error;
    ASSERT_TRUE(menu.Start(&error)) << error;
    for (int i = 0; i < 5; ++i) menu.Frame();
    eng::Button* offer = nullptr;
    menu.world().ForEachActive([&](eng::GameObject* o) {
      if (auto* b = o->GetComponent<eng::Button>(); b && b->handler == "ResumeBattle") offer = b;
    });
    EXPECT_EQ(offer != nullptr, unfinished) << "offered only when a battle waits";
    if (!offer) continue;
    offer->Click();
    menu.Frame();
    EXPECT_EQ(menu.world().activeScene(), menu.assets().sceneIndex("Battle"));
    EXPECT_EQ(menu.world().time().frameCount, j->frames);
    auto* m = battle::Manager::_instance.get();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->panel_pause->activeSelf());
    m->ConTinue();
    EXPECT_EQ(menu.world().StateHash(), full.hashes[j->frames - 1]);
  }
}

TEST(Journal, AReplayPlaysTheBattleBackFrameByFrame) {
  Battle full;
  ASSERT_TRUE(full.Start());
  full.Play();
  full.RunTo(500);
  auto j = game::ParseJournal(full.session->store().Journal(), nullptr);
  ASSERT_TRUE(j);
  Battle replay;
  std::string error;
  ASSERT_TRUE(replay.session->Replay(*j, &error)) << error;
  for (long f = 0; f < j->frames; ++f) replay.Frame({.pressed = f % 7 == 0, .view = {0.5f, 0.5f}});  // ignored
  EXPECT_EQ(replay.hashes[100], full.hashes[100]);
  EXPECT_EQ(replay.hashes.back(), full.hashes[j->frames - 1]);
}
