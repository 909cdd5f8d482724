// What the coming wave brings, shown beside its call icon while it is lit:
// each enemy kind with its picture and count (and whether it flies), and
// the gold an early call would pay now.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "battle/wave_spawner.h"
#include "platform/engine.h"

namespace battle {

struct WaveKind {
  std::string path;    // the enemy template
  std::string sprite;  // its first picture
  int count = 0;
  bool flying = false;
};

// The wave's groups folded by template, in order of first appearance.
std::vector<WaveKind> KindsOf(const Wave& wave);

// On the preview panel's template. Each row holds an Image child "Picture"
// and a Text child "Count"; rows beyond the wave's kinds are hidden.
class WavePreview : public eng::Behaviour {
  ENG_COMPONENT(WavePreview)
  static void Reflect(eng::Reflector<WavePreview>& r) {
    r.field("rows", &WavePreview::rows);
    r.field("bonusText", &WavePreview::bonusText);
    r.field("panel", &WavePreview::panel);
  }
  std::vector<eng::Ref<eng::GameObject>> rows;
  eng::Ref<eng::Text> bonusText;
  eng::Ref<eng::Image> panel;  // shrunk to end just below the last line shown
  void Validate(eng::LoadContext& ctx) const override;

  // `bonus` below 0: the first wave, which pays no early bonus.
  void Show(const Wave& wave, int bonus);
  void ShowBonus(int bonus);
  // Lets the map show through, where the card cannot help hiding some of it.
  void SeeThrough(bool on);
  bool seeThrough() const { return seeThrough_; }

 private:
  bool seeThrough_ = false;
};

}  // namespace battle
