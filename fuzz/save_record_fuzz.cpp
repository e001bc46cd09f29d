// Any bytes as a save file image: deciphered and checked as the loader does; records that pass
// the check (and, to reach the copy-back with any contents, the input itself as a plain record)
// are applied to the live data, which must stay in range. The file is 21,896 bytes and every one
// of them matters (the weekly tables end at the last): run with -max_len=21896 (tools/fuzz.sh
// does) and the full-size seeds of fuzz/corpus/save_record_fuzz, an enciphered file and a plain
// record. A shorter input is padded with zeros.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/game_options.h"
#include "core/input.h"
#include "frame/save_file.h"
#include "race/best_time_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::array<uint8_t, CSaveRecord::kFileSize> image{};
    std::copy_n(data, std::min(size, image.size()), image.begin());

    auto record = std::make_unique<CSaveRecord>();
    record->Decipher(image);
    if (!record->IsValid()) {
        // Reach the copy-back with arbitrary contents too: the plain bytes as the record. The
        // copy-back trusts the loader's check of CRC and version, so there is nothing to reseal.
        std::copy_n(data, std::min(size, CSaveRecord::kSize), record->bytes.begin());
    }
    record->Apply();

    const CGameOptions& options = GameOptions();
    if (options.GetQualityPreset() < 0 || options.GetQualityPreset() > 4) std::abort();
    if (options.GetBrightness() < 1 || options.GetBrightness() > 9) std::abort();
    if (!IsValidButtonMap(InputState().buttonMap)) std::abort();
    for (const CBestTimeTable* table : {&AllTimeTable(), &ThisWeekTable(), &LastWeekTable()})
        for (const auto& row : table->rows)
            if (!IsValidRow(row)) std::abort();
    return 0;
}
