// Any bytes as a run of received status blocks: the first byte of each chunk picks the sender
// (slot 0, another slot or an unknown id) and the next byte the chunk's length. Every field the
// race and the entry room use as an index must stay in its range, and a name stays terminated.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "net/net_player_table.h"

namespace {

void Check(const CNetPlayerTable& t) {
    if (t.GetWord1() < 0 || t.GetWord1() > 8) std::abort();
    if (t.GetWord2() < 0 || t.GetWord2() > 5) std::abort();
    for (int32_t place : t.race.places)
        if (place < 0 || place > 7) std::abort();
    if (t.race.remainingTime < 0 || t.race.remainingTime > 0xFFFF) std::abort();
    for (const CNetPlayerSlot& s : t.slots) {
        if (s.machine < 0 || s.machine > 14) std::abort();
        if (s.transmission < 0 || s.transmission > 1 || s.ready > 1) std::abort();
        if (s.statusA < 0 || s.statusA > 7 || s.statusI < 0 || s.statusI > 1023) std::abort();
        if (s.phase < 0 || s.phase > 255) std::abort();
        if (s.statusG < 0 || s.statusG > 255 || s.finished > 1) std::abort();
        for (float v : s.values)
            if (!std::isfinite(v)) std::abort();
        if (std::memchr(s.name, 0, sizeof s.name) == nullptr) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CNetPlayerTable table;
    table.Reset();
    for (int i = 0; i < CNetPlayerTable::kSlotCount; ++i) table.SetSlotPlayer(i, uint32_t(100 + i));

    std::span<const uint8_t> input(data, size);
    while (input.size() >= 2) {
        const uint32_t sender = 100 + input[0] % 10;  // 108 and 109 are in no slot
        const size_t length = std::min<size_t>(input[1], input.size() - 2);
        table.ApplyPlayerMessage(sender, input.subspan(2, length));
        Check(table);
        input = input.subspan(2 + length);
    }
    return 0;
}
