#pragma once
// What machine select and course select share: their confirm and back keys, the title whose
// letters grow in one after another during the intro, and the backdrop panels.

#include <cstdint>
#include <span>

// Newly pressed: Z or the ACCELERATOR button, A or the BRAKE button, Return, numeric-pad Enter
// or the PAUSE button, or a menu confirm.
bool SelectionConfirmPressed();
// Newly pressed: A or the BRAKE button, S or the BOOST button, X or the TRANSFORM button.
bool SelectionBackPressed();

// One letter of an intro title: its sprite, its x from the title's left and the intro step at
// which it starts to grow.
struct TitleLetter {
    uint32_t sprite;
    float x;
    int start;
};
// Each started letter grows from its middle line to full height in 10 steps; the title's left
// edge is left pixels right of the 640x480 layout's origin, centred on the screen.
void DrawIntroTitle(std::span<const TitleLetter> letters, int introCounter, float left);

// The two panels at (0, 0) and (512, 0) pixels, unscaled; right of 640 the second is repeated
// every 128 pixels to the screen's edge.
void DrawSelectPanels(uint32_t left, uint32_t right, uint32_t colour);
