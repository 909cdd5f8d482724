// The two power buttons of the battle screen. A press puts the power's
// marker on the field (the icon turns to "cancel"); a second press takes it
// back. Once the marker casts, the power cools down: a dark overlay on the
// button shrinks with the time left, and presses are ignored until it is
// over. Both are ready at the start of every battle.
//
// Template contents relied on: an Image on the button (its sprite is the
// normal icon) and the overlay Image named by _blackImage.
#pragma once
#include "platform/engine.h"

namespace spells {

class PowerButton : public eng::Behaviour {
 public:
  eng::Ref<eng::GameObject> marker;  // the marker out, if any
  float colddown = 60;
  float timer = 0;
  eng::Ref<eng::Image> _blackImage;
  eng::SpriteRef imageobj;  // the normal icon

  void Update() override;
  // Back to the normal icon; the marker calls it when it casts.
  void ChangeImage();
  // The overlay's share of the button: the time left over the cool-down.
  static float OverlayFill(float timer, float colddown);

 protected:
  // The button's set-up; perks may shorten colddown after it.
  void SetUp();
  // The press: ignored while cooling or once the battle is over.
  void Toggle(const eng::TemplateRef& markerTemplate, const eng::SpriteRef& cancelIcon);
  void RequireMarker(const eng::TemplateRef& markerTemplate, eng::LoadContext& ctx) const;
  eng::Vec3 MarkerStart() const;
  // The power's battle-wide "cooling down" flag.
  virtual bool& cooling() = 0;

 private:
  void SetIcon(const eng::SpriteRef& s);
};

// The meteor rain's button. The rain perks 3 and 4 each take 10 s off the
// cool-down, from the second cast of a battle on.
class Spell_manager : public PowerButton {
  ENG_COMPONENT(Spell_manager)
  // Template values: RainPos (marker template), colddown (s), _blackImage,
  // RainX (the cancel icon).
  static void Reflect(eng::Reflector<Spell_manager>& r);
  static inline bool countTime = false;

  eng::TemplateRef RainPos;
  eng::SpriteRef RainX;

  void Start() override;
  void Validate(eng::LoadContext& ctx) const override;
  void ShowRain();

 protected:
  bool& cooling() override { return countTime; }
};

// The reinforcements' button.
class Set_Viking : public PowerButton {
  ENG_COMPONENT(Set_Viking)
  // Template values: VikingPos (marker template), colddown (s),
  // _blackImage, soliderX (the cancel icon).
  static void Reflect(eng::Reflector<Set_Viking>& r);
  static inline bool countTime = false;

  eng::TemplateRef VikingPos;
  eng::SpriteRef soliderX;

  void Start() override;
  void Validate(eng::LoadContext& ctx) const override;
  void ShowViking();

 protected:
  bool& cooling() override { return countTime; }
};

}  // namespace spells
