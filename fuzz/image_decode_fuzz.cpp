// Any bytes as an image file inside a texture archive or a built-in picture: decoded as the
// texture loaders do, either refused or a picture inside the size limit with all its pixels.
// (data_file_fuzz takes archives through the texture entries themselves.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that any read past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const auto image = platform::DecodeImage(bytes);
    if (!image) return 0;
    if (image->width < 1 || image->height < 1 || image->width > platform::kMaxImageSide ||
        image->height > platform::kMaxImageSide)
        std::abort();
    if (image->rgba.size() != size_t(image->width) * size_t(image->height) * 4) std::abort();
    return 0;
}
