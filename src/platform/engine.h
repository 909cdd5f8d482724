// The engine layer in one include, for game code.
#pragma once
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/drawing.h"
#include "platform/handle.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/reflect.h"
#include "platform/routine.h"
#include "platform/store.h"
#include "platform/world.h"

namespace eng {
// Makes the engine's own components known to the data loader. Idempotent.
void RegisterEngineTypes();
}  // namespace eng
