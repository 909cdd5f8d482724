/*
 * Sells a tower's ability levels through a two-tap button. Start finds the tower two parents up,
 * and House looks there for the AbilityHouse that holds the level; the button stores no level
 * itself, so price, texts and tint are worked out from the tower each time. A confirmed tap takes
 * the gold, calls Buy and then refreshes the whole menu, since the purchase can change what the
 * tower sells. One label serves all these buttons, and showing marks the one that currently owns
 * it.
 */
#include "towers/ability_button.h"

#include "audio/sound_players.h"
#include "battle/manager.h"
#include "battle/progress.h"
#include "towers/tower_common.h"

namespace towers {

namespace {
constexpr float kTintInterval = 0.5f;
constexpr int kArtilleryAbilityPerk = 4;  // "ARTILLERY SPECIAL ABILITIES COST ARE REDUCED BY 25%"

eng::Text* ChildText(eng::GameObject* o, const char* child) {
  eng::GameObject* c = o->FindChild(child);
  return c ? c->GetComponentInChildren<eng::Text>() : nullptr;
}
}  // namespace

void UpgradeAbility::Reflect(eng::Reflector<UpgradeAbility>& r) {
  r.field("ability", &UpgradeAbility::ability);
  r.field("title", &UpgradeAbility::title);
  r.field("costs", &UpgradeAbility::costs);
  r.field("texts", &UpgradeAbility::texts);
  r.method("CheckEnoughMoney", &UpgradeAbility::CheckEnoughMoney);
}

void UpgradeAbility::Validate(eng::LoadContext& ctx) const {
  if (!KnownAbility(ability)) ctx.Fail("ability '" + ability + "' is sold by no tower");
  if (title.empty()) ctx.Fail("title must be set (the info panel shows it)");
  if (costs.empty()) ctx.Fail("costs needs one price a level");
  for (int c : costs)
    if (c < 0) ctx.Fail("costs must not be negative");
  if (texts.size() != costs.size()) ctx.Fail("texts needs one line a level, as many as costs");
  if (!gameObject()->GetComponent<eng::Collider2D>()) ctx.Fail("the button needs a collider");
}

// A base of 100 becomes 75 for an artillery tower with the perk; other towers pay the full base.
int UpgradeAbility::CostAfterPerks(bool artilleryLine, int base) {
  if (artilleryLine && progress::Flag(progress::PerkKey(progress::Branch::Cannon, kArtilleryAbilityPerk)))
    return eng::RoundToInt(base * 0.75f);
  return base;
}

AbilityHouse* UpgradeAbility::House() const {
  if (!house_) return nullptr;
  for (auto& c : house_->components())
    if (auto* h = dynamic_cast<AbilityHouse*>(c.get())) return h;
  return nullptr;
}

int UpgradeAbility::level() const {
  AbilityHouse* h = House();
  return h ? h->AbilityLevel(ability) : 0;
}

int UpgradeAbility::cost() const {
  AbilityHouse* h = House();
  if (!h || maxed()) return 0;
  // The level reached doubles as the index of the next price: with costs {100, 150} and level 1
  // the next costs 150. The maxed test above keeps the index in range.
  return CostAfterPerks(h->ArtilleryLine(), costs[level()]);
}

void UpgradeAbility::Start() {
  eng::GameObject* self = gameObject();
  coll = self->GetComponent<eng::Collider2D>();
  _sprite = self->GetComponent<eng::SpriteRenderer>();
  eng::Text* text = nullptr;
  UI_Interface = TowerLabel(&text);
  _text = text;
  priceText = ChildText(self, "Price");
  levelText = ChildText(self, "Level");
  house_ = self->parent() ? self->parent()->parent() : nullptr;
  // The call goes by name, so the string must match the one registered in Reflect.
  InvokeRepeating("CheckEnoughMoney", 0, kTintInterval);
  Refresh();
}

void UpgradeAbility::Refresh() {
  AbilityHouse* h = House();
  if (!h || !h->Sells(ability)) {
    gameObject()->SetActive(false);
    return;
  }
  int n = level(), max = static_cast<int>(costs.size());
  if (levelText) levelText->text = std::to_string(n) + "/" + std::to_string(max);
  if (priceText) priceText->text = maxed() ? "MAX" : std::to_string(cost());
}

// Buying one ability may withdraw a rival from the same menu.
void UpgradeAbility::RefreshMenu() {
  eng::GameObject* menu = gameObject()->parent();
  if (!menu) return;
  // Hidden siblings are skipped, as Refresh can only hide a button, not bring it back. This button
  // is among the children, so its own level and price are redrawn too.
  for (auto* sibling : menu->children())
    if (auto* b = sibling->GetComponent<UpgradeAbility>(); b && sibling->activeSelf()) b->Refresh();
}

void UpgradeAbility::CheckEnoughMoney() {
  bool grey = maxed() || battle::Manager::money < cost();
  if (_sprite) _sprite->color = grey ? eng::Color::grey() : eng::Color::white();
}

// A pointer resting or pressing anywhere else starts the count again.
void UpgradeAbility::Update() {
  eng::Collider2D* hit = eng::TheWorld().physics().OverlapPoint(eng::Input::worldPosition());
  // Presses on this button are left to OnMouseDown; resetting here would lose the first tap.
  if (hit == coll.get()) return;
  if (hit) number = 0;
  if (eng::Input::GetMouseButtonDown()) {
    number = 0;
    HideLabel();
  }
}

// The first tap makes number 1 and shows the label; the second makes it 2, hides the label and
// buys. Without enough gold, or at the top level, a tap is not counted and shows nothing.
void UpgradeAbility::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  AbilityHouse* h = House();
  if (!h || maxed() || battle::Manager::money < cost()) return;
  ++number;
  if (!showing) {
    ShowLabel(texts[level()]);
    return;
  }
  HideLabel();
  // The count may have been reset by the pointer crossing another collider while the label stayed
  // up; such a tap only closes the label.
  if (number <= 1) return;
  // Read before Buy, because cost() moves on to the following level as soon as the purchase is
  // recorded.
  int price = cost();
  audio::SoundTower::Play(&audio::SoundTower::Upgrade);
  AddGold(-price);
  number = 0;
  h->Buy(ability, level() + 1, title);
  RefreshMenu();
  CheckEnoughMoney();
}

// The label is shared: whichever button showed it before no longer owns it.
void UpgradeAbility::ShowLabel(const std::string& text) {
  if (!UI_Interface) return;
  // Clearing the old owner's flag keeps its later HideLabel from closing the label now used by
  // this button.
  for (auto* other : eng::TheWorld().FindObjectsOfType<UpgradeAbility>()) other->showing = false;
  if (_text) _text->text = text;
  eng::GameObject* label = UI_Interface->gameObject();
  label->setPosition(LabelPlace(label, gameObject(), offset));
  UI_Interface->setEnabled(true);
  showing = true;
}

void UpgradeAbility::HideLabel() {
  if (!showing) return;
  showing = false;
  if (UI_Interface) UI_Interface->setEnabled(false);
}

// A menu hidden or closed takes its label with it.
void UpgradeAbility::OnDisable() { HideLabel(); }
void UpgradeAbility::OnDestroy() { HideLabel(); }

}  // namespace towers
