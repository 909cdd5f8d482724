// Lightning bolts and the mage tower's ray: a sprite stretched from its
// start point to its target. It deals its magic damage once, at once,
// follows the moving target for a second and goes. The creator copies the
// template at the start point and sets `Target` and `dame` in the same
// frame.
//
// Light_Area: a flash placed around the lightning tower, shown by
// activating its object; it drifts outward for 0.5 s and hides again.
#pragma once
#include "platform/engine.h"

namespace projectiles {

class Light : public eng::Behaviour {
  ENG_COMPONENT(Light)
  // The object carries a SpriteRenderer drawn from its position along its
  // x axis (pivot at the left edge); its bounds width is `size`.
  static void Reflect(eng::Reflector<Light>& r);

  eng::Ref<eng::GameObject> Target;
  int dame = 0;
  float size = 1;
  eng::Ref<eng::SpriteRenderer> sprite;

  void Awake() override;
  void Start() override;
  void Update() override;
  void Validate(eng::LoadContext& ctx) const override;
  void Remove();

 private:
  void Stretch();
};

class Light_Area : public eng::Behaviour {
  ENG_COMPONENT(Light_Area)
  static void Reflect(eng::Reflector<Light_Area>& r);

  eng::Ref<eng::GameObject> target;
  eng::Vec3 offset;
  bool setactive = true;
  eng::Vec3 pre_pos;

  void Start() override;
  void Update() override;
  void Disactive();
};

}  // namespace projectiles
