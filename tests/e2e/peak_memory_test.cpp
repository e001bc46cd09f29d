// The real game's peak resident memory in an eight-car race at 1024x768, headless on the software
// renderer, held under a generous ceiling: well above what it takes (about 195 MiB, of which some
// 73 MiB are the GL driver's mapped libraries) and well below what it took when the replay bank's
// blocks and the loading pictures were all resident (about 400 MiB). The figure itself is
// reported by game_bench's BM_RacePeakMemory. Sanitizer builds, whose shadow memory and
// quarantine dwarf the game's own, do not check it.

#include <gtest/gtest.h>

#include "tests/support/peak_memory.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr long kCeilingKiB = 320 * 1024;

TEST(PeakMemoryE2E, EightCarRaceAt1024x768StaysUnderTheCeiling) {
    if (kSanitized) GTEST_SKIP() << "sanitizer builds take memory of their own";
    const PeakMemory peak = MeasureRacePeakMemory(4, 2, 0, 3);
    ASSERT_TRUE(peak.finished) << peak.errors;
    ASSERT_EQ(peak.exitCode, 0) << peak.errors;
    ASSERT_GT(peak.hwmKiB, 0) << "VmHWM was never read";
    std::printf("peak resident: %.1f MiB (anonymous %.1f, files %.1f at the largest VmRSS); in the race: %.1f MiB\n",
                double(peak.hwmKiB) / 1024, double(peak.anonKiB) / 1024, double(peak.fileKiB) / 1024,
                double(peak.raceHwmKiB) / 1024);
    EXPECT_GT(peak.raceHwmKiB, 0) << "the race's trace lines were never seen";
    EXPECT_LE(peak.raceHwmKiB, peak.hwmKiB);
    EXPECT_LT(peak.hwmKiB, kCeilingKiB);
}

}  // namespace
