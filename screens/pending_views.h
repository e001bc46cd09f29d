#pragma once
// Stand-in for the car drawing's stand view, which the car drawing brings: until then a machine on
// its stand is drawn as its plain body. When the real one arrives, this leaves.

#include "race/car.h"

// A machine on its display stand.
void DrawCarPreview(CCar& car);
