#include "platform/text.h"

#include <cerrno>
#include <limits>

#include <iconv.h>

namespace platform {
namespace {

// One iconv conversion descriptor, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (IsOpen()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    std::optional<std::string> Convert(std::string_view input) {
        if (!IsOpen()) return std::nullopt;
        std::string output(input.size() * 2 + 16, '\0');
        // glibc's iconv takes char** but never writes through the input pointer.
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        size_t used = 0;
        bool flushing = false;
        for (;;) {
            char* out = output.data() + used;
            size_t outLeft = output.size() - used;
            // With a null input, iconv writes any shift sequence that ends the text.
            size_t result = flushing ? iconv(cd_, nullptr, nullptr, &out, &outLeft)
                                     : iconv(cd_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (result != static_cast<size_t>(-1)) {
                if (flushing) break;
                flushing = true;
                continue;
            }
            if (errno != E2BIG) return std::nullopt;  // EILSEQ or EINVAL: bad or truncated input
            output.resize(output.size() * 2);
        }
        output.resize(used);
        return output;
    }

private:
    iconv_t cd_;
};

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    return Converter("CP932", "UTF-8").Convert(utf8);
}

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
    return Converter("UTF-8", "CP932").Convert(cp932);
}

std::optional<int32_t> ParseLeadingInt32(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;

    // Accumulate the magnitude in 64 bits and stop growing it once it is past the int32 range.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - '0');
    }
    if (negative) return magnitude >= kLimit ? std::numeric_limits<int32_t>::min() : int32_t(-magnitude);
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::max() : int32_t(magnitude);
}

}  // namespace platform
