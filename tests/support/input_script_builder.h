#pragma once
// Builds a keyboard (and controller button) script for a game run with ZBVN_UNTHROTTLED set to
// the steps each frame runs, so that frames and fixed steps keep a fixed ratio. Times are given in
// steps and written as frames (the script counts keyboard reads, one a frame): a press is held
// for one frame, which is newly pressed in its first step only.

#include <algorithm>
#include <string>

class InputScriptBuilder {
public:
    explicit InputScriptBuilder(int stepsPerFrame) : stepsPerFrame_(stepsPerFrame) {}

    // Holds key (a script key name, or BUTTON<n>) for a frame, times over, gap steps apart (at
    // least two frames, so that the key is seen up between presses).
    InputScriptBuilder& Press(const std::string& key, int times = 1, int gap = 12) {
        for (int i = 0; i < times; ++i) {
            const int frame = Frame();
            text_ += std::to_string(frame) + " down " + key + "\n";
            text_ += std::to_string(frame + 1) + " up " + key + "\n";
            step_ += std::max(gap, 2 * stepsPerFrame_);
        }
        return *this;
    }
    InputScriptBuilder& Wait(int steps) {
        step_ += steps;
        return *this;
    }
    InputScriptBuilder& At(int step) {
        step_ = step;
        return *this;
    }
    // The frame the next press falls on.
    int Frame() const { return (step_ + stepsPerFrame_ - 1) / stepsPerFrame_; }
    int StepsPerFrame() const { return stepsPerFrame_; }
    const std::string& Text() const { return text_; }

private:
    int stepsPerFrame_;
    int step_ = 0;
    std::string text_;
};
