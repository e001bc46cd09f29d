#pragma once
// Runs the real game on a built input script with screenshots: ZBVN_UNTHROTTLED at the script's
// steps per frame, the screenshots of the given frames, and any more environment for that run.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/input_script_builder.h"
#include "tests/support/run_game.h"

// Past the splash and the press-start screen: the main menu, ready for input (steps).
inline void ToMainMenu(InputScriptBuilder& s) { s.At(60).Press("RETURN").At(230).Press("RETURN").At(340); }

// Main menu item 0-8 turned to the wheel's short way round and confirmed.
inline void ChooseMainItem(InputScriptBuilder& s, int item) {
    constexpr int kItems = 9;
    if (item <= kItems / 2) s.Press("DOWN", item);
    else s.Press("UP", kItems - item);
    s.Wait(10).Press("RETURN");
}

constexpr int kFirstFramePresent = 34;  // the present of frame 0: the loading screens come first

inline std::filesystem::path ShotPath(const std::filesystem::path& dir, int frame) {
    return dir / ("present_" + std::to_string(frame + kFirstFramePresent) + ".png");
}

inline GameRun RunScripted(const std::filesystem::path& dir, const InputScriptBuilder& script,
                           const std::vector<int>& shotFrames,
                           const std::vector<std::pair<std::string, std::string>>& env = {},
                           std::chrono::seconds deadline = std::chrono::seconds(300)) {
    std::string shots;
    for (int frame : shotFrames) shots += (shots.empty() ? "" : ",") + std::to_string(frame + kFirstFramePresent);
    std::vector<std::pair<std::string, std::string>> all = {
        {"ZBVN_UNTHROTTLED", std::to_string(script.StepsPerFrame())},
        {"ZBVN_SCREENSHOT_DIR", dir.string()},
        {"ZBVN_SCREENSHOT_AT", shots},
    };
    all.insert(all.end(), env.begin(), env.end());
    for (const auto& [name, value] : all) setenv(name.c_str(), value.c_str(), 1);
    const GameRun run = RunGame(dir, script.Text(), deadline);
    for (const auto& [name, value] : all) unsetenv(name.c_str());
    return run;
}
