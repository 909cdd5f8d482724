// The buttons of a tower menu: upgrade (tap twice to buy the next level),
// final-level buttons (they only keep the menu open or let it close) and
// sell (one tap: refund, and a fresh build spot where the tower stood).
//
// Layout relied on: tower -> menu -> button, each button with a
// SpriteRenderer and a collider. The label goes on the shared canvas
// "Canvas_Tower" (its text is child 0 of child 0); the gold popup is the
// first child of the object named "UI".
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"

namespace towers {

// The side of a tower that its upgrade buttons talk to. Each tower kind's
// behaviour implements it; the buttons find it on the tower object.
class UpgradeHouse {
 public:
  enum class Kind { Barrack, Archer, Cannon, Mage };
  virtual ~UpgradeHouse() = default;
  virtual Kind houseKind() const = 0;
  // Range displays of the current and of the next level; a barracks has none.
  virtual void ShowCurrentZone(bool /*turn*/) {}
  virtual void ShowNextZone(bool /*turn*/) {}
  // The numbers of a level of this kind, read off its template (its root
  // as built, no hooks run), for the upgrade label; "" for none.
  virtual std::string DescribeLevel(const eng::GameObject& /*level*/) const { return ""; }
};

// What a barracks hands to the barracks that replaces it.
class BarrackHouse : public UpgradeHouse {
 public:
  eng::Vec3 pos1, pos2, pos3;  // soldier posts; (0, 0, 0) = none recorded
  bool spawnfirsttime = true;
  // Records where the soldiers stand now in pos1..pos3.
  virtual void GetinforKnight() = 0;
  Kind houseKind() const override { return Kind::Barrack; }
};

class Upgrade : public eng::Behaviour {
  ENG_COMPONENT(Upgrade)
  // index: level this button builds (1..4); cost: price in gold (10)
  static void Reflect(eng::Reflector<Upgrade>& r);

  int index = 1;
  bool allowclick = false;
  bool waspoint = false;
  eng::Ref<eng::Canvas> UI_Interface;
  eng::Ref<eng::Text> _text;
  int cost = 10;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;

  // Timed calls.
  void setonclicktrue();
  void Check();
  void CheckEnoughMoney();

  void upgrade_property();
  void SwitchText();
  void ShowText();
  void DisActiveUI_text();
  void ShowNextZone();
  void HideNextZone();
  void HideCurrentZone();

  // The label for a kind and level index; "" for an index without one.
  static const char* LabelFor(UpgradeHouse::Kind kind, int index);
  // The price after the saved perks that lower it.
  static int CostAfterPerks(UpgradeHouse::Kind kind, int cost);

 private:
  UpgradeHouse::Kind HouseKind() const;  // exactly one of the is* flags is set
  UpgradeHouse* HouseBehaviour() const;
  void Replace();
  void CloseMenuSoon();

  eng::Ref<eng::GameObject> House;
  eng::Vec3 pos1, pos2, pos3;
  bool isBarrack = false, isArcher = false, isMage = false, isCannon = false;
  eng::Ref<eng::Component> _barrack, _archer, _cannon, _mage;
  bool wascall = false;
  eng::Ref<eng::Collider2D> coll;
  eng::Vec3 offset{0, 0.5f, 0};
  int number = 0;
  eng::Ref<eng::SpriteRenderer> _sprite;
};

class UpgradeFinal : public eng::Behaviour {
  ENG_COMPONENT(UpgradeFinal)
  static void Reflect(eng::Reflector<UpgradeFinal>& r);

  bool allowclick = false;
  bool waspoint = false;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void setonclicktrue();

 private:
  bool wascall = false;
  eng::Ref<eng::Collider2D> coll;
  std::vector<eng::Ref<UpgradeFinal>> _upgrades;
};

class Sell : public eng::Behaviour {
  ENG_COMPONENT(Sell)
  // index: refund row (0..4)
  static void Reflect(eng::Reflector<Sell>& r);

  eng::Ref<eng::GameObject> Gold_text;
  int index = 0;

  void Start() override;
  void OnMouseDown() override;
  int gold() const { return Gold; }

  // The refund of a row, with or without the refund perk.
  static int RefundFor(int index, bool perk);

 private:
  int Gold = 0;
};

}  // namespace towers
