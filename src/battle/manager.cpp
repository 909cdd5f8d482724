#include "battle/manager.h"

#include <string>

#include "audio/sound_players.h"
#include "battle/progress.h"
#include "battle/spawn_level.h"
#include "presentation/feedback.h"

namespace battle {

namespace {
constexpr int kStartLives = 20;
// "Change" values of the panel animator.
constexpr int kOptionOpen = 1;
constexpr int kOptionClose = 2;
constexpr int kDefeat = 3;
constexpr int kVictory = 4;
}  // namespace

void Manager::Reflect(eng::Reflector<Manager>& r) {
  r.field("initCoin", &Manager::initCoin);
  r.field("_Interface", &Manager::_Interface);
  r.field("build", &Manager::build);
  r.field("sprite", &Manager::sprite);
  r.field("Tower", &Manager::Tower);
  r.field("_moneytext", &Manager::_moneytext);
  r.field("lifeText", &Manager::lifeText);
  r.field("panel_Over", &Manager::panel_Over);
  r.field("panel_pause", &Manager::panel_pause);
  r.field("panel_option", &Manager::panel_option);
  r.field("panel_win", &Manager::panel_win);
  r.field("star1", &Manager::star1);
  r.field("star2", &Manager::star2);
  r.field("star3", &Manager::star3);
  r.field("_anim", &Manager::_anim);
  r.field("DeniedClick", &Manager::DeniedClick);
  r.method("setcoin", &Manager::setcoin);
  r.method("TakeHeart", &Manager::TakeHeart);
  r.method("WinGame", &Manager::WinGame);
  r.method("PauseGame", &Manager::PauseGame);
  r.method("ConTinue", &Manager::ConTinue);
  r.method("Option", &Manager::Option);
  r.method("Resume", &Manager::Resume);
  r.method("HideInterface", &Manager::HideInterface);
  r.method("settimeslacezero", &Manager::settimeslacezero);
  r.method("settimescaleone", &Manager::settimescaleone);
}

void Manager::Awake() {
  if (!_instance) _instance = this;
}

void Manager::Start() {
  money = initCoin;
  life = kStartLives;
  kills = 0;
  setcoin();
  if (lifeText) lifeText->text = std::to_string(life);
}

void Manager::Show(const eng::Ref<eng::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void Manager::SetChange(int value) {
  if (_anim) _anim->SetInteger("Change", value);
}

void Manager::setcoin() {
  if (_moneytext) _moneytext->text = std::to_string(money);
}

// ---------------------------------------------------------------- build spots

// A tap on a spot closes its open menu, or opens one there. One build menu
// is open at a time: opening one closes any other, so a later tap is never
// taken by two menus at once.
void Manager::ShowInterface(eng::GameObject* node) {
  if (!node) return;
  bool wasOpen = false;
  for (auto* child : node->children()) wasOpen |= child->name == "Interface";
  HideInterface();
  if (wasOpen) return;
  eng::GameObject* menu = eng::TheWorld().Instantiate(_Interface, node->position());
  if (!menu) return;
  menu->name = "Interface";
  menu->SetParent(node);
}

// Closes every open build menu, and the label its buttons showed.
void Manager::HideInterface() {
  std::vector<eng::GameObject*> open;
  eng::TheWorld().ForEachActive([&](eng::GameObject* o) {
    if (o->name == "Interface" && !o->destroyPending()) open.push_back(o);
  });
  if (open.empty()) return;
  if (auto* labels = eng::TheWorld().Find("Canvas_Tower"))
    if (auto* canvas = labels->GetComponent<eng::Canvas>(); canvas && canvas->isActiveAndEnabled())
      canvas->setEnabled(false);
  for (auto* menu : open) eng::Destroy(menu);
}

void Manager::Build(const std::string& name, eng::Vec3 node, eng::GameObject* obj) {
  audio::SoundTower::Play(&audio::SoundTower::Build);
  eng::GameObject* site = eng::TheWorld().Instantiate(build, node);
  if (!site) return;
  // obj is the pressed menu button: its parent is the menu, the menu's the spot.
  eng::GameObject* spot = obj && obj->parent() ? obj->parent()->parent() : nullptr;
  if (spot) site->SetParent(spot);
  auto* picture = site->GetComponentInChildren<eng::SpriteRenderer>();
  if (!picture) return;
  for (auto& s : sprite)
    if (s.name == name) picture->sprite = s;
}

void Manager::ShowTower(const std::string& name, eng::Vec3 node, eng::GameObject* obj) {
  auto& world = eng::TheWorld();
  for (auto& t : Tower)
    if (!t.empty() && world.assets().TemplateName(t.path) == name) world.Instantiate(t, node);
  if (obj) eng::Destroy(obj);
}

// ---------------------------------------------------------------- time and panels

void Manager::settimeslacezero() { eng::TheWorld().time().timeScale = 0; }

void Manager::settimescaleone() { eng::TheWorld().time().timeScale = 1; }

void Manager::PauseGame() {
  Show(DeniedClick, true);
  settimeslacezero();
  Show(panel_pause, true);
}

void Manager::ConTinue() {
  Show(panel_pause, false);
  Show(DeniedClick, false);
  settimescaleone();
}

void Manager::Option() {
  Show(DeniedClick, true);
  Show(panel_option, true);
  SetChange(kOptionOpen);
  Invoke("settimeslacezero", 1);
}

void Manager::Resume() {
  // Drop the freeze Option scheduled, or a quick close would leave the game
  // stopped with no panel up. A defeat's own freeze must still happen.
  if (!isFinishing) CancelInvoke("settimeslacezero");
  StartCoroutine(HidePanelOption());
  settimescaleone();
  Show(DeniedClick, false);
}

void Manager::Update() {
  if (eng::Input::GetBackDown()) OnBack();
  // A battle left running in the background would be lost unseen.
  if (eng::Input::FocusLost() && !isFinishing && !Open(panel_pause) && !Open(panel_option)) PauseGame();
}

// Back closes the open panel, or pauses. The end-of-battle panels stay: they
// offer their own ways out.
void Manager::OnBack() {
  if (isFinishing || Open(panel_win) || Open(panel_Over)) return;
  if (Open(panel_option) && Open(DeniedClick))  // open, not closing
    Resume();
  else if (Open(panel_pause))
    ConTinue();
  else if (!Open(panel_option))
    PauseGame();
}

eng::Routine Manager::HidePanelOption() {
  SetChange(kOptionClose);
  co_await eng::Wait(0.8f);
  Show(panel_option, false);
}

// ---------------------------------------------------------------- end of battle

void Manager::TakeHeart() {
  if (life <= 0) return;
  --life;
  if (lifeText) {
    lifeText->text = std::to_string(life);
    presentation::Flash::On(lifeText->gameObject());
  }
  if (life <= 0) {
    isFinishing = true;
    Defeat();
  }
}

void Manager::Defeat() {
  Show(DeniedClick, true);
  Show(panel_Over, true);
  SetChange(kDefeat);
  // Let the defeat animation play for a second before time stops.
  Invoke("settimeslacezero", 1);
}

int Manager::StarsFor(int livesLeft) {
  if (livesLeft <= 4) return 1;
  if (livesLeft <= 9) return 2;
  return 3;
}

void Manager::WinGame() {
  Show(DeniedClick, true);
  int level = SpawnLevel::level;
  if (progress::Get(progress::LockKey()) < level + 1) progress::Set(progress::LockKey(), level + 1);
  Show(panel_win, true);
  int stars = StarsFor(life);
  // A weaker replay never takes away stars already earned on this level.
  if (stars > progress::Get(progress::StarKey(level))) progress::Set(progress::StarKey(level), stars);
  const eng::Ref<eng::GameObject>* shown[] = {&star1, &star2, &star3};
  for (int i = 0; i < stars; ++i) Show(*shown[i], true);
  SetChange(kVictory);
}

}  // namespace battle
