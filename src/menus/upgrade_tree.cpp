/*
 * Sells the tree's nodes against saved progress. A node counts its taps in number, and a tap on
 * one node zeroes the others, so only two taps in a row can buy. A purchase raises the saved cost,
 * refreshes the star counter, writes the branch and perk keys, and has the nodes run Check to
 * redraw. The budget is ShowNumberStar::currentStar, so the map's counter must have computed it
 * first.
 */
#include "menus/upgrade_tree.h"

#include "menus/level_map.h"

namespace menus {

namespace {
constexpr eng::Color kGrey{0.5f, 0.5f, 0.5f, 1};
}  // namespace

void Select_Upgrade::Reflect(eng::Reflector<Select_Upgrade>& r) {
  r.field("index", &Select_Upgrade::index);
  r.field("Archer", &Select_Upgrade::Archer);
  r.field("Barrack", &Select_Upgrade::Barrack);
  r.field("Mage", &Select_Upgrade::Mage);
  r.field("Cannon", &Select_Upgrade::Cannon);
  r.field("RainFire", &Select_Upgrade::RainFire);
  r.field("Solider", &Select_Upgrade::Solider);
  r.field("_text", &Select_Upgrade::_text);
  r.field("cost", &Select_Upgrade::cost);
  r.field("Selected", &Select_Upgrade::Selected);
  r.field("description", &Select_Upgrade::description);
  r.field("_costText", &Select_Upgrade::_costText);
  r.field("boughtMark", &Select_Upgrade::boughtMark);
  r.method("Upgrade", &Select_Upgrade::Upgrade);
}

// The saved keys are built from the index: one outside the branch would
// write keys nothing reads.
void Select_Upgrade::Validate(eng::LoadContext& ctx) const {
  if (index < 1 || index > progress::kBranchNodes) {
    eng::FieldScope f(ctx, "index");
    ctx.Fail("a branch has nodes 1 to " + std::to_string(progress::kBranchNodes) + ", not " + std::to_string(index));
  }
  if (cost < 0) {
    eng::FieldScope f(ctx, "cost");
    ctx.Fail("a price cannot be negative");
  }
  if (!gameObject()->GetComponent<eng::Button>() || !gameObject()->GetComponent<eng::Image>())
    ctx.Fail("an upgrade node sits on a button with an image");
}

progress::Branch Select_Upgrade::branch() const {
  using progress::Branch;
  if (Archer) return Branch::Archer;
  if (Barrack) return Branch::Barrack;
  if (Mage) return Branch::Mage;
  if (Cannon) return Branch::Cannon;
  if (RainFire) return Branch::Rain;
  return Branch::Solider;
}

bool Select_Upgrade::bought() const { return progress::Flag(progress::PerkKey(branch(), index)); }

void Select_Upgrade::Start() {
  upgrades.clear();
  for (auto* u : eng::TheWorld().FindObjectsOfType<Select_Upgrade>()) upgrades.push_back(u);
  // The branch's key is kept here for TruelyUpgrade, which reads and writes it.
  name = progress::BranchKey(branch());
  // The tree opens with archer node 1 described and marked, not yet tapped.
  if (branch() == progress::Branch::Archer && index == 1) {
    if (_text) _text->text = description;
    if (Selected) Selected->setPosition(gameObject()->position());
  }
  if (_costText) _costText->text = std::to_string(cost);
  Check();
}

void Select_Upgrade::Check() {
  // The branch key holds the highest open node: a value of 3 opens nodes 1 to 3. Node 1 is open
  // even with nothing saved.
  bool open = index == 1 || progress::Get(progress::BranchKey(branch())) >= index;
  // The disabled button is what keeps a locked node from being tapped and bought.
  if (auto* b = gameObject()->GetComponent<eng::Button>()) b->interactable = open;
  if (auto* img = gameObject()->GetComponent<eng::Image>()) img->color = open ? eng::Color::white() : kGrey;
  if (boughtMark) boughtMark->SetActive(bought());
}

// A node already bought only shows its text: buying it again would charge
// its stars twice and set the branch back.
void Select_Upgrade::Upgrade() {
  if (Selected) Selected->setPosition(gameObject()->position());
  for (auto& u : upgrades)
    if (u && u.get() != this) u->number = 0;
  ++number;
  if (_text && !description.empty()) _text->text = description;
  // Exactly the second tap buys; further taps only show the text until another node resets the
  // count.
  if (number != 2 || bought() || ShowNumberStar::currentStar < cost) return;
  // With 10 stars earned and 4 spent, 6 are available; a node costing 3 raises the saved cost to 7
  // and leaves 3.
  progress::Set(progress::CostKey(), progress::Get(progress::CostKey()) + cost);
  if (auto* counter = ShowNumberStar::_instance.get()) counter->ShowCurrentStar();
  TruelyUpgrade();
}

void Select_Upgrade::TruelyUpgrade() {
  int progressNow = progress::Get(name);
  // Buying node 2 saves 3 and so opens node 3; the last of five nodes saves 6, which opens nothing
  // more.
  if (index == 1 || progressNow >= index) progress::Set(name, index + 1);
  progress::Set(progress::PerkKey(branch(), index), 1);
  // Both keys must be written before this, as Check reads them to open the next node and show the
  // bought mark.
  for (auto& u : upgrades)
    if (u) u->Check();
}

}  // namespace menus
