#pragma once
// The name label above a car: the racer's name printed into two font groups (the second mirrored
// for the view from behind), whose string handles the racer keeps.

class CFontGroupSet;
class CRacer;

// Prints a name of 1-16 characters into groups groupA and groupB of font and stores the two string
// handles in racer.labelHandles; other names leave the handles at -1.
void CreateNameLabels(CRacer& racer, CFontGroupSet& font, int groupA, int groupB, const char* name);
