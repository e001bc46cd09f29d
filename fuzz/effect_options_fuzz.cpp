// Any bytes as "effectOptionEx.ini": the reader either refuses the file and leaves the defaults,
// or accepts it with every value inside its key's range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/effect_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CEffectOptionEx options;
    options.SetDefaults();
    CEffectOptionEx defaults = options;
    if (!options.Read(in)) {
        for (int key = 0; key < CEffectOptionEx::kCount; ++key)
            if (options.value[key] != defaults.value[key]) std::abort();
        return 0;
    }
    constexpr int32_t kLargest[CEffectOptionEx::kCount] = {1, 4, 3, 2, 3, 3, 2, 2};
    for (int key = 0; key < CEffectOptionEx::kCount; ++key)
        if (options.value[key] < 0 || options.value[key] > kLargest[key]) std::abort();
    return 0;
}
