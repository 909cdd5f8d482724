// A final-level menu's ability button: buys the next level of one ability
// of the tower with gold, after the same tap-twice confirmation as an
// upgrade button (the first tap shows what the level does and its price on
// the label, the second buys), greyed while the gold is short. It shows the
// level reached and the next price; a maxed ability shows "MAX". A button
// whose ability the tower does not sell (any more) hides itself.
//
// Layout relied on: tower -> menu -> button, the tower carrying an
// AbilityHouse; the button has a SpriteRenderer, a collider and, as
// children, "Price" and "Level", each with a Text below it. It sits beside
// an UpgradeFinal, which keeps the menu open or lets it close.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"
#include "towers/ability.h"

namespace towers {

class UpgradeAbility : public eng::Behaviour {
  ENG_COMPONENT(UpgradeAbility)
  // ability: the name the tower sells; title: its name on the info panel;
  // costs: the price of each level, in order (as many levels as prices);
  // texts: what each level does, shown on the label before it is bought.
  static void Reflect(eng::Reflector<UpgradeAbility>& r);

  std::string ability;
  std::string title;
  std::vector<int> costs;
  std::vector<std::string> texts;

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;
  void CheckEnoughMoney();

  // The level bought so far, and the price of the next (perks included;
  // 0 when maxed).
  int level() const;
  int cost() const;
  bool maxed() const { return level() >= static_cast<int>(costs.size()); }
  // The price of `base` after the saved perks that lower it.
  static int CostAfterPerks(bool artilleryLine, int base);

 private:
  AbilityHouse* House() const;
  void Refresh();
  void RefreshMenu();
  void ShowLabel(const std::string& text);
  void HideLabel();

  eng::Ref<eng::GameObject> house_;
  eng::Ref<eng::Collider2D> coll;
  eng::Ref<eng::SpriteRenderer> _sprite;
  eng::Ref<eng::Canvas> UI_Interface;
  eng::Ref<eng::Text> _text;
  eng::Ref<eng::Text> priceText, levelText;
  eng::Vec3 offset{0, 0.8f, 0};  // clear of the level badge
  int number = 0;
  bool showing = false;  // the label shows this button's text
};

}  // namespace towers
