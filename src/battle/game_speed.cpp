/*
 * Steps through a list of speeds and passes the current one to the world and the label.
 */
#include "battle/game_speed.h"

#include <string>

namespace battle {

void GameSpeed::Validate(eng::LoadContext& ctx) const {
  bool ok = !speeds.empty();
  for (int s : speeds) ok = ok && s >= 1 && s <= 8;
  if (ok) return;
  eng::FieldScope f(ctx, "speeds");
  ctx.Fail("needs at least one speed, each from 1 to 8 frames a frame");
}

void GameSpeed::Awake() {
  index_ = 0;
  Apply();
}

void GameSpeed::NextSpeed() {
  // With three speeds, index 2 wraps to 0. Validate refuses an empty list, which would make this a
  // modulo by zero.
  index_ = (index_ + 1) % speeds.size();
  Apply();
}

void GameSpeed::Apply() {
  int s = speeds.empty() ? 1 : speeds[index_];
  gameObject()->world().SetStepsPerFrame(s);
  if (label) label->text = std::to_string(s) + "\u00d7";
}

}  // namespace battle
