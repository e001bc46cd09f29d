// Any bytes as "record.txt": the ranking tool reads it, and an accepted record is exactly the
// record's length with no line breaks left in it; it is then form-encoded into the post.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scorepost/ranking_form.h"
#include "scorepost/ranking_record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const RankingRecordFile file = ParseRankingRecordFile(bytes);
    if (file.status == RankingRecordStatus::Missing) std::abort();
    if (file.status != RankingRecordStatus::Ok) {
        if (!file.text.empty()) std::abort();
        return 0;
    }
    if (file.text.size() != kRankingRecordLength || file.text.find('\n') != std::string::npos) std::abort();
    if (FormEncode(file.text).find_first_of("&=\n") != std::string::npos) std::abort();
    return 0;
}
