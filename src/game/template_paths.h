// Every template path the game's code builds, with the behaviours that build
// it. Code builds these paths only through the names below, so the loader
// can check all the templates a scene can reach before it starts (see
// platform/code_paths.h). A new path the code builds belongs here.
#pragma once
#include "platform/code_paths.h"

namespace paths {

extern const eng::CodePath Level;          // "Level/Level<n>"
extern const eng::CodePath SoundPlayers;   // "Audio/SoundPlayers"
extern const eng::CodePath Node;           // a free build spot
extern const eng::CodePath ArcherTower, BarrackTower, CannonTower, MageTower;  // "<Kind>/<Kind><n>"
extern const eng::CodePath ArcherZone, BarrackZone, CannonZone, MageZone;       // "<Kind>/Zone<n>"
extern const eng::CodePath ArcherMenu, BarrackMenu, CannonMenu, MageMenu;       // "Interface/<Kind>Interface<n>"
extern const eng::CodePath Arrow, GreenArrow, CannonShell, MageBall, MageTopBall, MageRay;
extern const eng::CodePath PoisonArrow, GunBullet;        // the top archers' abilities
extern const eng::CodePath LightningBolt, LightningMenu;  // "Cannon/Light", "Interface/CannonInterface4"
extern const eng::CodePath RallyMarker;
extern const eng::CodePath GoldGain, ShortOfGold;  // "+N" where a kill paid; why a tap bought nothing

// Hands them to the loader; fails loudly if a builder is not a registered
// behaviour (a renamed class must not silently stop the checks).
void RegisterTemplatePaths();

}  // namespace paths
