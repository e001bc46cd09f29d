#pragma once
// Where the game's screen (the back buffer) is shown in the window: the largest rectangle of its
// aspect that fits, centred, with bars on the other sides.

#include <algorithm>
#include <cmath>

namespace platform {

struct Letterbox {
    int x, y, width, height;  // in the outer area's pixels
    double scale;             // outer pixels per screen pixel
};

inline Letterbox FitLetterbox(int outerWidth, int outerHeight, int screenWidth, int screenHeight) {
    if (outerWidth <= 0 || outerHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return {0, 0, 0, 0, 0.0};
    const double scale = std::min(double(outerWidth) / screenWidth, double(outerHeight) / screenHeight);
    const int w = int(std::lround(screenWidth * scale));
    const int h = int(std::lround(screenHeight * scale));
    return {(outerWidth - w) / 2, (outerHeight - h) / 2, w, h, scale};
}

}  // namespace platform
