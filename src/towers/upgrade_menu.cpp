#include "towers/upgrade_menu.h"

#include <algorithm>
#include <string>

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "game/template_paths.h"
#include "towers/tower_common.h"
#include "presentation/feedback.h"

namespace towers {

namespace {

const eng::Vec3 kShortOfGoldLift{0, 0.55f, 0};  // the note sits above the button

using Kind = UpgradeHouse::Kind;

constexpr float kUnlockDelay = 0.1f;       // upgrade buttons ignore presses elsewhere this long
constexpr float kFinalUnlockDelay = 0.2f;  // final-level buttons, likewise
constexpr float kCheckDelay = 0.05f;       // lets a sibling button's own ray test land first
constexpr float kCloseDelay = 0.1f;
constexpr float kTintInterval = 0.5f;
constexpr int kMaxMenuButtons = 4;

// The replacement template of each kind, by the level index it builds.
std::string TowerTemplate(Kind kind, int index) {
  const eng::CodePath& family = kind == Kind::Barrack  ? paths::BarrackTower
                                : kind == Kind::Archer ? paths::ArcherTower
                                : kind == Kind::Cannon ? paths::CannonTower
                                                       : paths::MageTower;
  return family(index);
}

bool Perk(progress::Branch b, int node) { return progress::Flag(progress::PerkKey(b, node)); }

// The buttons of `button`'s own menu that carry B, itself included. A
// menu asks only its own buttons: another menu may still be closing, or be
// open beside it, and its buttons are none of this menu's business.
template <class B>
std::vector<eng::Ref<B>> MenuButtons(eng::GameObject* button) {
  std::vector<eng::Ref<B>> out;
  if (eng::GameObject* menu = button->parent())
    for (auto* sibling : menu->children())
      if (auto* b = sibling->GetComponent<B>()) out.emplace_back(b);
  return out;
}

// A button's price tag shows what a tap really costs or pays, perks included.
void ShowAmount(eng::GameObject* button, const std::string& amount) {
  for (auto* child : button->children())
    if (auto* text = child->GetComponentInChildren<eng::Text>()) {
      text->text = amount;
      return;
    }
}

}  // namespace

// ================================================================ Upgrade

void Upgrade::Reflect(eng::Reflector<Upgrade>& r) {
  r.field("index", &Upgrade::index);
  r.field("cost", &Upgrade::cost);
  r.method("setonclicktrue", &Upgrade::setonclicktrue);
  r.method("Check", &Upgrade::Check);
  r.method("CheckEnoughMoney", &Upgrade::CheckEnoughMoney);
}

void Upgrade::Validate(eng::LoadContext& ctx) const {
  if (index < 1 || index > 4) ctx.Fail("index must name a level from 1 to 4");
  if (cost < 0) ctx.Fail("cost must not be negative");
}

const char* Upgrade::LabelFor(Kind kind, int index) {
  static const char* const kLabels[4][4] = {
      {"Barrack Level 2", "Barrack Level 3", "Barrack Level 4", "Barrack Level 5"},
      {"Archer Level 2", "Archer Level 3", "Archer Level 4", "Archer Level 5"},
      {"Cannon Level 2", "Cannon Level 3", "Cannon Level 4", "Cannon Level 5"},
      {"Mage Level 2", "Mage Level 3", "Mage Level 4", "Mage Level 5"},
  };
  if (index < 1 || index > 4) return "";
  return kLabels[static_cast<int>(kind)][index - 1];
}

int Upgrade::CostAfterPerks(Kind kind, int cost) {
  using progress::Branch;
  if (kind == Kind::Mage && Perk(Branch::Mage, 3)) cost = eng::RoundToInt(cost * 0.9f);
  if (kind == Kind::Cannon) {
    if (Perk(Branch::Cannon, 3)) cost = eng::RoundToInt(cost * 0.9f);
    if (Perk(Branch::Cannon, 4)) cost = eng::RoundToInt(cost * 0.75f);
  }
  return cost;
}

void Upgrade::Start() {
  eng::GameObject* self = gameObject();
  _sprite = self->GetComponent<eng::SpriteRenderer>();
  allowclick = false;
  coll = self->GetComponent<eng::Collider2D>();
  eng::Text* text = nullptr;
  UI_Interface = TowerLabel(&text);
  _text = text;
  House = self->parent() ? self->parent()->parent() : nullptr;
  // The first kind found wins, in this order; a tower with none is a mage.
  if (House) {
    std::vector<UpgradeHouse*> houses = House->GetComponents<UpgradeHouse>();
    auto find = [&](Kind k) -> eng::Component* {
      for (auto* h : houses)
        if (h->houseKind() == k) return dynamic_cast<eng::Component*>(h);
      return nullptr;
    };
    _barrack = find(Kind::Barrack);
    _archer = find(Kind::Archer);
    _cannon = find(Kind::Cannon);
    _mage = find(Kind::Mage);
  }
  isBarrack = static_cast<bool>(_barrack);
  isArcher = !isBarrack && _archer;
  isCannon = !isBarrack && !isArcher && _cannon;
  isMage = !isBarrack && !isArcher && !isCannon;
  InvokeRepeating("CheckEnoughMoney", 0, kTintInterval);
  upgrade_property();
  ShowAmount(self, std::to_string(cost));
}

// A menu shown again by its tower's tap must not take that same press for a
// press elsewhere, just as a new menu does not.
void Upgrade::OnEnable() {
  allowclick = false;
  wascall = false;
  CancelInvoke("setonclicktrue");
}

// A menu hidden or closed by a tap on its tower takes the next level's
// ring its label showed with it.
void Upgrade::OnDisable() { HideNextZone(); }

void Upgrade::upgrade_property() { cost = CostAfterPerks(HouseKind(), cost); }

Kind Upgrade::HouseKind() const {
  return isBarrack ? Kind::Barrack : isArcher ? Kind::Archer : isCannon ? Kind::Cannon : Kind::Mage;
}

UpgradeHouse* Upgrade::HouseBehaviour() const {
  const eng::Ref<eng::Component>& c = isBarrack ? _barrack : isArcher ? _archer : isCannon ? _cannon : _mage;
  return c ? dynamic_cast<UpgradeHouse*>(c.get()) : nullptr;
}

void Upgrade::Update() {
  if (!allowclick && !wascall) {
    wascall = true;
    Invoke("setonclicktrue", kUnlockDelay);
  }
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  bool pressed = eng::Input::GetMouseButtonDown();
  if (hit && hit == coll.get()) {
    waspoint = true;
  } else if (hit) {
    waspoint = false;
    number = 0;
    if (pressed && allowclick) Invoke("Check", kCheckDelay);
  } else if (pressed && allowclick) {
    waspoint = false;
    number = 0;
    DisActiveUI_text();
    HideNextZone();
    HideCurrentZone();
    CloseMenuSoon();
  }
}

void Upgrade::setonclicktrue() {
  allowclick = true;
  wascall = false;
}

void Upgrade::Check() {
  std::vector<eng::Ref<Upgrade>> buttons = MenuButtons<Upgrade>(gameObject());
  if (buttons.size() > kMaxMenuButtons) return;
  bool onSibling = std::any_of(buttons.begin(), buttons.end(), [](const auto& u) { return u && u->waspoint; });
  if (onSibling) return;
  DisActiveUI_text();
  HideNextZone();
  HideCurrentZone();
  number = 0;
  CloseMenuSoon();
}

void Upgrade::CheckEnoughMoney() {
  if (_sprite) _sprite->color = battle::Manager::money < cost ? eng::Color::grey() : eng::Color::white();
}

void Upgrade::CloseMenuSoon() {
  if (eng::GameObject* menu = gameObject()->parent()) eng::Destroy(menu, kCloseDelay);
}

// The purchase happens on the tap that hides the label again after an
// earlier tap of this button showed it.
void Upgrade::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  if (battle::Manager::money < cost) {
    presentation::ShowNotice(paths::ShortOfGold.path(), gameObject()->position() + kShortOfGoldLift,
                             cost - battle::Manager::money, true);
    return;
  }
  ++number;
  SwitchText();
  ShowText();
  if ((UI_Interface && UI_Interface->isActiveAndEnabled()) || number <= 1) return;
  audio::SoundTower::Play(&audio::SoundTower::Upgrade);
  AddGold(-cost);
  HideCurrentZone();
  number = 0;
  DisActiveUI_text();
  Replace();
  if (House) eng::Destroy(House.get());
}

// The level's name, and below it what the level brings.
void Upgrade::SwitchText() {
  if (!_text) return;
  const char* label = LabelFor(HouseKind(), index);
  if (!*label) return;
  std::string text = label;
  if (UpgradeHouse* h = HouseBehaviour())
    eng::TheWorld().ReadTemplate(TowerTemplate(HouseKind(), index), [&](const eng::GameObject& next) {
      std::string numbers = h->DescribeLevel(next);
      if (!numbers.empty()) text += "\n" + numbers;
    });
  _text->text = text;
}

void Upgrade::ShowText() {
  if (!UI_Interface) return;
  if (UI_Interface->isActiveAndEnabled()) {
    UI_Interface->setEnabled(false);
    HideNextZone();
    return;
  }
  eng::GameObject* label = UI_Interface->gameObject();
  label->setPosition(LabelPlace(label, gameObject(), offset));
  UI_Interface->setEnabled(true);
  ShowNextZone();
}

void Upgrade::DisActiveUI_text() {
  if (UI_Interface && UI_Interface->isActiveAndEnabled()) UI_Interface->setEnabled(false);
  HideNextZone();
}

void Upgrade::ShowNextZone() {
  if (auto* h = HouseBehaviour()) h->ShowNextZone(true);
}

void Upgrade::HideNextZone() {
  if (auto* h = HouseBehaviour()) h->ShowNextZone(false);
}

void Upgrade::HideCurrentZone() {
  if (auto* h = HouseBehaviour()) h->ShowCurrentZone(false);
}

void Upgrade::Replace() {
  if (!House) return;
  eng::Vec3 at = House->position();
  eng::GameObject* tower = eng::TheWorld().Instantiate(TowerTemplate(HouseKind(), index), at);
  if (!tower) return;
  // The new tower keeps the rally point the player chose: the barracks'
  // soldiers' or the mage's golem's. A barracks keeps its soldier posts too.
  eng::GameObject* newFlag = tower->FindChild("Flag");
  eng::GameObject* oldFlag = House->FindChild("Flag");
  if (newFlag && oldFlag) newFlag->setPosition(oldFlag->position());
  if (!isBarrack) return;
  auto* fresh = tower->GetComponent<BarrackHouse>();
  auto* old = dynamic_cast<BarrackHouse*>(HouseBehaviour());
  if (fresh) fresh->spawnfirsttime = false;
  if (old) {
    old->GetinforKnight();
    const eng::Vec3 none{};
    eng::Vec3 BarrackHouse::*posts[] = {&BarrackHouse::pos1, &BarrackHouse::pos2, &BarrackHouse::pos3};
    eng::Vec3* mine[] = {&pos1, &pos2, &pos3};
    for (int i = 0; i < 3; ++i) {
      if (old->*posts[i] == none) continue;
      *mine[i] = old->*posts[i];
      if (fresh) fresh->*posts[i] = *mine[i];
    }
  }
}

// ================================================================ UpgradeFinal

void UpgradeFinal::Reflect(eng::Reflector<UpgradeFinal>& r) { r.method("setonclicktrue", &UpgradeFinal::setonclicktrue); }

void UpgradeFinal::Start() {
  allowclick = false;
  coll = gameObject()->GetComponent<eng::Collider2D>();
  _upgrades = MenuButtons<UpgradeFinal>(gameObject());
}

void UpgradeFinal::OnEnable() {
  allowclick = false;
  wascall = false;
  CancelInvoke("setonclicktrue");
}

void UpgradeFinal::setonclicktrue() {
  allowclick = true;
  wascall = false;
}

// A press on empty ground leaves a final-level menu open; a press on any
// other collider than its own final-level buttons closes it.
void UpgradeFinal::Update() {
  if (!allowclick && !wascall) {
    wascall = true;
    Invoke("setonclicktrue", kFinalUnlockDelay);
  }
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  if (!hit) return;
  if (hit == coll.get()) {
    waspoint = true;
    return;
  }
  waspoint = false;
  // A tap on a touch screen lands on a sibling in the frame of the press,
  // before the sibling's own test has marked it: the hit counts as pointing.
  bool pointed = std::any_of(_upgrades.begin(), _upgrades.end(),
                             [&](const auto& u) { return u && (u->waspoint || u->coll.get() == hit); });
  if (!pointed && eng::Input::GetMouseButtonDown() && allowclick)
    if (eng::GameObject* menu = gameObject()->parent()) eng::Destroy(menu, kCloseDelay);
}

// ================================================================ Sell

void Sell::Reflect(eng::Reflector<Sell>& r) { r.field("index", &Sell::index); }

int Sell::RefundFor(int index, bool perk) {
  // 60 % and 90 % of 70, 110, 160, 230 and 250.
  static const int kRefund[5][2] = {{42, 63}, {66, 99}, {96, 144}, {138, 207}, {150, 225}};
  int row = index >= 0 && index < 4 ? index : 4;
  return kRefund[row][perk ? 1 : 0];
}

void Sell::Start() {
  if (eng::GameObject* ui = eng::TheWorld().Find("UI"))
    if (ui->childCount() > 0) Gold_text = ui->GetChild(0);
  Gold = RefundFor(index, Perk(progress::Branch::Archer, 1));
  ShowAmount(gameObject(), "+" + std::to_string(Gold));
}

void Sell::OnMouseDown() {
  eng::GameObject* menu = gameObject()->parent();
  eng::GameObject* tower = menu ? menu->parent() : nullptr;
  // The tower, not the menu: the menu may have been moved to stay in view.
  eng::Vec3 spot = tower ? tower->position() : menu ? menu->position() : gameObject()->position();
  eng::TheWorld().Instantiate(paths::Node.path(), spot);
  // Without a text widget the first child of "UI" is no popup: leave it be.
  eng::Text* popup = Gold_text ? Gold_text->GetComponentInChildren<eng::Text>() : nullptr;
  if (popup) {
    Gold_text->SetActive(true);
    popup->text = "+ " + std::to_string(Gold);
    Gold_text->setPosition({spot.x, spot.y + 1, 0});
  }
  AddGold(Gold);
  audio::SoundTower::Play(&audio::SoundTower::Sell);
  // What showed this tower goes with it: its label and its info page.
  if (eng::Canvas* labels = TowerLabel(nullptr)) labels->setEnabled(false);
  if (eng::GameObject* info = eng::TheWorld().Find("Canvas_Info"))
    for (int page = 0; page < kTowerInfoPages; ++page) HideInfoPage(info->GetComponent<eng::Canvas>(), page);
  if (tower) eng::Destroy(tower);
}

}  // namespace towers
