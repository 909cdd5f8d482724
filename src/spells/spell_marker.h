// The power markers. A marker follows the pointer while it is held; let go
// over an area tagged "LimitSpell" it casts, let go anywhere else it stays
// and can be dragged again. The meteor marker (RainPos) calls down its
// meteors 0.3 s apart and goes 0.2 s after the last; the drop marker
// (Viking_Spawn) lands its two fighters at its two drop points and goes
// 0.2 s later.
//
// Template contents relied on: a trigger collider (what must lie over an
// allowed area) and, for the drop marker, its drop-point children.
#pragma once
#include <vector>

#include "platform/engine.h"

namespace spells {

class SpellMarker : public eng::Behaviour {
 public:
  bool move = true;
  bool active = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;

 protected:
  // Let go over an allowed area.
  virtual void Cast() = 0;

 private:
  // Allowed areas under the marker: adjoining areas overlap, and leaving
  // one while still over the next must not forbid the cast.
  int areas_ = 0;
};

class RainPos : public SpellMarker {
  ENG_COMPONENT(RainPos)
  // Template values: FireRain (meteor template), numberRain (meteors; the
  // whole part counts).
  static void Reflect(eng::Reflector<RainPos>& r);

  eng::TemplateRef FireRain;
  float numberRain = 3;

  void Start() override;
  void Validate(eng::LoadContext& ctx) const override;

 protected:
  void Cast() override;

 private:
  eng::Routine Rain();
};

class Viking_Spawn : public SpellMarker {
  ENG_COMPONENT(Viking_Spawn)
  // Template values: vikings (fighter templates) and pos (drop points);
  // entries 0 and 1 are used.
  static void Reflect(eng::Reflector<Viking_Spawn>& r);

  std::vector<eng::TemplateRef> vikings;
  std::vector<eng::Ref<eng::GameObject>> pos;

  void Validate(eng::LoadContext& ctx) const override;

 protected:
  void Cast() override;
};

}  // namespace spells
