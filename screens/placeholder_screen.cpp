#include "screens/placeholder_screen.h"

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
#include "screens/chat_input.h"

namespace {

constexpr uint32_t kWhiteSquare = MakeTextureHandle(0, 36);  // 32x32
constexpr uint32_t kDigitEight = MakePartHandle(0, 8);
constexpr gfx::Argb kGreen = 0xFF20C020, kBlue = 0xFF2040E0, kYellow = 0xFFFFFF00;

// The sample's Japanese line in the chat font, as code page 932 bytes as the font takes them.
void QueueSampleText() {
    static const std::string line = platform::Utf8ToCp932("日本語のテキスト").value_or("");
    CTextList* font = GetChatFont();
    if (!font || line.empty()) return;
    const Vec2 pen = CentredLayoutPoint(40, 440);
    font->SetPen(int(pen.x), int(pen.y));
    font->SetColour(kYellow);
    font->Add(line.c_str());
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
