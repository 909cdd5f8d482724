// What an arrow does to the unit it was aimed at. Arrow_Dame sits on a child
// of the arrow (with its own trigger collider), takes the arrow's target and
// damage, hurts the target once on contact, removes the arrow and, for
// poison arrows, leaves a Poison_Effect on the unit.
#pragma once
#include "platform/engine.h"

namespace projectiles {

class Arrow_Dame : public eng::Behaviour {
  ENG_COMPONENT(Arrow_Dame)
  // Template values: isPoison, damepoison (total poison damage),
  // poisonEffect (a template carrying a Poison_Effect).
  // dame and target come from the Parabol on the parent object.
  static void Reflect(eng::Reflector<Arrow_Dame>& r);

  bool isPoison = false;
  int damepoison = 0;
  eng::TemplateRef poisonEffect;
  int dame = 0;
  eng::Ref<eng::GameObject> target;

  void Start() override;
  void Validate(eng::LoadContext& ctx) const override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

 private:
  void Hit(eng::GameObject* unit);
  void Poison(eng::GameObject* unit);
};

// Ticks Dame / 3 three times, a second apart, on the unit it is a child of,
// tinting the unit's sprite meanwhile.
class Poison_Effect : public eng::Behaviour {
  ENG_COMPONENT(Poison_Effect)
  // Template values: _color (tint of the poisoned unit). The arrow sets Dame.
  static void Reflect(eng::Reflector<Poison_Effect>& r);

  int Dame = 0;
  eng::Color _color{0.6f, 1, 0.5f, 1};

  void Start() override;

 private:
  eng::Routine Poisoning();
  void Tick();
  eng::SpriteRenderer* UnitSprite() const;
};

// Marks a poison arrow's template; it does nothing by itself.
class Arrow_Poison : public eng::Behaviour {
  ENG_COMPONENT(Arrow_Poison)
  static void Reflect(eng::Reflector<Arrow_Poison>&) {}
};

}  // namespace projectiles
