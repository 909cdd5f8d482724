#include "game/game_types.h"

#include "game/demo.h"
#include "game/session.h"

namespace game {

void RegisterGameTypes() {
  auto& r = eng::TypeRegistry::get();
  r.add<DemoMover>();
  r.add<DemoZone>();
  r.add<DemoPause>();
}

void ApplyLaunchOptions(const SessionOptions&) {}

}  // namespace game
