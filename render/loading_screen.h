#pragma once
// The start-up loading screen: the two halves of the start-up picture and a row of progress
// cells, drawn and presented at once outside the frame loop from the program's built-in images.

#include "render/device_resources.h"

// Creates the textures of "IDB_INTRO_L", "IDB_INTRO_R", "IDB_LOADING_ON" and "IDB_LOADING_OFF"
// in that order on the render device, stopping at the first failure; true when all four exist.
bool LoadLoadingTextures();
// Releases those that exist.
void ReleaseLoadingTextures();

// Clears to black, draws the picture centred and a row of total cells, the first done of them
// lit, then presents. Nothing without the device or the picture; returns 0.
int DrawLoadingScreen(int total, int done);

// A texture of a built-in image on the render device; null without a device or for an image
// that does not decode.
SharedTexture CreateResourceTexture(const char* name);
