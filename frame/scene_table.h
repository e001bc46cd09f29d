#pragma once

#include "frame/scene_machine.h"

// Screen id → handlers. Ids 2, 4, 6, 8, 10, 12, 14, 19, 25, 27, 29, 33, 37, 39 and 41 have no
// screen; ids 18 and 22-24 share the race handlers, 20 and 21 the replay-list handlers.
extern const SceneHandlers kSceneTable[kSceneCount];
