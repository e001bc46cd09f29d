/*
 * Holds the process-wide chat input. Create picks a font size from the screen width and builds a
 * text list with a text field over it. Only when both succeed does it keep them and hook
 * FlushChatText into the sprite batch. Destroy unhooks that callback before dropping the field and
 * then the font. Every other method forwards to the field or the font, and does nothing when
 * Create has not run or has failed.
 */
#include "screens/chat_input.h"

#include "core/app.h"
#include "render/sprite_queue.h"
#include "render/text_list.h"
#include "screens/ime_window.h"
#include "screens/text_field.h"

namespace {

// screen width above, font size
struct FontSizeRow { int widthAbove; int size; };
constexpr FontSizeRow kFontSizes[] = {
    {1599, 20},
    {1279, 18},
    {1023, 16},
    {799, 14},
};
constexpr int kSmallestFontSize = 12;

constexpr int kFontTextCapacity = 6564;
constexpr int kFontItemCapacity = 100;
constexpr int kFieldX = 50, kFieldY = 300;

// Returns the size of the first row whose threshold the width exceeds, so the rows must stay in
// decreasing order. For example, 1280 passes 1279 and gives 18, exactly 1279 falls through to 16,
// and 799 or less gives 12.
int ChatFontSize(int screenWidth) {
    for (const FontSizeRow& row : kFontSizes)
        if (screenWidth > row.widthAbove) return row.size;
    return kSmallestFontSize;
}

void FlushChatText(CSpriteBatch& batch) { GetChatInput().FlushText(batch); }

}  // namespace

// The IME window is made first, so that it outlives the process-wide chat input.
CChatInput::CChatInput() { GetImeWindow(); }
CChatInput::~CChatInput() = default;

bool CChatInput::Create(platform::TextEntry* entry) {
    // Destroy runs first, so a failed Create leaves nothing held. If the field fails, the local
    // unique_ptr frees the font that was just made.
    Destroy();
    fontSize_ = ChatFontSize(ScreenWidth);
    auto font = std::make_unique<CTextList>();
    if (font->Create(fontSize_, kFontTextCapacity, kFontItemCapacity) != 0) return false;
    auto field = std::make_unique<CTextField>();
    if (!field->Create(entry, font.get(), kLineLimit, fontSize_)) return false;
    field->SetPosition(kFieldX, kFieldY);
    font_ = std::move(font);
    field_ = std::move(field);
    SetSpriteBatchText(&FlushChatText);
    return true;
}

void CChatInput::Destroy() {
    if (font_) SetSpriteBatchText(nullptr);
    field_.reset();  // releases the field and its IME window
    font_.reset();
}

void CChatInput::Activate() {
    if (field_) field_->Activate();
}

void CChatInput::Deactivate() {
    if (field_) field_->Deactivate();
}

TakenLine CChatInput::TakeLine(std::string& line) {
    if (!field_) {
        line.clear();
        return TakenLine::None;
    }
    return field_->TakeLine(line);
}

void CChatInput::Draw() {
    if (field_) field_->Draw();
}

void CChatInput::FlushText(CSpriteBatch& batch) {
    if (font_) font_->DrawAll(batch);
}

CChatInput& GetChatInput() {
    static CChatInput chat;
    return chat;
}

CTextList* GetChatFont() { return GetChatInput().Font(); }
