#pragma once
// A stand-in for the car drawing: until it arrives, a machine on its stand is drawn as its plain
// body. When the real one arrives, this leaves.

#include "race/car.h"

// A machine on its display stand.
void DrawCarPreview(CCar& car);
