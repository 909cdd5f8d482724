/*
 * Pairs template path patterns with the behaviour types that build them, then hands the pairs to
 * the loader's table. The constants are plain data. RegisterTemplatePaths walks them once, looks
 * up each builder name in the type registry and adds the path to eng::CodePaths. The behaviours
 * must therefore be registered before it is called, or the first lookup throws.
 */
#include "game/template_paths.h"

#include <stdexcept>

#include "platform/reflect.h"

namespace paths {

// Built by SpawnLevel, which checks only the level it is about to build:
// each battle's start no longer pays for every other level's data, and a
// broken level stops only its own battle.
const eng::CodePath Level{"Level/Level<n>", {}};
// No builder is named because no behaviour makes it: Session::StartWith checks and instantiates
// this template itself.
const eng::CodePath SoundPlayers{"Audio/SoundPlayers", {}};
const eng::CodePath Node{"Node", {{"Sell"}}};
// The second string is the pattern ArcherMenu has below, so a change to one must be made in both;
// the other three towers pair with their menus likewise.
const eng::CodePath ArcherTower{"Archer/Archer<n>", {{"Upgrade", "Interface/ArcherInterface<n>"}}};
const eng::CodePath BarrackTower{"Barrack/Barrack<n>", {{"Upgrade", "Interface/BarrackInterface<n>"}}};
const eng::CodePath CannonTower{"Cannon/Cannon<n>", {{"Upgrade", "Interface/CannonInterface<n>"}}};
const eng::CodePath MageTower{"Mage/Mage<n>", {{"Upgrade", "Interface/MageInterface<n>"}}};
const eng::CodePath ArcherZone{"Archer/Zone<n>", {{"Archer"}, {"Turret"}}};
const eng::CodePath BarrackZone{"Barrack/Zone<n>", {{"Turret"}}};
const eng::CodePath CannonZone{"Cannon/Zone<n>", {{"Cannon"}, {"Turret"}}};
const eng::CodePath MageZone{"Mage/Zone<n>", {{"Mage"}, {"Turret"}}};
const eng::CodePath ArcherMenu{"Interface/ArcherInterface<n>", {{"Archer"}}};
const eng::CodePath BarrackMenu{"Interface/BarrackInterface<n>", {{"Barrack"}}};
const eng::CodePath CannonMenu{"Interface/CannonInterface<n>", {{"Cannon"}}};
const eng::CodePath MageMenu{"Interface/MageInterface<n>", {{"Mage"}}};
const eng::CodePath Arrow{"Archer/Arrow", {{"Archer"}, {"EnemyController"}, {"Hero"}}};
const eng::CodePath GreenArrow{"Archer/GreenArrow", {{"Hero"}}};
const eng::CodePath CannonShell{"Cannon/Bullet<n>", {{"Cannon"}}};
const eng::CodePath MageBall{"Mage/Ball", {{"Mage"}}};
const eng::CodePath MageTopBall{"Mage/Mage_bullet", {{"Mage"}}};
const eng::CodePath MageRay{"Mage/Laze<n>", {{"Mage"}}};
// Same template as GreenArrow, but built by Archer instead of Hero.
const eng::CodePath PoisonArrow{"Archer/GreenArrow", {{"Archer"}}};
const eng::CodePath GunBullet{"Archer/Bullet_gun", {{"Archer"}}};
const eng::CodePath LightningBolt{"Cannon/Light", {{"Lighting"}}};
// CannonMenu's pattern with n = 4 gives this same path; the entry here names Lighting as its
// builder.
const eng::CodePath LightningMenu{"Interface/CannonInterface4", {{"Lighting"}}};
const eng::CodePath RallyMarker{"Flag", {{"Barrack"}}};
const eng::CodePath GoldGain{"Effects/GoldGain", {{"EnemyController"}}};
const eng::CodePath ShortOfGold{"Effects/ShortOfGold", {{"Turret"}, {"Upgrade"}}};

void RegisterTemplatePaths() {
  // A constant left out of this list compiles but never reaches the loader.
  for (const eng::CodePath* p :
       {&Level, &SoundPlayers, &Node, &ArcherTower, &BarrackTower, &CannonTower, &MageTower, &ArcherZone, &BarrackZone, &CannonZone,
        &MageZone, &ArcherMenu, &BarrackMenu, &CannonMenu, &MageMenu, &Arrow, &GreenArrow, &CannonShell, &MageBall, &MageTopBall,
        &MageRay, &PoisonArrow, &GunBullet, &LightningBolt, &LightningMenu, &RallyMarker,
        &GoldGain, &ShortOfGold}) {
    // With an empty builder list, as for Level, this loop does nothing and the path is still
    // added.
    for (auto& b : p->builders())
      if (!eng::TypeRegistry::get().find(b.type))
        throw std::logic_error("template path " + p->pattern() + ": no behaviour '" + b.type + "'");
    eng::CodePaths::Add(*p);
  }
}

}  // namespace paths
