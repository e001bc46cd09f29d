#pragma once
// Car drawing: one car into queued model parts for the frame, through the matrix stack. By the
// car's detail level a car is drawn in full (body by machine mode and transformation frame, near
// detail, wheels and other parts, extra model, flames), as one low-detail model when far, or not
// at all. Drawing also stores into the car the world matrices at its flame and wheel points (for
// the effects), places its two name labels, and sets the reflection matrix of the environment-
// mapped draw type. Main thread, once per frame per shown car; nothing allocates.

#include <cstdint>

#include "core/math.h"
#include "layouts/car_model_set.h"

class CCar;
class CRacer;

// Draws the car by its detail level: 0 full, 1 far (the low-detail model), 2 hidden (its labels
// are parked). The labels are the racer's two name-label string handles, -1 when it has none.
void DrawCar(CCar& car, int firstLabel, int secondLabel);
// DrawCar with the racer's own labels.
void DrawRacer(CRacer& racer);
// The machine-select form: the car on its display stand, without flames or labels.
void DrawCarPreview(CCar& car);
// The environment texture matrix for this car's reflection; the last step of a full draw.
void SetCarReflectionTransform(const CCar& car);

// The frame 0-11 of a transformation animation: (length - timer) * 12 / length, so the timer
// counting down from the length runs through all twelve frames whatever the length.
int TransitionFrame(int timer, int length);
// The body part of one body table for the car's machine mode and transformation (the plain part
// of the mode when the extra models are not loaded or no transformation runs).
uint32_t ChooseBodyPart(const CCar& car, const CBodyTables& tables);
