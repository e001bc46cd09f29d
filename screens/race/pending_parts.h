#pragma once
// Stand-ins for parts other branches are building: the race's drawing (cars, cockpit panel,
// scenery, course map, name tags) and the global menu cursor with the menu input words.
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

// Menus.
bool MenuUpPressed();
bool MenuDownPressed();
bool MenuLeftPressed();
bool MenuRightPressed();
bool MenuConfirmPressed();
struct CMenuItem {
    float x, y;
    int32_t highlight;
    int32_t base;
};
struct CVerticalMenu {
    int32_t count = 0;
    int32_t cursor = 0;
    uint32_t fade[32] = {};
    CMenuItem items[32] = {};
};
void InitMenuCursor(int itemCount, std::span<const CMenuItem> entries);
int UpdateMenuCursor();
int GetMenuCursor();
const CVerticalMenu& MenuCursor();
