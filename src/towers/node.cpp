/*
 * Plays the click on every tap, then passes the tapped spot to the battle manager if one exists.
 */
#include "towers/node.h"

#include "audio/sound_players.h"
#include "battle/manager.h"

namespace towers {

void Node::OnMouseDown() {
  audio::SoundTower::Play(&audio::SoundTower::Click);
  if (auto* m = battle::Manager::_instance.get()) m->ShowInterface(gameObject());
}

}  // namespace towers
