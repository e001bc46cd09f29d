#pragma once
// Small 2D and HUD helpers over the sprite and render queues: alpha fades, full-screen pictures
// and tints, letterbox bars, sprite digits and the frame rate, the low-frame-rate warning, numbers
// built from digit meshes, and the switches between the menu and race resources.

#include <cstdint>
#include <span>

#include "platform/gfx_device.h"

// Moves the alpha of an ARGB colour by step (units of 1 << 24, clamped to ±255). The whole word
// saturates to opaque white (0xFFFFFFFF) going up and transparent white (0x00FFFFFF) going down.
void StepFade(uint32_t& colour, int step);

// A 640x480 picture held as a 512-pixel and a 128-pixel texture, stretched to the screen.
void DrawFullscreenOverlay(uint32_t left, uint32_t right, gfx::Argb colour);
// The whole screen in one colour.
void DrawScreenTint(gfx::Argb colour);
// Black bars over the top and bottom sixth of the screen.
void DrawLetterboxBars();
// value in "%d" from sprite characters 10 pixels apart, the last one starting at x - 10.
void DrawSpriteDigits(int x, int y, int value);
// The measured and the target frame rate, when the options show it.
void DrawFrameRate(int x, int y);
// The warning sprite while the frame timer reports a low rate, centred 32 pixels above the
// bottom of the screen.
void DrawLowFrameRateWarning();

// The sprite character of an ASCII character; 0 for a character without one.
uint32_t SpriteCharacter(char c);

// A three-digit number (clamped to 0-999, no leading zeros) of digit meshes, at (x, y, z) in
// camera space, digits step apart.
enum class DigitTable { A, B, C };
void DrawMeshNumber(float x, float y, float z, float step, DigitTable table, int value);
void DrawMeshNumberA(float x, float y, float z, int value);
void DrawMeshNumberB(float x, float y, float z, int value);
void DrawMeshNumberC(float x, float y, float z, int value);
uint32_t DigitMesh(DigitTable table, int digit);

// Race models, textures and the after-image's targets out, menu ones in (with the now-loading
// banner before the first load).
void SwitchToMenuResources();
// The models of the menu resources.
std::span<const int> MenuResourceModels();
// Menu models and textures out, the room they leave compacted when there were any.
void ReleaseMenuResources();
// Menu models and textures out, race ones (and the after-image's targets) in. The data file of
// the first race model or archive that did not load whole; null when all did.
const char* SwitchToRaceResources();
