// Decoding pictures: the game's own PNGs decode; anything else, however it starts, is refused.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/image_decode.h"
#include "render/resource_images.h"

namespace {

TEST(ImageDecode, TheGamesPngsDecodeOtherFormatsAreRefused) {
    const auto png = platform::DecodeImage(FindResourceImage("IDB_LOADING_ON"));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->rgba.size(), size_t(png->width) * size_t(png->height) * 4);

    // A TGA header for 4112 x 4112 16-bit pixels with almost no pixels after it: a reader of TGA
    // files makes a 68 MB picture of it.
    std::vector<uint8_t> tga = {0x18, 0x00, 0x02, 0xFF, 0xFF, 0xFF, 0xD5, 0x7F, 0xFF,
                                0x08, 0x64, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
    tga.resize(309, 0x10);
    const std::vector<uint8_t> bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                      1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0, 0, 0, 0, 255, 0};
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0x1F, 0xFF, 0x1F, 0, 0, 0, ',', 0, 0, 0, 0,
                                      0xFF, 0x1F, 0xFF, 0x1F, 0, 2, 2, 0x44, 0x01, 0, ';'};
    for (const std::vector<uint8_t>& bytes : {tga, bmp, gif}) EXPECT_FALSE(platform::DecodeImage(bytes).has_value());
}

}  // namespace
