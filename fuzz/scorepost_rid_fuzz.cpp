// Any bytes as "rid.txt": either refused or a braced GUID of exactly its length, taken from the
// file's first line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scorepost/player_id.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const PlayerId id = ParsePlayerIdFile(bytes);
    if (id.status == PlayerIdStatus::Invalid) {
        if (!id.guid.empty()) std::abort();
        return 0;
    }
    if (id.status != PlayerIdStatus::Loaded || !IsPlayerGuid(id.guid) || !bytes.starts_with(id.guid)) std::abort();
    return 0;
}
