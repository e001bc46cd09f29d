#pragma once
// The chat input: the chat font (a text list sized by the screen width) and one text field of 64
// bytes over it. Start-up creates it once the device exists, shutdown destroys it; the chat font
// draws inside the frame's sprite batch, and the network screens type into the field and print
// their lists with the font. Main thread only.

#include <memory>
#include <string>

#include "core/line_editor.h"
#include "platform/text_entry.h"

class CSpriteBatch;
class CTextField;
class CTextList;

class CChatInput {
public:
    static constexpr int kLineLimit = 64;  // bytes of a chat line

    CChatInput();
    ~CChatInput();
    CChatInput(const CChatInput&) = delete;
    CChatInput& operator=(const CChatInput&) = delete;

    // Makes the font and the text field at (50, 300) anew; false, with nothing held, when either
    // fails. The chat font then draws inside the sprite batch.
    bool Create(platform::TextEntry* entry);
    void Destroy();

    void Activate();
    void Deactivate();
    TakenLine TakeLine(std::string& line);  // None without a text field
    void Draw();
    // Draws the strings queued in the chat font into the frame's sprite batch, and empties it.
    void FlushText(CSpriteBatch& batch);

    CTextList* Font() const { return font_.get(); }
    CTextField* TextField() const { return field_.get(); }
    int FontSize() const { return fontSize_; }

private:
    std::unique_ptr<CTextList> font_;
    std::unique_ptr<CTextField> field_;
    int fontSize_ = 12;
};

CChatInput& GetChatInput();
// The chat font, which the network screens print their lists with; null before Create.
CTextList* GetChatFont();
