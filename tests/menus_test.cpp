// The menus as the game runs them: the three scenes of the shipped data
// through Session, button handlers pressed as a tap would, and the level
// flags on a small fixture where levels 1 to 4 exist.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "battle/spawn_level.h"
#include "game/scenario.h"
#include "game/session.h"
#include "menus/hero_room.h"
#include "menus/level_map.h"
#include "menus/menu_manager.h"
#include "menus/upgrade_tree.h"
#include "platform/backend.h"
#include "test_world.h"

using namespace eng;

namespace {

// Runs whole game sessions without a screen and presses buttons through their handlers, then reads
// labels, stored keys and the active scene. Game::Start builds a session on an in-memory store
// filled from a Keys list, and Press, Seconds and Object drive and inspect it. Changes of scene
// through the gate take about a second, so many tests wait on both sides of that mark. The Flags
// tests build their own map flags in a fixture world, and the campaign test replays a scenario
// text, cut at its marks.
struct Keys : std::vector<std::pair<std::string, int>> {
  using vector::vector;
};

class Game : public ::testing::Test {
 protected:
  // Declared before session, which is given a reference to it: members are destroyed in reverse
  // order, so the backend outlives the session.
  HeadlessBackend backend;
  std::unique_ptr<game::Session> session;

  void Start(int scene, const Keys& keys = {}, int level = 0) {
    game::SessionOptions o;
    o.memoryStore = true;
    o.scene = scene;
    o.level = level;
    // Replaces any earlier session, so a test can call Start again and get a new store and world.
    // Pointers from the previous world are dead after this.
    session = std::make_unique<game::Session>(o, backend);
    // Written between construction and Start, so the first scene already finds the keys when it
    // loads.
    for (auto& [k, v] : keys) session->store().SetInt(k, v);
    std::string error;
    ASSERT_TRUE(session->Start(&error)) << error;
    // Gives the new scene a few frames to set itself up before a test looks at it.
    Seconds(0.1f);
  }
  World& world() { return session->world(); }
  // A key never written reads as 0, the same as one set to 0.
  int Key(const std::string& k) { return session->store().GetInt(k, 0); }
  void Seconds(float s) {
    // Counts in frames of 1/60 s and rounds up: 0.25 s is 15 frames, and part of a frame becomes a
    // whole one.
    for (int i = 0, n = static_cast<int>(std::ceil(s * 60)); i < n; ++i) session->Frame();
  }
  // The k-th active, enabled button with that handler, as a tap finds it.
  Button* ButtonFor(const std::string& handler, int k = 0) {
    Button* found = nullptr;
    world().ForEachActive([&](GameObject* o) {
      auto* b = o->GetComponent<Button>();
      // k-- comes last in the chain, so it counts down only on buttons that match everything else.
      // With k = 1 the first match is passed over and the second is taken; after that !found ends
      // the chain early.
      if (!found && b && b->enabled() && b->interactable && b->handler == handler && k-- == 0) found = b;
    });
    return found;
  }
  void Press(const std::string& handler, int k = 0) {
    Button* b = ButtonFor(handler, k);
    ASSERT_TRUE(b) << "no button for " << handler;
    b->Click();
    // One frame after the click, so that tests see its effect. That frame counts towards any wait
    // that follows.
    session->Frame();
  }
  // Splits at the first slash: "Map/StarPlate/Count" finds the root Map and then its child
  // "StarPlate/Count". A missing root gives null. So does a hidden one, and tests use that to tell
  // whether LevelManager is showing.
  GameObject* Object(const std::string& path) {
    auto slash = path.find('/');
    GameObject* root = world().Find(path.substr(0, slash));
    return root && slash != std::string::npos ? root->FindChild(path.substr(slash + 1)) : root;
  }
  std::string TextOf(const std::string& path) {
    GameObject* o = Object(path);
    // The odd marker keeps a missing object or label from passing for an empty text.
    return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "<none>";
  }
  int GateChange() {
    GameObject* gate = world().Find("Gate");
    // -1 means there is no gate, which no expected state equals.
    return gate ? gate->GetComponent<Animator>()->GetInteger("Change") : -1;
  }
};

// ---------------------------------------------------------------- scene flow

TEST_F(Game, AChangePressedTwiceWithinASecondChangesSceneOnce) {
  struct Case {
    const char* handler;
    int scene;
  } cases[] = {{"SelectLV", menus::kMapScene}, {"LoadGame", menus::kBattleScene}};
  for (auto c : cases) {
    Start(menus::kMenuScene);
    auto* menu = world().FindObjectOfType<menus::Menu_Manager>();
    const MethodInfo* handler = menu->type().findMethod(c.handler);  // what a button calls
    handler->call(menu);
    session->Frame();
    EXPECT_EQ(GateChange(), menus::kGateClose) << c.handler;
    Seconds(0.4f);
    // The second press comes while the first change is still waiting, so menu is still alive. At
    // the end of the next wait about 1.1 s have passed since the first press and 0.7 s since the
    // second.
    handler->call(menu);
    Seconds(0.7f);
    ASSERT_EQ(world().activeScene(), c.scene) << c.handler;
    // Held by Ref to the new scene's own object. If the second press loaded a scene again, at
    // about 1.4 s, this object would be destroyed and the Ref turn false, though the scene number
    // stayed the same.
    Ref<menus::Menu_Manager> shown = world().FindObjectOfType<menus::Menu_Manager>();
    Seconds(1.5f);
    EXPECT_TRUE(shown) << c.handler << ": a second press loaded a scene again";
    EXPECT_EQ(world().activeScene(), c.scene) << c.handler;
  }
}

TEST_F(Game, MenusAndMapPlayTheMenuTrackAndBattlesTheirOwn) {
  auto track = [&] {
    std::string last;
    // The recorder keeps every event since the test began, so the last looping Play is the track
    // now on; one-off sounds do not loop and are passed over.
    for (auto& e : backend.recorder().events)
      if (e.kind == RecordingAudioSink::Event::Play && e.loop) last = e.clip;
    return last;
  };
  Start(menus::kMenuScene);
  EXPECT_EQ(track(), "music_menu");
  Press("SelectLV");
  Seconds(1.1f);
  ASSERT_EQ(world().activeScene(), menus::kMapScene);
  Object("LevelManager/Flag1")->GetComponent<menus::Level>()->OnMouseDown();
  // The info panel with the Battle button needs a moment to come up after the flag is pressed.
  Seconds(0.25f);
  Press("Battle");
  Seconds(1.1f);
  ASSERT_EQ(world().activeScene(), menus::kBattleScene);
  EXPECT_EQ(track(), "music_battle");
  // Pausing comes first because the way to the map lies on the pause panel.
  Press("PauseGame");
  Press("SelectLV");
  Seconds(1.1f);
  ASSERT_EQ(world().activeScene(), menus::kMapScene);
  EXPECT_EQ(track(), "music_menu");
}

// Thumb-sized: no control smaller than the battle's pause button, no text
// smaller than the battle panels' labels.
TEST_F(Game, EveryMenuControlIsAtLeastAsLargeAsTheBattlesButtons) {
  for (int scene : {menus::kMenuScene, menus::kMapScene}) {
    Start(scene);
    world().ForEachObject([&](GameObject* o) {
      Vec3 s = o->lossyScale();
      if (auto* b = o->GetComponent<Button>()) {
        // Size times world scale is the size on screen in world units. The absolute value allows
        // for mirrored objects, whose scale is negative.
        EXPECT_GE(std::min(std::fabs(b->size.x * s.x), std::fabs(b->size.y * s.y)), 0.78f) << o->name;
      }
      if (auto* t = o->GetComponent<Text>()) {
        // The small allowance is for rounding in the product.
        EXPECT_GE(t->fontSize * std::fabs(s.y), 0.34f - 1e-4f) << o->name;
      }
    });
  }
}

TEST_F(Game, LeavingAPausedBattleRunsTimeStopsTheBattleAndShowsTheMapASecondLater) {
  Start(menus::kBattleScene, {}, 1);
  Press("PauseGame");
  ASSERT_EQ(world().time().timeScale, 0.f);
  Press("SelectLV");
  // Time has to run again, or the wait for the change of scene would never end in a paused battle.
  EXPECT_EQ(world().time().timeScale, 1.f);
  EXPECT_TRUE(battle::Manager::isFinishing);
  EXPECT_EQ(GateChange(), menus::kGateClose);
  // With the press's own frame this comes to just under a second; the next 0.2 s cross it.
  Seconds(0.9f);
  EXPECT_EQ(world().activeScene(), menus::kBattleScene);
  Seconds(0.2f);
  EXPECT_EQ(world().activeScene(), menus::kMapScene);
}

TEST_F(Game, RestartFromTheDefeatPanelReplaysTheSameLevelFromItsStart) {
  Start(menus::kBattleScene, {}, 1);
  auto* m = battle::Manager::_instance.get();
  // The restart replaces the manager, so m is not used after it; the Ref shows that the old one
  // really went.
  Ref<battle::Manager> first = m;
  int startGold = m->initCoin;
  // Set away from the starting gold, so the check at the end can tell a reset from money carried
  // over.
  battle::Manager::money = 3;
  while (battle::Manager::life > 0) m->TakeHeart();
  // The defeat panel takes a while to appear and then stops time, which the next line confirms
  // before Restart is pressed.
  Seconds(1.5f);
  ASSERT_EQ(world().time().timeScale, 0.f);
  Press("Restart");
  Seconds(1.1f);
  ASSERT_NE(battle::Manager::_instance.get(), nullptr);
  EXPECT_FALSE(first) << "the battle scene was not loaded again";
  EXPECT_EQ(world().activeScene(), menus::kBattleScene);
  EXPECT_EQ(battle::SpawnLevel::level, 1);
  EXPECT_EQ(battle::Manager::life, 20);
  EXPECT_EQ(battle::Manager::money, startGold);
  EXPECT_FALSE(battle::Manager::isFinishing);
}

TEST_F(Game, TheMainMenuOpensTheMapAndTheOptions) {
  Start(menus::kMenuScene);
  EXPECT_EQ(GateChange(), 0) << "the menu scene starts with the gate open";
  Press("ShowOption");
  ASSERT_TRUE(Object("Menu/PanelOption")->activeSelf());
  // ButtonFor sees active objects only, so finding this one means the panel is really open.
  EXPECT_TRUE(ButtonFor("Change"));  // the switches
  Press("HideOption");
  EXPECT_FALSE(Object("Menu/PanelOption")->activeSelf());
  Press("SelectLV");
  Seconds(1.1f);
  EXPECT_EQ(world().activeScene(), menus::kMapScene);
  Press("Menu");
  // No wait here: the way back to the menu is done within the frame of the press, unlike the gated
  // changes.
  EXPECT_EQ(world().activeScene(), menus::kMenuScene);
}

TEST_F(Game, TheModeLabelCyclesAndKeepsItsNameAcrossSceneLoads) {
  // number is static and survives sessions, so it is set to 0 before the test and again after it;
  // otherwise the label would depend on which tests ran earlier.
  menus::ChangeMode::number = 0;
  Start(menus::kMenuScene);
  const char* path = "Menu/Buttons/ModeButton/Label";
  EXPECT_EQ(TextOf(path), "Easy");
  // Five presses for four modes, so the list goes round once and ends one past Easy.
  for (const char* next : {"Normal", "Casual", "Vertical", "Easy", "Normal"}) {
    Press("Change");
    EXPECT_EQ(TextOf(path), next);
  }
  // Ends on Normal before this load, so a label that fell back to the first mode would be noticed.
  world().LoadScene(menus::kMenuScene);
  Seconds(0.1f);
  EXPECT_EQ(TextOf(path), "Normal");
  menus::ChangeMode::number = 0;
}

// ---------------------------------------------------------------- star counter and tree

std::vector<menus::Select_Upgrade*> Branch(World& w, progress::Branch b) {
  // Five places, filled by the node's index less one. A node missing from the scene leaves null
  // there, so callers can check for it.
  std::vector<menus::Select_Upgrade*> out(5);
  for (auto* n : w.FindObjectsOfType<menus::Select_Upgrade>())
    if (n->branch() == b) out[n->index - 1] = n;
  return out;
}

bool Open(const menus::Select_Upgrade* n) {
  auto* img = n->gameObject()->GetComponent<Image>();
  // Full colour is read from the red channel alone. Open and Grey each need both signs, so a node
  // with a live button in grey is neither.
  return n->gameObject()->GetComponent<Button>()->interactable && img->color.r == 1.f;
}

bool Grey(const menus::Select_Upgrade* n) {
  auto* img = n->gameObject()->GetComponent<Image>();
  return !n->gameObject()->GetComponent<Button>()->interactable && img->color.r == 0.5f;
}

TEST_F(Game, TheCounterIsTheStarsOfLevels1To20MinusTheSpent) {
  // 3 + 2 + 1 earned less 2 spent is 4. The 3 stars of level 21 lie past the last counted level.
  Keys keys{{"Star1", 3}, {"Star5", 2}, {"Star20", 1}, {"Star21", 3}, {"Cost", 2}};
  // Twice, because currentStar is static: a count that added to the old value would read 8 on the
  // second visit.
  for (int visit = 0; visit < 2; ++visit) {
    Start(menus::kMapScene, keys);
    EXPECT_EQ(TextOf("Map/StarPlate/Count"), "4");
    EXPECT_EQ(menus::ShowNumberStar::currentStar, 4);
  }
  Start(menus::kMapScene, {{"Star1", 1}, {"Cost", 3}});
  // 1 earned less 3 spent: the counter goes below zero and is not held at it.
  EXPECT_EQ(TextOf("Map/StarPlate/Count"), "-2");
}

TEST_F(Game, AFreshTreeOpensOnArcherNode1WithOnlyTheFirstNodesOpen) {
  Start(menus::kMapScene);
  Press("ShowUpgrade");
  EXPECT_FALSE(Object("LevelManager"));  // the flags hide behind the panel
  for (progress::Branch b : progress::kBranches) {
    auto nodes = Branch(world(), b);
    // The fifth place is filled only if the branch has a node with index 5.
    ASSERT_TRUE(nodes[4]) << progress::BranchKey(b);
    EXPECT_TRUE(Open(nodes[0])) << progress::BranchKey(b);
    for (int k = 1; k < 5; ++k) EXPECT_TRUE(Grey(nodes[k])) << progress::BranchKey(b) << k + 1;
  }
  auto archer = Branch(world(), progress::Branch::Archer);
  EXPECT_EQ(TextOf("Map/PanelUpgrade/Description"), "MARKSMEN TOWERS RETURN 90% OF VALUE WHEN SOLD");
  EXPECT_EQ(Object("Map/PanelUpgrade/Selected")->position().xy(), archer[0]->gameObject()->position().xy());
  // The node is selected when the panel opens, but that does not count as a first tap; buying
  // still takes two.
  EXPECT_EQ(archer[0]->number, 0);
  Press("HideUpgrade");
  EXPECT_TRUE(Object("LevelManager"));
}

TEST_F(Game, TheSecondTapInARowBuysWhenTheStarsSuffice) {
  Start(menus::kMapScene, {{"Star1", 3}});
  Press("ShowUpgrade");
  auto archer = Branch(world(), progress::Branch::Archer);
  archer[0]->Upgrade();
  EXPECT_EQ(Key("Archerupgrade1"), 0) << "one tap only selects";
  archer[0]->Upgrade();
  EXPECT_EQ(Key("Archerupgrade1"), 1);
  // The branch key holds the number of the node now open, so buying node 1 sets it to 2.
  EXPECT_EQ(Key("Archer"), 2);
  EXPECT_EQ(Key("Cost"), archer[0]->cost);
  EXPECT_EQ(TextOf("Map/StarPlate/Count"), std::to_string(3 - archer[0]->cost));
  // Only the next node opens; the one after it waits for its own turn.
  EXPECT_TRUE(Open(archer[1]));
  EXPECT_TRUE(Grey(archer[2]));
  EXPECT_TRUE(archer[0]->boughtMark->activeSelf());
  archer[0]->Upgrade();  // a third tap changes nothing
  // Cost is still the price of one purchase, so nothing was charged twice.
  EXPECT_EQ(Key("Cost"), archer[0]->cost);
}

TEST_F(Game, TapsThatDoNotBuy) {
  // Archer node 5 is open (progress 5) and costs more than the 2 stars left.
  Start(menus::kMapScene, {{"Star1", 2}, {"Archer", 5}});
  Press("ShowUpgrade");
  auto archer = Branch(world(), progress::Branch::Archer);
  // Guards the case itself: were the node cheaper, the two taps below would rightly buy it.
  ASSERT_GT(archer[4]->cost, 2);
  archer[4]->Upgrade();
  archer[4]->Upgrade();
  // Taps that cannot buy still select the node and show its text.
  EXPECT_EQ(TextOf("Map/PanelUpgrade/Description"), archer[4]->description);
  EXPECT_EQ(Key("Cost"), 0);
  EXPECT_EQ(Key("Archerupgrade5"), 0);
  // The count restarts when another node is tapped in between.
  archer[1]->Upgrade();
  archer[2]->Upgrade();
  archer[1]->Upgrade();
  // Nodes 2, 3, 2 were tapped. The tap on node 3 cleared the count of node 2, so its second tap
  // counts as a first and buys nothing, and the return to node 2 cleared node 3.
  EXPECT_EQ(archer[1]->number, 1);
  EXPECT_EQ(archer[2]->number, 0);
  EXPECT_EQ(Key("Archerupgrade2"), 0);
}

TEST_F(Game, ABoughtNodeIsNeverChargedAgainNorSetsItsBranchBack) {
  // 6 earned and 3 spent leave 3 stars, so there would be something to take if the bought node
  // were charged again.
  Start(menus::kMapScene, {{"Star1", 3}, {"Star2", 3}, {"Cost", 3}, {"Mage", 4},
                           {"Mageupgrade1", 1}, {"Mageupgrade2", 1}, {"Mageupgrade3", 1}});
  Press("ShowUpgrade");
  auto mage = Branch(world(), progress::Branch::Mage);
  mage[0]->Upgrade();
  mage[0]->Upgrade();
  EXPECT_EQ(TextOf("Map/PanelUpgrade/Description"), "INCREASE WIZARD'S ATTACK RANGE");
  EXPECT_EQ(Key("Cost"), 3);
  // Buying node 1 afresh would write 2 here and shut node 4.
  EXPECT_EQ(Key("Mage"), 4);
  EXPECT_TRUE(Open(mage[3]));
}

TEST_F(Game, ResetGivesBackEveryStarAndLeavesOnlyTheFirstNodesOpen) {
  // Lock, the hero and Rung are put in to show that the reset leaves them alone. Of the 5 stars 4
  // are spent, so the counter must go from 1 back to 5.
  Keys keys{{"Star1", 3}, {"Star2", 2}, {"Lock", 3}, {"Cost", 4}, {"Hero2", 1}, {"Rung", 1}};
  for (progress::Branch b : progress::kBranches) {
    // Each branch stands at node 4 with its first three perks bought, as if taken in order.
    keys.push_back({progress::BranchKey(b), 4});
    for (int k = 1; k <= 3; ++k) keys.push_back({progress::PerkKey(b, k), 1});
  }
  Start(menus::kMapScene, keys);
  Press("ShowUpgrade");
  Press("Reset");
  EXPECT_EQ(TextOf("Map/StarPlate/Count"), "5");
  for (progress::Branch b : progress::kBranches) {
    EXPECT_EQ(Key(progress::BranchKey(b)), 0);
    auto nodes = Branch(world(), b);
    EXPECT_TRUE(Open(nodes[0]));
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(Key(progress::PerkKey(b, k)), 0);
      EXPECT_FALSE(nodes[k - 1]->boughtMark->activeSelf());
      if (k > 1) {
        EXPECT_TRUE(Grey(nodes[k - 1]));
      }
    }
  }
  for (auto [k, v] : Keys{{"Star1", 3}, {"Star2", 2}, {"Lock", 3}, {"Hero2", 1}, {"Rung", 1}}) EXPECT_EQ(Key(k), v) << k;
}

// ---------------------------------------------------------------- hero room

struct Room {
  // Place 0 is hero 1, place 1 hero 2.
  menus::Choose_Hero* portrait[2];
  GameObject* tick[2];
};

// Call it once the hero panel is open. Both portraits must be in the scene, as the second loop
// reads them without a check.
Room OpenRoom(World& w) {
  Room r{};
  for (auto* p : w.FindObjectsOfType<menus::Choose_Hero>()) r.portrait[p->index - 1] = p;
  for (int i = 0; i < 2; ++i) r.tick[i] = r.portrait[i]->gameObject()->FindChild("Tick");
  return r;
}

TEST_F(Game, AFreshHeroRoomViewsHero1WithNothingChosen) {
  Start(menus::kMapScene);
  Press("ShowShopHero");
  Room r = OpenRoom(world());
  // Viewed is not chosen: hero 1 is in view, yet the button offers SELECT and neither tick shows.
  EXPECT_TRUE(r.portrait[0]->wasChoose);
  EXPECT_EQ(TextOf("Map/PanelHero/Select/Label"), "SELECT");
  EXPECT_EQ(TextOf("Map/PanelHero/Name/Label"), "Hero1");
  EXPECT_TRUE(Object("Map/PanelHero/Picture1")->activeSelf());
  EXPECT_FALSE(Object("Map/PanelHero/Picture2")->activeSelf());
  EXPECT_FALSE(r.tick[0]->activeSelf());
  EXPECT_FALSE(r.tick[1]->activeSelf());
}

TEST_F(Game, ChoosingAnotherHeroMovesTheTickAndTheKeys) {
  Start(menus::kMapScene, {{"Hero1", 1}});
  Press("ShowShopHero");
  Room r = OpenRoom(world());
  EXPECT_TRUE(r.tick[0]->activeSelf());
  EXPECT_EQ(TextOf("Map/PanelHero/Select/Label"), "DESELECT");
  // Choose only changes which hero is viewed. The keys and ticks stay until Change is pressed.
  r.portrait[1]->Choose();
  EXPECT_EQ(TextOf("Map/PanelHero/Name/Label"), "Hero2");
  EXPECT_EQ(TextOf("Map/PanelHero/Select/Label"), "SELECT");
  Press("Change");
  // At most one hero is chosen: taking hero 2 clears hero 1's key in the same press.
  EXPECT_EQ(Key("Hero1"), 0);
  EXPECT_EQ(Key("Hero2"), 1);
  EXPECT_FALSE(r.tick[0]->activeSelf());
  EXPECT_TRUE(r.tick[1]->activeSelf());
  EXPECT_EQ(TextOf("Map/PanelHero/Select/Label"), "DESELECT");
  // Viewing hero 1 again offers it, and hero 2 keeps its tick.
  r.portrait[0]->Choose();
  EXPECT_EQ(TextOf("Map/PanelHero/Select/Label"), "SELECT");
  EXPECT_TRUE(r.tick[1]->activeSelf());
}

TEST_F(Game, TwoPressesChooseThenWithdrawAndAChosenHeroShowsItsTickOnReturn) {
  Start(menus::kMapScene);
  Press("ShowShopHero");
  Press("Change");
  // The same button both chooses and withdraws, depending on the key of the hero in view.
  EXPECT_EQ(Key("Hero1"), 1);
  Press("Change");
  EXPECT_EQ(Key("Hero1"), 0);
  EXPECT_EQ(TextOf("Map/PanelHero/Select/Label"), "SELECT");

  // A new session with only Hero2 set, so the tick must come from the store and not from an
  // earlier press.
  Start(menus::kMapScene, {{"Hero2", 1}});
  Press("ShowShopHero");
  EXPECT_TRUE(OpenRoom(world()).tick[1]->activeSelf());
}

// ---------------------------------------------------------------- info panel

TEST_F(Game, TheInfoPanelShowsTheChosenLevelsStarsPreviewAndTitle) {
  Start(menus::kMapScene, {{"Star1", 3}});
  // Fetched before the press, since Object no longer finds the group once the panel hides it. The
  // flag is hidden and not destroyed, so its title can still be read below.
  auto* flag = Object("LevelManager/Flag1")->GetComponent<menus::Level>();
  flag->OnMouseDown();
  Seconds(0.25f);
  EXPECT_EQ(battle::SpawnLevel::level, 1);
  ASSERT_TRUE(Object("Map/PanelInfo")->activeSelf());
  EXPECT_FALSE(Object("LevelManager"));
  auto* info = menus::Show_Info_Map::_instace.get();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->_text->text, flag->title);
  EXPECT_TRUE(info->preview->shown);
  EXPECT_EQ(info->preview->sprite.name, "preview_level1");
  auto stars = [&] {
    std::string s;
    // One letter for each star in order, Y for the yellow picture and b for any other: two stars
    // of three read "YYb".
    for (auto& img : info->_BlackStars) s += img->sprite == info->_spritesYelloStar ? 'Y' : 'b';
    return s;
  };
  EXPECT_EQ(stars(), "YYY");
  // A one-star level, then one beyond the named levels with no preview.
  world().store().SetInt("Star7", 1);
  // A bare Level is enough here, because Check is called directly on it.
  menus::Level* other = world().CreateObject("Flag7")->AddComponent<menus::Level>();
  other->indexLV = 7;
  info->Check(*other);
  EXPECT_EQ(stars(), "Ybb");
  EXPECT_EQ(info->_text->text, "Level 7");
  // Level 12 has no name, so the text stays as the call before left it. It has no stored stars and
  // no preview either, so the stars go black and the picture is hidden.
  other->indexLV = 12;
  info->Check(*other);
  EXPECT_EQ(info->_text->text, "Level 7");
  EXPECT_EQ(stars(), "bbb");
  EXPECT_FALSE(info->preview->shown);

  Press("Exit");
  // Closing the panel brings the flags back.
  EXPECT_TRUE(Object("LevelManager"));
  EXPECT_FALSE(Object("Map/PanelInfo")->activeSelf());
}

TEST_F(Game, TheBattleButtonClosesTheGateAndStartsTheChosenLevel) {
  Start(menus::kMapScene);
  // The level is picked by this press; the Battle button starts whichever was picked last.
  Object("LevelManager/Flag1")->GetComponent<menus::Level>()->OnMouseDown();
  Seconds(0.25f);
  Press("Battle");
  Press("Exit");  // too late: the change of scene is under way
  EXPECT_EQ(GateChange(), menus::kGateClose);
  // The two presses have used a frame each, so this wait takes the change just past its second.
  Seconds(1.0f);
  EXPECT_EQ(world().activeScene(), menus::kBattleScene);
  ASSERT_TRUE(battle::Manager::_instance);
  EXPECT_EQ(battle::Manager::life, 20);
}

}  // namespace

// ---------------------------------------------------------------- flags

namespace {

struct Flags : ::testing::Test {
  testing_world::TestWorld t{TD_TEST_FIXTURES "/menus"};
  std::vector<menus::Level*> flags;
  void Build() {
    auto* group = t->CreateObject("LevelManager");
    for (int n = 1; n <= 5; ++n) {  // the fixture has levels 1 to 4
      auto* o = t->CreateObject("Flag" + std::to_string(n), group);
      o->AddComponent<SpriteRenderer>()->sprite = {"red"};
      // Starts switched off. Shown expects it on for each visible flag, so the flag has to switch
      // it on itself.
      o->AddComponent<BoxCollider2D>()->setEnabled(false);
      auto* f = o->AddComponent<menus::Level>();
      f->indexLV = n;
      f->GreyFlag = {"grey"};
      // Addresses of the three fields, so one loop can both make the stars and hand them to the
      // flag.
      eng::Ref<GameObject>* stars[] = {&f->Star1, &f->Star2, &f->Star3};
      for (int k = 0; k < 3; ++k) {
        auto* s = t->CreateObject("Star" + std::to_string(k + 1), o);
        // Hidden at first, so any star counted later was shown by the flag.
        s->SetActive(false);
        *stars[k] = s;
      }
      flags.push_back(f);
    }
  }
  // "-" hidden, else the picture and the stars shown: "red0", "grey3".
  std::string Shown(const menus::Level* f) {
    GameObject* o = f->gameObject();
    if (!o->activeSelf()) return "-";
    int stars = 0;
    // Adds each bool as 0 or 1.
    for (auto* s : {f->Star1.get(), f->Star2.get(), f->Star3.get()}) stars += s->activeSelf();
    EXPECT_TRUE(o->GetComponent<BoxCollider2D>()->enabled());
    return o->GetComponent<SpriteRenderer>()->sprite.name + std::to_string(stars);
  }
};

TEST_F(Flags, FlagsFollowTheUnlockedLevelTheirStarsAndWhichLevelsExist) {
  // With lock 3, levels 1 and 2 are won and grey, level 3 is open and red, and the rest are
  // hidden. Lock 0 still opens level 1. With lock 9 the flags stop at 4, the last level that
  // exists.
  struct Case {
    int lock;
    std::vector<int> stars;
    std::vector<std::string> shown;
  } cases[] = {
      {0, {}, {"red0", "-", "-", "-", "-"}},
      {3, {3, 1}, {"grey3", "grey1", "red0", "-", "-"}},
      {9, {2, 3, 7, 0}, {"grey2", "grey3", "grey0", "grey0", "-"}},  // no level 5; 7 stars is no value
  };
  for (auto& c : cases) {
    Build();
    t.store().SetInt("Lock", c.lock);
    // The store lives on from case to case, so a case must write each star that an earlier one
    // set. The values go in before the frame in which the flags read them.
    for (size_t i = 0; i < c.stars.size(); ++i) t.store().SetInt("Star" + std::to_string(i + 1), c.stars[i]);
    t.Frame();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(flags[i]), c.shown[i]) << "lock " << c.lock << ", flag " << i + 1;
    // Takes the flags with their group. The pointers are dropped too, as Build adds to the list
    // and index 0 must be the new flag 1.
    t->Destroy(flags[0]->gameObject()->parent());
    flags.clear();
    t.Frame();
  }
}

}  // namespace

// ---------------------------------------------------------------- the whole path

namespace {

// The path scenario run up to one of its "# @mark" lines (or to its end),
// with a look at the world where it stopped.
game::ScenarioResult RunPathUntil(const std::string& mark, const game::ScenarioEnd& look) {
  std::ifstream in(TD_TEST_SCENARIOS "/campaign_path.txt");
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  // Cuts just before the mark, so the commands above it are all that run. An empty mark, or one
  // that is not in the text, leaves the text whole.
  if (!mark.empty()) text = text.substr(0, text.find("# @" + mark));
  return game::RunScenario(text, "campaign_path.txt", "", look);
}

bool Has(const std::string& json, const std::string& part) { return json.find(part) != std::string::npos; }

TEST(CampaignPath, FromTheMenuThroughAWonBattleTheTreeAndTheHeroRoomToTheNextBattle) {
  // Each call plays the path again from the beginning, so the four looks do not affect one
  // another.
  auto won = RunPathUntil("won", {});
  ASSERT_TRUE(won.ok) << won.error;
  EXPECT_EQ(won.outcome, "won") << won.json;

  std::string flag1, counter;
  int stars = 0;
  bool flag2 = false, level2 = false;
  auto map = RunPathUntil("map", [&](World& w, Assets& a) {
    GameObject* f = w.Find("Flag1");
    flag1 = f->GetComponent<SpriteRenderer>()->sprite.name;
    // The flag's only active children are taken to be its stars, and the total must be 3.
    for (auto* s : f->children()) stars += s->activeSelf();
    flag2 = w.Find("Flag2") != nullptr;
    level2 = a.TemplateExists("Level/Level2");
    counter = w.Find("Map")->FindChild("StarPlate/Count")->GetComponent<Text>()->text;
  });
  ASSERT_TRUE(map.ok) << map.error;
  // The comma after the number keeps scene 1 from matching a longer number that starts with 1.
  EXPECT_TRUE(Has(map.json, "\"scene\":1,")) << map.json;
  EXPECT_EQ(flag1, "flag_grey");
  EXPECT_EQ(stars, 3);
  EXPECT_EQ(counter, "3");
  // Holds with or without a second level in the assets: both must be true or both false.
  EXPECT_EQ(flag2, level2) << "flag 2 shows once level 2 is won open, if level 2 exists";

  auto tree = RunPathUntil("tree", {});
  ASSERT_TRUE(tree.ok) << tree.error;
  EXPECT_TRUE(Has(tree.json, "\"Archerupgrade1\":1,\"Cost\":1")) << tree.json;
  EXPECT_TRUE(Has(tree.json, "\"skipped\":0")) << tree.json;

  std::string heroInBattle;
  auto end = RunPathUntil("", [&](World& w, Assets&) {
    // rfind with position 0 can match only at the start of the name, so this is a prefix test on
    // the root objects.
    for (auto* r : w.roots())
      if (r->name.rfind("Hero", 0) == 0) heroInBattle = r->name;
  });
  ASSERT_TRUE(end.ok) << end.error;
  EXPECT_TRUE(Has(end.json, "\"scene\":2,\"level\":1,")) << end.json;
  // Checks both keys: hero 2 chosen and hero 1 left at 0.
  EXPECT_TRUE(Has(end.json, "\"Hero1\":0,\"Hero2\":1")) << end.json;
  EXPECT_EQ(heroInBattle, "Hero2");
  EXPECT_TRUE(Has(end.json, "\"Hero\":1")) << end.json;
  // 250 gold, an archer tower for 70, sold for 63: the perk's 90 %.
  EXPECT_TRUE(Has(end.json, "\"money\":243,")) << end.json;
  EXPECT_TRUE(Has(end.json, "\"skipped\":0")) << end.json;
}

}  // namespace
