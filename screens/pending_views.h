#pragma once
// Stand-ins for the camera and the car drawing, which the race screen and the car drawing bring.
// Until then the camera knows only the two fixed views of the selection screens, and a machine
// on its stand is drawn as its plain body. When the real ones arrive, these leave.

#include "race/car.h"

// Camera.
void ResetCamera();
void SetCameraMode(int mode);
void SetCameraEye(float x, float y, float z);
int GetCameraMode();
void UpdateCamera();
void ApplyCameraTransforms();

// A machine on its display stand.
void DrawCarPreview(CCar& car);
