#pragma once
// An Xvfb server on the first free display number, for tests that look at what a real X window
// shows: its screen is kept as an XWD image in a directory and read back pixel by pixel.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/scorepost/child_process.h"

// The server, stopped with the object; its screen (800 x 600, 24-bit) is the XWD file
// "Xvfb_screen0" in frameDir, and its log "xvfb.log" beside it.
class VirtualDisplay {
public:
    VirtualDisplay(const std::filesystem::path& xvfb, const std::filesystem::path& frameDir) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        ChildOptions options;
        options.inheritFd = fds[1];
        options.stderrFile = frameDir / "xvfb.log";
        server_ = std::make_unique<ChildProcess>(
            xvfb, std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                                           "800x600x24", "-fbdir", frameDir.string()},
            options);
        close(fds[1]);
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&waiting, 1, 10'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }

    bool ready() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

inline uint32_t XwdBigEndian32(const std::string& bytes, size_t at) {
    if (at + 4 > bytes.size()) return 0;
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The pixels of a rectangle of the screen (32-bit XWD image: blue, green, red, unused), row by
// row; empty when the image cannot be read.
inline std::string ScreenPixels(const std::filesystem::path& frameDir, int x, int y, int width, int height) {
    std::ifstream in(frameDir / "Xvfb_screen0", std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const uint32_t headerSize = XwdBigEndian32(image, 0);
    const uint32_t screenWidth = XwdBigEndian32(image, 16);
    const uint32_t screenHeight = XwdBigEndian32(image, 20);
    const uint32_t bitsPerPixel = XwdBigEndian32(image, 44);
    const uint32_t bytesPerLine = XwdBigEndian32(image, 48);
    const uint32_t colours = XwdBigEndian32(image, 76);
    if (bitsPerPixel != 32 || x < 0 || y < 0 || uint32_t(x + width) > screenWidth ||
        uint32_t(y + height) > screenHeight) {
        return {};
    }
    const size_t pixels = size_t(headerSize) + size_t(colours) * 12;
    std::string out;
    for (int row = y; row < y + height; ++row) {
        const size_t at = pixels + size_t(row) * bytesPerLine + size_t(x) * 4;
        if (at + size_t(width) * 4 > image.size()) return {};
        out.append(image, at, size_t(width) * 4);
    }
    return out;
}
