// The music, sound-effect and vibration switches of the option panels.
// Each sits on a button with an image and shows the setting by its sprite.
#pragma once
#include "platform/engine.h"

namespace audio {

// A pair of buttons, "on" and "off"; the active choice is highlighted.
class MusicManager : public eng::Behaviour {
  ENG_COMPONENT(MusicManager)
  // On: this is the pair's "on" button; yellow: highlighted; gray: plain
  static void Reflect(eng::Reflector<MusicManager>& r) { ReflectPair(r); }
  template <class T>
  static void ReflectPair(eng::Reflector<T>& r) {
    r.field("On", &T::On);
    r.field("yellow", &T::yellow);
    r.field("gray", &T::gray);
    r.method("SetSoundOn", &T::SetSoundOn);
    r.method("SetSoundOff", &T::SetSoundOff);
  }
  bool On = false;
  eng::SpriteRef yellow;
  eng::SpriteRef gray;
  void Start() override;
  void SetSoundOn();
  void SetSoundOff();
  void CheckOn();
  void CheckOff();

 protected:
  virtual bool Flag() const;
  virtual void Switch(bool on);
  void Show(const eng::SpriteRef& s);
  void RefreshAll(bool pressedOn);
};

class SoundManager : public MusicManager {
  ENG_COMPONENT(SoundManager)
  static void Reflect(eng::Reflector<SoundManager>& r) { ReflectPair(r); }

 protected:
  bool Flag() const override;
  void Switch(bool on) override;
};

// One button that flips the setting and shows `on` or `off`.
class MusicManager2 : public eng::Behaviour {
  ENG_COMPONENT(MusicManager2)
  static void Reflect(eng::Reflector<MusicManager2>& r) { ReflectSingle(r); }
  template <class T>
  static void ReflectSingle(eng::Reflector<T>& r) {
    r.field("on", &T::on);
    r.field("off", &T::off);
    r.method("Change", &T::Change);
  }
  eng::SpriteRef on;
  eng::SpriteRef off;
  void Start() override;
  virtual void Change();

 protected:
  virtual bool Flag() const;
  void Show(bool isOn);
};

class SoundManager2 : public MusicManager2 {
  ENG_COMPONENT(SoundManager2)
  static void Reflect(eng::Reflector<SoundManager2>& r) { ReflectSingle(r); }
  void Change() override;

 protected:
  bool Flag() const override;
};

// The vibration setting, kept in the saved progress.
class Rung : public MusicManager2 {
  ENG_COMPONENT(Rung)
  static void Reflect(eng::Reflector<Rung>& r) { ReflectSingle(r); }
  void Change() override;

 protected:
  bool Flag() const override;
};

}  // namespace audio
