#pragma once
// A stand-in for the car drawing's stand variant, which the car drawing brings: until then a
// machine on its display stand is drawn as its plain body. When the real one arrives, this leaves.

#include "race/car.h"

// A machine on its display stand.
void DrawCarPreview(CCar& car);
