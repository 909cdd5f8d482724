// The star upgrade tree: six branches of five nodes bought in order with the
// stars of the level map. A first tap on a node selects it and shows its
// text; a second tap in a row buys it. Bought perks are saved keys that the
// towers, soldiers, fighters and the meteor power read in later battles.
#pragma once
#include <string>
#include <vector>

#include "battle/progress.h"
#include "platform/engine.h"

namespace menus {

class Select_Upgrade : public eng::Behaviour {
  ENG_COMPONENT(Select_Upgrade)
  // index: place in the branch, 1..5; Archer .. Solider: the branch (the
  // first set of Archer, Barrack, Mage, Cannon, RainFire; none: soldiers);
  // _text: the tree's shared description; cost: price in stars; Selected:
  // the shared selection marker; description: this node's text;
  // _costText: shows the price; boughtMark: shown once the node is bought
  static void Reflect(eng::Reflector<Select_Upgrade>& r);
  int index = 1;
  bool Archer = false, Barrack = false, Mage = false, Cannon = false, RainFire = false, Solider = false;
  std::string name;
  std::vector<eng::Ref<Select_Upgrade>> upgrades;
  eng::Ref<eng::Text> _text;
  int number = 0;
  int cost = 0;
  eng::Ref<eng::GameObject> Selected;
  std::string description;
  eng::Ref<eng::Text> _costText;
  eng::Ref<eng::GameObject> boughtMark;

  void Start() override;
  void Upgrade();
  void Check();
  void TruelyUpgrade();
  void Validate(eng::LoadContext& ctx) const override;

  progress::Branch branch() const;
  bool bought() const;
};

}  // namespace menus
