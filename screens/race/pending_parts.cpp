/*
 * Gives five race drawing calls empty bodies, so each returns without drawing.
 */
#include "screens/race/pending_parts.h"

void DrawRacerCar(const CRacer&) {}
void ResetGearLamps() {}
void FadeGearLamps(const CCar&) {}
void DrawCourseScenery(int, int) {}
void DrawCourseMap(int, std::span<const int32_t, 8>) {}
