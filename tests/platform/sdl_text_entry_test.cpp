// Text entry on SDL with the dummy video driver: text input is off until an entry line starts,
// and the text, composition and key events SDL queues reach the listener through the pump.

#include "platform/sdl_text_entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/sdl_platform.h"

namespace {

using platform::EditKey;

// Typed text is appended rather than stored per event, so a string SDL splits over several text
// events compares whole against what was posted; compositions and keys are kept in arrival order
// with their arguments, and Empty is true only while no callback has run at all.
struct Recorder final : platform::TextEntryListener {
    std::string typed;
    std::vector<std::tuple<std::string, int, int>> compositions;
    std::vector<std::pair<EditKey, bool>> keys;

    void OnTypedText(std::string_view utf8) override { typed += utf8; }
    void OnComposition(std::string_view utf8, int start, int length) override {
        compositions.emplace_back(std::string(utf8), start, length);
    }
    void OnEditKey(EditKey key, bool shift) override { keys.emplace_back(key, shift); }
    bool Empty() const { return typed.empty() && compositions.empty() && keys.empty(); }
};

// Builds n back-to-back copies of s, used to make strings longer than one SDL event carries.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The dummy video driver is set before the platform is created so SDL starts without a display;
// each test then needs the platform's text entry to exist.
class SdlTextEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        sdl_ = platform::CreateSdlPlatform("ZBVN");
        ASSERT_NE(sdl_, nullptr) << "SDL does not start on the dummy video driver";
        system_ = &sdl_->services().system;
        entry_ = system_->GetTextEntry();
        ASSERT_NE(entry_, nullptr);
    }

    // Events reach the listener only while this loop drains the queue, as the main loop does
    // before a frame; posting alone delivers nothing.
    void Pump() {
        while (system_->PumpOneEvent()) {
        }
    }

    std::unique_ptr<platform::SdlPlatform> sdl_;
    platform::System* system_ = nullptr;
    platform::TextEntry* entry_ = nullptr;
};

// Text input is checked off, on after Start and off after Stop; events posted after Stop must then
// reach nobody, though the recorder was once the listener.
TEST_F(SdlTextEntryTest, TextInputIsOffOutsideEntryAndNothingReachesAListenerThen) {
    EXPECT_FALSE(entry_->IsOn()) << "SDL starts with text input on; the platform turns it off";
    Recorder recorder;
    entry_->Start(recorder);
    EXPECT_TRUE(entry_->IsOn());
    entry_->Stop();
    EXPECT_FALSE(entry_->IsOn());

    // Whatever SDL still lets into its queue now is dropped, a long composition's text freed.
    platform::PostTypedTextEvent("a");
    platform::PostCompositionEvent(Repeat("か", 20), 1, 1);
    platform::PostEditKeyEvent(EditKey::Enter, false);
    Pump();
    EXPECT_TRUE(recorder.Empty());
}

TEST_F(SdlTextEntryTest, TypedTextCompositionsAndEditingKeysReachTheListener) {
    Recorder recorder;
    entry_->Start(recorder);
    const std::string longText = Repeat("あ", 20);         // 60 bytes: several text events
    const std::string longComposition = Repeat("か", 20);  // longer than the editing event holds
    ASSERT_TRUE(platform::PostTypedTextEvent("aあ"));
    ASSERT_TRUE(platform::PostTypedTextEvent(longText));
    ASSERT_TRUE(platform::PostCompositionEvent("かな", 1, 1));
    ASSERT_TRUE(platform::PostCompositionEvent(longComposition, 3, 2));
    // An empty composition with zero start and length still has to arrive, in its place after the
    // longer ones.
    ASSERT_TRUE(platform::PostCompositionEvent("", 0, 0));
    ASSERT_TRUE(platform::PostEditKeyEvent(EditKey::Enter, false));
    ASSERT_TRUE(platform::PostEditKeyEvent(EditKey::Left, true));
    ASSERT_TRUE(platform::PostEditKeyEvent(EditKey::Backspace, false));
    Pump();
    // Stop comes after the pump, so everything posted above was delivered while the recorder was
    // listening.
    entry_->Stop();

    // Equal only if the pieces of the long text were joined back in order with none lost or
    // repeated.
    EXPECT_EQ(recorder.typed, "aあ" + longText);
    const std::vector<std::tuple<std::string, int, int>> compositions = {
        {"かな", 1, 1}, {longComposition, 3, 2}, {"", 0, 0}};
    EXPECT_EQ(recorder.compositions, compositions);
    const std::vector<std::pair<EditKey, bool>> keys = {
        {EditKey::Enter, false}, {EditKey::Left, true}, {EditKey::Backspace, false}};
    EXPECT_EQ(recorder.keys, keys);
}

}  // namespace
