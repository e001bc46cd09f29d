// The game's entry: starts the platform on SDL and runs the game on it.

#include "core/app.h"
#include "frame/game_main.h"
#include "platform/sdl_platform.h"

int main() {
    auto platform = platform::CreateSdlPlatform(kWindowClass);
    if (!platform) return 1;
    platform::Services services = platform->services();
    return GameMain(services);
}
