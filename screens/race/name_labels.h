#pragma once
// The name label above a car: the racer's name printed into two font groups (the second mirrored
// for the view from behind), whose string handles the racer keeps.

class CFontGroupSet;
class CRacer;

// Prints a name of 1-16 characters into groups groupA and groupB of font and stores the two string
// handles in racer.labelHandles; other names leave the handles at -1.
void CreateNameLabels(CRacer& racer, CFontGroupSet& font, int groupA, int groupB, const char* name);

class CCar;

// A label off screen, where labels wait while their car is not shown.
inline constexpr float kParkedLabelX = 0, kParkedLabelY = -48.0f;

// Places the two labels over the car drawn at the top of the matrix stack (14 units above its
// origin): the first, in the main font groups, where the main view shows it; the second, in the
// second font groups, where the rear view of the view pass shows it while the car is off the main
// view. The other label, and a label whose point is not in front of the camera and before the far
// plane (depth outside 0..1, where a point behind the eye lands mirrored), is parked.
void PlaceCarNameTags(const CCar& car, int firstLabel, int secondLabel);
// Both labels parked; nothing when the first is -1.
void ParkNameLabels(int firstLabel, int secondLabel);

// The name-tag switch: on at start, flipped by its key in a race, kept between races.
void ToggleNameTags();
bool NameTagsShown();
