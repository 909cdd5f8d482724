// The barracks: three soldier slots filled through its gate, replacements
// after deaths, idle soldiers led to their spots round the rally point, and
// its tower menu and info page. The rally point ("Flag" child, FlagPos)
// starts on the nearest road point; a click on its picture (Flag) shows the
// zone (ZoneClick) in which a second click puts it.
//
// Template contents relied on: a SpriteRenderer, an Animator with the
// trigger "Open" and a collider on the barracks; children "Flag" (its child
// carries the picture, a collider and Flag), "Zone" (sprite, collider,
// ZoneClick, child 0 the click point; hidden) and the gate object.
#pragma once
#include <string>
#include <vector>

#include "platform/engine.h"
#include "towers/ability.h"
#include "towers/upgrade_menu.h"
#include "units/soldier.h"

namespace units {

class Barrack : public eng::Behaviour, public towers::BarrackHouse, public towers::AbilityHouse {
  ENG_COMPONENT(Barrack)
  // Template values: Knight (soldier template), Flag ("Flag"), TimeToMove
  // (units/s), gate, index (level 0..4), _sprites_solider (by level),
  // healthBonus and dameBonus (what each level of the top menu's "Health"
  // and "Blades" adds to every soldier; none: not for sale).
  static void Reflect(eng::Reflector<Barrack>& r);

  eng::TemplateRef Knight;
  eng::Ref<eng::GameObject> Flag;
  float TimeToMove = 1;
  eng::Ref<eng::GameObject> gate;
  int index = 0;
  std::vector<eng::SpriteRef> _sprites_solider;
  std::vector<int> healthBonus, dameBonus;

  void Start() override;
  void Update() override;
  void OnMouseDown() override;
  void Validate(eng::LoadContext& ctx) const override;

  void StartRespawn(int time);
  void GetinforKnight() override;
  void SpawnKnight();
  void UpdateLate();
  void RespawnKnight();
  void ShowUI_info();

  // The soldier of slot n (1..3), if it is alive.
  KnightController* knight(int n) const { return slot(n).k.get(); }
  eng::Vec3 Spot(int n) const;
  eng::GameObject* menu() const { return BarrackInter.get(); }
  static std::string ArmorLabel(int armor);

  bool Sells(std::string_view ability) const override;
  // A level's soldier: health and damage, perks included, and armour.
  std::string DescribeLevel(const eng::GameObject& level) const override;

 protected:
  void OnAbility(std::string_view ability, int level) override;

 private:
  struct Slot {
    eng::Ref<eng::GameObject> obj;
    eng::Ref<KnightController> k;
    eng::Vec3 offset;
  };
  const Slot& slot(int n) const { return slots_[n - 1]; }
  bool Empty(int n) const { return !slots_[n - 1].obj; }
  eng::Routine SpawnFirstTime(float first, float second, float third);
  void BringOut(int n);
  void Place(int n, eng::Vec3 at);
  // What the levels bought add to a soldier's health and damage.
  int Bonus(const std::vector<int>& bonus, std::string_view ability) const;
  void Strengthen(KnightController* k, int heal, int dame) const;
  void SetPosFlag();
  void RefreshInfo();
  void LeadToSpot(int n);
  void InfoCloseTest();
  void HideInfo();
  void OpenMenu();

  Slot slots_[3];
  eng::Ref<eng::Animator> barrack_Anim;
  eng::Ref<eng::GameObject> BarrackInter;
  eng::Ref<eng::Canvas> _canvas;
  eng::Ref<eng::Image> _Image_solider;
  eng::Ref<eng::Text> Heal, Dame, armor, respawn;
};

// On the rally point: starts it on the nearest road point.
class FlagPos : public eng::Behaviour {
  ENG_COMPONENT(FlagPos)
  static void Reflect(eng::Reflector<FlagPos>&) {}
  void Start() override;
};

// On the rally point's picture: a click shows the zone.
class Flag : public eng::Behaviour {
  ENG_COMPONENT(Flag)
  static void Reflect(eng::Reflector<Flag>&) {}
  void Start() override;
  void OnMouseDown() override;

 private:
  eng::Ref<eng::GameObject> Zone;
};

// On the zone (of a barracks or a golem-summoning mage tower): a click
// inside moves the rally point there and calls the
// fighting soldiers back.
class ZoneClick : public eng::Behaviour {
  ENG_COMPONENT(ZoneClick)
  static void Reflect(eng::Reflector<ZoneClick>&) {}

  eng::Ref<eng::GameObject> Point;
  eng::Ref<eng::GameObject> flag;

  void Start() override;
  void OnMouseDown() override;
};

}  // namespace units
