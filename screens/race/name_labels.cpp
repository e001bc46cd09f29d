/*
 * Prints a racer's name as two label strings, one in each of two font groups, then each frame
 * either places them over the car on top of the matrix stack or parks them off screen. The racer's
 * labelHandles carry the two handles from CreateNameLabels to PlaceCarNameTags and ParkNameLabels,
 * and a first handle of -1 makes both of those return at once. A file-wide switch flipped by
 * ToggleNameTags makes placing park the labels instead.
 */
#include "screens/race/name_labels.h"

#include <cstring>

#include "race/racer.h"
#include "render/font_group.h"
#include "render/matrix_stack.h"
#include "render/projection.h"

void CreateNameLabels(CRacer& racer, CFontGroupSet& font, int groupA, int groupB, const char* name) {
    // Cleared before any early return, so a missing, empty or too long name leaves both handles at
    // -1.
    racer.labelHandles[0] = racer.labelHandles[1] = -1;
    if (!name) return;
    const size_t length = std::strlen(name);
    if (length < 1 || length > size_t(CCar::kNameSize)) return;
    constexpr gfx::Argb kYellow = 0xFFFFFF00;
    struct Look {
        int group;
        float scaleX, spacing;
    };
    // The second look has a negative x scale, so its string is printed mirrored, and it packs its
    // letters one unit tighter.
    const Look looks[2] = {{groupA, 0.5f, -2}, {groupB, -0.5f, -3}};
    for (int i = 0; i < 2; ++i) {
        // A group that cannot be selected leaves that handle at -1, and the other look is still
        // printed.
        if (font.Select(looks[i].group) != 1) continue;
        font.SetScale(looks[i].scaleX, 0.5f);
        font.SetSpacing(looks[i].spacing);
        font.SetColour(kYellow);
        racer.labelHandles[i] = font.PrintString(name);
    }
}

namespace {

bool g_nameTagsShown = true;

// Moves a label to where the origin of the top lands, or parks it when that is not on the visible
// side of the camera.
void MoveToProjection(CFontGroupSet& font, int label, const Vec3& projected) {
    if (projected.z > 0 && projected.z < 1)
        font.MoveString(label, projected.x, projected.y);
    else
        font.MoveString(label, kParkedLabelX, kParkedLabelY);
}

}  // namespace

void ToggleNameTags() { g_nameTagsShown = !g_nameTagsShown; }
bool NameTagsShown() { return g_nameTagsShown; }

void ParkNameLabels(int firstLabel, int secondLabel) {
    if (firstLabel == -1) return;
    MainFontGroups().MoveString(firstLabel, kParkedLabelX, kParkedLabelY);
    SecondFontGroups().MoveString(secondLabel, kParkedLabelX, kParkedLabelY);
}

void PlaceCarNameTags(const CCar& car, int firstLabel, int secondLabel) {
    if (firstLabel == -1) return;
    if (!g_nameTagsShown) {
        ParkNameLabels(firstLabel, secondLabel);
        return;
    }
    // The 14-unit lift applies only between this push and the PopMatrix below, so the caller's top
    // matrix is the same afterwards.
    PushMatrix();
    TranslateTop(0, 14, 0);
    // Only one label is placed at a time: off the main view the second, through the post-view
    // projection; on it the first, through the main projection.
    if (car.offView) {
        MainFontGroups().MoveString(firstLabel, kParkedLabelX, kParkedLabelY);
        MoveToProjection(SecondFontGroups(), secondLabel, ProjectToScreenPost(*GetTopMatrix()));
    } else {
        SecondFontGroups().MoveString(secondLabel, kParkedLabelX, kParkedLabelY);
        MoveToProjection(MainFontGroups(), firstLabel, ProjectToScreen(*GetTopMatrix()));
    }
    PopMatrix();
}
