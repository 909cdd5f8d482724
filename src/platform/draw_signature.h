// A fingerprint of everything a frame would draw: the screen, the camera,
// and every shown sprite and widget with its place, picture, text and
// colours. Two frames with the same fingerprint look the same, so a
// backend need not draw the second (a menu or a paused battle at rest
// costs no drawing, and no battery).
#pragma once
#include <cstdint>

#include "platform/screen.h"

namespace eng {

class World;

uint64_t DrawSignature(const World& world, const Display& display);

}  // namespace eng
