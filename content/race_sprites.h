#pragma once
// The race screen's pictures in the sprite archives: the HUD of race group 3 and the loading
// pictures group 4 holds beyond its first eighteen.

#include "content/image.h"

namespace content {

class FontRasterizer;

inline constexpr int kLoadingPictureGroup = 4;
inline constexpr int kFirstExtraLoadingPicture = 30;
inline constexpr int kLoadingPictureEntries = 38;

// A machine's main or second paint, as its car model wears it.
Rgba MachinePaint(int machine, bool second);

// True for the entries painted by RaceSprite.
bool IsRaceSprite(int group, int entry);
Image RaceSprite(const FontRasterizer& font, int group, int entry);

}  // namespace content
