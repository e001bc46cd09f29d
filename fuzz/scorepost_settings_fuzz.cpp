// Any bytes as the ranking tool's settings file ("scorepost.ini"): the name and comment read from
// it as the tool starts, written back as the tool ends (which must read back the same), and
// converted and form-encoded as the send button does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scorepost_system.h"
#include "platform/text.h"
#include "scorepost/ranking_form.h"
#include "scorepost/scorepost_app.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string name = platform::KeyFileString(text, kProfileSection, kProfileUserName);
    const std::string comment = platform::KeyFileString(text, kProfileSection, kProfileUserComment);

    const std::string saved = platform::KeyFileWithString(text, kProfileSection, kProfileUserComment, comment);
    if (platform::KeyFileString(saved, kProfileSection, kProfileUserComment) != comment) std::abort();

    for (const std::string* value : {&name, &comment}) {
        const std::optional<std::string> page = platform::Utf8ToCp932(*value);
        if (!page) continue;
        const std::string encoded = FormEncode(*page);
        if (encoded.find_first_of("&= \n") != std::string::npos) std::abort();
    }
    return 0;
}
