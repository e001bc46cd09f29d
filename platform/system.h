#pragma once
// The window, its event pump and message boxes: what the game needs of the desktop.
// Game code holds a System& and never sees SDL. All calls are made on the main thread.

#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx_device.h"
#include "platform/text_entry.h"

namespace platform {

// Message box looks; our own numbering.
enum class MessageStyle { Plain, Error };

struct WindowDesc {
    std::string_view title;        // UTF-8
    int x = 0, y = 0;
    int width = 640, height = 480;
    bool fullScreen = false;       // made full screen on the desktop's mode from the start
};

class System {
public:
    virtual ~System() = default;

    // Creates the one game window, shown at once so the loading screen can be seen; ShowMainWindow
    // raises it when start-up is done. False when it cannot be made.
    virtual bool CreateMainWindow(const WindowDesc& desc) = 0;
    virtual void ShowMainWindow() = 0;
    virtual void DestroyMainWindow() = 0;

    // Takes at most one waiting event and handles it; true when one was taken. Closing the
    // window posts the quit, which QuitPosted then reports for the rest of the run.
    virtual bool PumpOneEvent() = 0;
    virtual bool QuitPosted() const = 0;

    // A modal message box with no owner window. Texts are UTF-8. With no display to show it on,
    // the message goes to standard error instead.
    virtual void ShowMessageBox(std::string_view text, std::string_view caption, MessageStyle style) = 0;

    // Shows or hides the mouse pointer over the game window.
    virtual void ShowCursor(bool show) { (void)show; }

    // Typed text for the game's entry lines, fed by PumpOneEvent; null on platforms without it.
    virtual TextEntry* GetTextEntry() { return nullptr; }

    // The graphics device drawing into the main window, which must exist and must outlive it.
    // Null with the reason in error when it cannot be made (no OpenGL 3.3, a shader that does
    // not compile, with its log). Platforms without a display have none.
    virtual std::unique_ptr<gfx::Device> CreateDevice(const gfx::DeviceDesc& desc, std::string& error) {
        (void)desc;
        error = "graphics: this platform has no graphics device";
        return nullptr;
    }
};

}  // namespace platform
