// One button of the build menu. The button's object name picks the tower
// kind ("Barrack", "Archer", "Cannon", "Mage"). A first tap previews the
// tower's range and names it on the shared label canvas ("Canvas_Tower");
// a second tap pays `cost` and starts the construction on the spot.
//
// Layout relied on: build spot -> menu ("Interface") -> this button, with a
// SpriteRenderer and a collider on the button.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace towers {

class Turret : public eng::Behaviour {
  ENG_COMPONENT(Turret)
  // cost: price in gold (10 when the template gives none)
  static void Reflect(eng::Reflector<Turret>& r);

  eng::Ref<eng::Canvas> UI_Interface;
  eng::Ref<eng::Text> _text;
  eng::Ref<eng::GameObject> Zone;
  std::vector<eng::Ref<Turret>> _turrets;
  bool waspick = false;
  bool allowclick = false;
  int cost = 10;

  void Start() override;
  void Update() override;
  void OnMouseDown() override;

  // Timed calls.
  void setonclicktrue();
  void Check();
  void CheckEnoughMoney();

  void HideUI();
  void ShowZone();
  eng::Vec3 SpotPosition() const;
  void Show_UI_Text();
  void BuildTower();

 private:
  void CloseMenuSoon();

  eng::Vec3 nodeposition;
  eng::Ref<eng::Collider2D> coll;
  int number = 0;
  eng::Vec3 offset{0, 0.5f, 0};
  bool wascall = false;
  eng::Ref<eng::SpriteRenderer> _sprite;
};

}  // namespace towers
