#include "screens/placeholder_screen.h"

#include <memory>
#include <optional>
#include <string>

#include "core/scene_state.h"
#include "platform/text.h"
#include "render/font_group.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"
#include "render/text_list.h"
#include "render/texture_archive.h"

namespace {

constexpr uint32_t kWhiteSquare = MakeTextureHandle(0, 36);  // 32x32
constexpr uint32_t kDigitEight = MakePartHandle(0, 8);
constexpr gfx::Argb kGreen = 0xFF20C020, kBlue = 0xFF2040E0, kYellow = 0xFFFFFF00;
constexpr int kTextHeight = 16;

// The sample's Japanese line, kept as code page 932 bytes as the text list takes them.
struct SampleText {
    CTextList list;
    std::string line;
    bool ready = false;
};
std::unique_ptr<SampleText> g_text;

void DrawSampleText(CSpriteBatch& batch) {
    if (g_text && g_text->ready) g_text->list.DrawAll(batch);
}

void QueueSampleText() {
    if (!g_text) {
        g_text = std::make_unique<SampleText>();
        const std::optional<std::string> line = platform::Utf8ToCp932("日本語のテキスト");
        g_text->ready = line && g_text->list.Create(kTextHeight, 64, 4) == 0;
        if (line) g_text->line = *line;
        SetSpriteBatchText(&DrawSampleText);
    }
    if (!g_text->ready) return;
    const Vec2 pen = CentredLayoutPoint(40, 440);
    g_text->list.SetPen(int(pen.x), int(pen.y));
    g_text->list.SetColour(kYellow);
    g_text->list.Add(g_text->line.c_str());
}

}  // namespace

void CPlaceholderScreen::Enter() { SceneState().phase = kPhaseUpdate; }

void CPlaceholderScreen::Draw() {
    // An "8" of the digit meshes, in camera space 20 units ahead and right of the centre.
    PushMatrix();
    LoadIdentityMatrix();
    TranslateTop(2.0f, -1.3f, -20.0f);
    QueueMesh(kDigitEight);
    PopMatrix();

    // A 64-pixel square at the back buffer's corner, and one placed from the 640x480 layout.
    QueueSprite(kWhiteSquare, 16, 16, 2, 2, 0, 0, 0, kGreen);
    QueueSpriteCentered(kWhiteSquare, 288, 16, 2, 2, 0, 0, 0, kBlue);

    CFontGroupSet& fonts = MainFontGroups();
    if (fonts.Select(StandardFontGroup(0)) == 1) {
        fonts.ResetAttributes();
        fonts.SetPosCentred(40, 400);
        fonts.PrintString("PLACEHOLDER");
    }
    QueueSampleText();
}
