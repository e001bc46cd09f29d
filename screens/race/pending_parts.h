#pragma once
// Stand-ins for parts another branch is building: the race's drawing (cars, cockpit panel,
// scenery, course map, name tags).
// Each keeps the name and signature its own header will have and does the least that lets the
// race run; this file goes when those parts land.

#include <cstdint>
#include <span>

class CCar;
class CRacer;

// Race drawing.
void DrawRacerCar(const CRacer& racer);
void DrawCockpitPanel(const CCar& car);
void ResetGearLamps();
void FadeGearLamps(const CCar& car);
void DrawCourseScenery(int course, int countdownDigit);
void ResetCourseMovingObject();
void DrawCourseMap(int course, std::span<const int32_t, 8> slotKinds);
void ToggleNameTags();
