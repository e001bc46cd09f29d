#pragma once
// A platform::TextEntry for tests: it records what the game asks of it, and a test plays the
// event pump by calling the listener it was started with.

#include "platform/text_entry.h"

namespace fake {

class TextEntry final : public platform::TextEntry {
public:
    platform::TextEntryListener* listener = nullptr;  // set while on
    platform::ScreenRect area{};
    int screenWidth = 0, screenHeight = 0;
    int starts = 0;

    void Start(platform::TextEntryListener& l) override {
        listener = &l;
        ++starts;
    }
    void Stop() override { listener = nullptr; }
    bool IsOn() const override { return listener != nullptr; }
    void SetCandidateArea(const platform::ScreenRect& a, int width, int height) override {
        area = a;
        screenWidth = width;
        screenHeight = height;
    }
};

}  // namespace fake
