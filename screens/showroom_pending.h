#pragma once
// Stand-in for the car drawing, which its own branch brings: until then a machine is drawn as its
// plain body. When the real one arrives, this leaves.

#include "race/car.h"

// The car by its detail level; the labels are the racer's name labels, -1 for none.
void DrawCar(CCar& car, int firstLabel, int secondLabel);
