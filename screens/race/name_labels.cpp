#include "screens/race/name_labels.h"

#include <cstring>

#include "race/racer.h"
#include "render/font_group.h"

void CreateNameLabels(CRacer& racer, CFontGroupSet& font, int groupA, int groupB, const char* name) {
    racer.labelHandles[0] = racer.labelHandles[1] = -1;
    if (!name) return;
    const size_t length = std::strlen(name);
    if (length < 1 || length > size_t(CCar::kNameSize)) return;
    constexpr gfx::Argb kYellow = 0xFFFFFF00;
    struct Look {
        int group;
        float scaleX, spacing;
    };
    const Look looks[2] = {{groupA, 0.5f, -2}, {groupB, -0.5f, -3}};
    for (int i = 0; i < 2; ++i) {
        if (font.Select(looks[i].group) != 1) continue;
        font.SetScale(looks[i].scaleX, 0.5f);
        font.SetSpacing(looks[i].spacing);
        font.SetColour(kYellow);
        racer.labelHandles[i] = font.PrintString(name);
    }
}
