/*
 * Tests CGameOptions, a fixed-size options block whose byte layout is given by options_offset.
 * Most tests plant values by writing little-endian words into a serialized block and loading it
 * with Deserialize, which goes past the setters' rules, then check the getters or the bytes
 * Serialize writes back. Three steps apply range rules of their own: SetDefaults, the setters and
 * ClampLoaded. Table-driven cases give each rule as concrete input and output values. The port and
 * host overrides each serve a single read before the stored value shows again.
 */
#include "core/game_options.h"

#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/network_config.h"

namespace {

using Bytes = std::array<uint8_t, CGameOptions::kSize>;

// Reads four bytes lowest first; bytes 0x01 0x02 0x00 0x00 give 0x0201, which is 513. Each byte is
// widened to uint32_t before shifting, so the shift by 24 stays defined for bytes of 0x80 and up,
// and the final cast gives back negative words such as 0xA5A5A5A5.
int32_t WordAt(const Bytes& bytes, size_t offset) {
    return int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                   uint32_t(bytes[offset + 3]) << 24);
}

// The inverse of WordAt: it writes the lowest byte first, so PutWord(bytes, off, -1) stores four
// 0xFF bytes and WordAt reads them back as -1.
void PutWord(Bytes& bytes, size_t offset, int32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(uint32_t(value) >> (8 * i));
}

// Starts from a zeroed array, so two blocks serialized from equal options compare equal byte for
// byte.
Bytes Serialized(const CGameOptions& options) {
    Bytes bytes{};
    options.Serialize(bytes);
    return bytes;
}

// Tests that check one rule start from defaults so that every other field holds a known, in-range
// value.
CGameOptions Defaults() {
    CGameOptions options;
    options.SetDefaults();
    return options;
}

TEST(GameOptions, SetDefaults) {
    CGameOptions o = Defaults();
    EXPECT_EQ(o.GetResolution(), 0);
    EXPECT_EQ(o.GetFpsLimit(), 0);
    EXPECT_EQ(o.GetFpsDisplay(), 0);
    EXPECT_EQ(o.GetBrightness(), 3);
    EXPECT_EQ(o.GetCycleValue(), 0);
    for (int i = 0; i < CGameOptions::kUnlockCount; ++i) {
        // The first eleven entries of table A (0 to 10) start unlocked; table B starts fully
        // locked.
        EXPECT_EQ(o.IsUnlocked(i), i <= 10) << i;
        EXPECT_FALSE(o.IsUnlockedB(i)) << i;
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(o.GetSoundValue(i), 0) << i;
    // Sound value 20 is the same word as the BGM volume, and 21 is the second level; both default
    // to 8 while 0 to 19 default to 0.
    EXPECT_EQ(o.GetBgmVolume(), 8);
    EXPECT_EQ(o.GetSoundValue(20), 8);
    EXPECT_EQ(o.GetSoundValue(21), 8);
    EXPECT_EQ(o.GetInputMode(), 0);
    EXPECT_EQ(o.GetDifficulty(), 0);
    EXPECT_EQ(o.GetRounds(), 0);
    EXPECT_FALSE(o.IsNameSet());
    EXPECT_STREQ(o.GetPlayerName(), "UNKNOWN");
    EXPECT_STREQ(o.GetHostAddress(), "192.168.0.2");
    EXPECT_EQ(o.GetPort(), GetNetworkConfig().RacePort);
    EXPECT_EQ(o.GetEffectLevel(), 3);
    EXPECT_EQ(o.GetPlayerOnlyFlag(), 1);
    // Preset 4 is the row with detail word 0 and all eight switches on, which matches the
    // IsFeatureOn loop above.
    EXPECT_EQ(o.GetQualityPreset(), 4);
    EXPECT_EQ(o.GetDetailWord(), 0);
    for (int s = 0; s < CGameOptions::kSwitchCount; ++s) EXPECT_TRUE(o.IsFeatureOn(s)) << s;
    EXPECT_TRUE(o.IsCourseMapShown());
    EXPECT_EQ(o.GetViewMode(), 4);
}

// The shader flag and three padding bytes go in through Deserialize and must survive SetDefaults
// unchanged. Each padding byte gets a different marker at a different position within its word, so
// a byte written back at the wrong offset would show.
TEST(GameOptions, SetDefaultsKeepsShaderFlagAndPadding) {
    Bytes bytes{};
    PutWord(bytes, options_offset::kShaderFlag, 1);
    bytes[options_offset::kPadding77] = 0xA1;
    bytes[options_offset::kPadding206 + 1] = 0xA2;
    bytes[options_offset::kPadding233 + 2] = 0xA3;
    CGameOptions o;
    o.Deserialize(bytes);
    o.SetDefaults();
    const Bytes out = Serialized(o);
    EXPECT_EQ(o.GetShaderFlag(), 1);
    EXPECT_EQ(out[options_offset::kPadding77], 0xA1);
    EXPECT_EQ(out[options_offset::kPadding206 + 1], 0xA2);
    EXPECT_EQ(out[options_offset::kPadding233 + 2], 0xA3);
}

// Setter, the field's offset, value stored before, argument, value stored after.
struct SetterCase {
    const char* name;
    // Pointers to members let one loop drive every setter and getter pair in the table.
    void (CGameOptions::*set)(int);
    int (CGameOptions::*get)() const;
    // Where the before value is planted with PutWord, so the setter meets a stored value that its
    // own rule might refuse.
    size_t offset;
    int before;
    int argument;
    int expected;
};

// Pastes the Set and Get pair for a field name; the cycle rows spell out their pointers because
// their setter is CycleValue, which does not follow the Set naming.
#define SETTER(Name) &CGameOptions::Set##Name, &CGameOptions::Get##Name
// Worked rules: resolution accepts 0 to 4 and stores 0 otherwise; brightness accepts 1 to 9 and
// stores 5 otherwise. An out-of-range effect level keeps a stored value that is in range (4 and 1
// here) and falls to 3 when the stored value is 0. Cycle -1 flips 0 and 1, 1 is stored, and 2 or
// -2 give 0. Preset 5 and -1 give 2.
constexpr SetterCase kSetterCases[] = {
    {"resolution 4", SETTER(Resolution), options_offset::kResolution, 1, 4, 4},
    {"resolution 5", SETTER(Resolution), options_offset::kResolution, 1, 5, 0},
    {"resolution -1", SETTER(Resolution), options_offset::kResolution, 1, -1, 0},
    {"player-only 1", SETTER(PlayerOnlyFlag), options_offset::kPlayerOnly, 0, 1, 1},
    {"player-only 2", SETTER(PlayerOnlyFlag), options_offset::kPlayerOnly, 1, 2, 0},
    {"brightness 0", SETTER(Brightness), options_offset::kBrightness, 3, 0, 5},
    {"brightness 10", SETTER(Brightness), options_offset::kBrightness, 3, 10, 5},
    {"brightness 9", SETTER(Brightness), options_offset::kBrightness, 3, 9, 9},
    {"brightness 1", SETTER(Brightness), options_offset::kBrightness, 3, 1, 1},
    {"effect level 5", SETTER(EffectLevel), options_offset::kEffectLevel, 3, 5, 5},
    {"effect level 7 keeps a stored 4", SETTER(EffectLevel), options_offset::kEffectLevel, 4, 7, 4},
    {"effect level 7 on a stored 0", SETTER(EffectLevel), options_offset::kEffectLevel, 0, 7, 3},
    {"effect level 0 keeps a stored 1", SETTER(EffectLevel), options_offset::kEffectLevel, 1, 0, 1},
    {"cycle -1 on 0", &CGameOptions::CycleValue, &CGameOptions::GetCycleValue, options_offset::kCycleValue, 0, -1, 1},
    {"cycle -1 on 1", &CGameOptions::CycleValue, &CGameOptions::GetCycleValue, options_offset::kCycleValue, 1, -1, 0},
    {"cycle 2", &CGameOptions::CycleValue, &CGameOptions::GetCycleValue, options_offset::kCycleValue, 1, 2, 0},
    {"cycle 1", &CGameOptions::CycleValue, &CGameOptions::GetCycleValue, options_offset::kCycleValue, 0, 1, 1},
    {"cycle -2", &CGameOptions::CycleValue, &CGameOptions::GetCycleValue, options_offset::kCycleValue, 1, -2, 0},
    {"preset 3", SETTER(QualityPreset), options_offset::kQualityPreset, 4, 3, 3},
    {"preset 5", SETTER(QualityPreset), options_offset::kQualityPreset, 4, 5, 2},
    {"preset -1", SETTER(QualityPreset), options_offset::kQualityPreset, 0, -1, 2},
    {"fps limit stored", SETTER(FpsLimit), options_offset::kFpsLimit, 0, 3, 3},
    {"view mode stored", SETTER(ViewMode), options_offset::kViewMode, 4, 5, 5},
};
#undef SETTER

// Setting the before value with the setter would clamp it, so the effect level row that needs a
// stored 0 could not be built that way; loading it from bytes avoids that.
TEST(GameOptions, SettersClampAsTheirRulesSay) {
    for (const SetterCase& c : kSetterCases) {
        // The "before" value goes in through the saved block, past the setter's own rule.
        Bytes bytes = Serialized(Defaults());
        PutWord(bytes, c.offset, c.before);
        CGameOptions o;
        o.Deserialize(bytes);
        (o.*c.set)(c.argument);
        EXPECT_EQ((o.*c.get)(), c.expected) << c.name;
    }
}

// Preset → detail word and the eight feature switches.
struct PresetRow {
    int preset;
    int detailWord;
    std::array<int, 8> switches;
};

// Presets 0 to 4 give detail words 2, 1, 0, 0, 0 and turn on 0, 4, 4, 7 and 8 of the switches,
// always counting from switch 0.
constexpr PresetRow kPresetRows[] = {
    {0, 2, {0, 0, 0, 0, 0, 0, 0, 0}},
    {1, 1, {1, 1, 1, 1, 0, 0, 0, 0}},
    {2, 0, {1, 1, 1, 1, 0, 0, 0, 0}},
    {3, 0, {1, 1, 1, 1, 1, 1, 1, 0}},
    {4, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
};

TEST(GameOptions, QualityPresets) {
    for (const PresetRow& row : kPresetRows) {
        // Each row starts from defaults, that is preset 4 with every switch on, so the rows for
        // lower presets prove that the preset also turns switches off.
        CGameOptions o = Defaults();
        o.SetQualityPreset(row.preset);
        EXPECT_EQ(o.GetDetailWord(), row.detailWord) << "preset " << row.preset;
        for (int s = 0; s < 8; ++s) EXPECT_EQ(o.IsFeatureOn(s), row.switches[size_t(s)] != 0) << "preset " << row.preset << " switch " << s;
    }
}

// A stored preset of 9 is outside 0 to 4. ApplyQualityPreset stores 2 in its place and then
// applies row 2, which has detail word 0 and only the first four switches on. The two switches
// checked are one that row keeps on and one it turns off.
TEST(GameOptions, ApplyQualityPresetTurnsAStoredPresetOf9Into2) {
    CGameOptions o = Defaults();
    Bytes bytes = Serialized(o);
    PutWord(bytes, options_offset::kQualityPreset, 9);
    o.Deserialize(bytes);
    o.ApplyQualityPreset();
    EXPECT_EQ(o.GetQualityPreset(), 2);
    EXPECT_EQ(o.GetDetailWord(), 0);
    EXPECT_FALSE(o.IsFeatureOn(CGameOptions::kSwitchBoostTail));
    EXPECT_TRUE(o.IsFeatureOn(CGameOptions::kSwitchSparkTrails));
}

// The override is taken by the next GetPort only, after which the stored port is returned again.
// An override of 0 is served too, so 0 does not mean that no override is set.
TEST(GameOptions, PortOverrideServesOneGet) {
    CGameOptions o = Defaults();
    const int stored = o.GetPort();
    o.SetPortOverride(5000);
    EXPECT_EQ(o.GetPort(), 5000);
    EXPECT_EQ(o.GetPort(), stored);
    o.SetPortOverride(0);
    EXPECT_EQ(o.GetPort(), 0);
    EXPECT_EQ(o.GetPort(), stored);
}

TEST(GameOptions, HostOverrideServesOneGet) {
    CGameOptions o = Defaults();
    o.SetHostAddress("10.0.0.7");
    o.SetHostOverride("127.0.0.1");
    EXPECT_STREQ(o.GetHostAddress(), "127.0.0.1");
    EXPECT_STREQ(o.GetHostAddress(), "10.0.0.7");
    o.SetHostOverride("");
    EXPECT_STREQ(o.GetHostAddress(), "10.0.0.7");
}

// The name field holds 8 characters and the host field 15, each with a terminator: 9 and 16 bytes,
// as the memcmp widths in the field-by-field test show. The host override is cut to the same 15
// characters, and setting any name marks it as set.
TEST(GameOptions, TextsAreCutToTheirFields) {
    CGameOptions o = Defaults();
    o.SetPlayerName("ABCDEFGHIJK");
    EXPECT_STREQ(o.GetPlayerName(), "ABCDEFGH");
    EXPECT_TRUE(o.IsNameSet());
    o.SetHostAddress("255.255.255.255.255");
    EXPECT_STREQ(o.GetHostAddress(), "255.255.255.255");
    o.SetHostOverride("1234567890123456789");
    EXPECT_STREQ(o.GetHostAddress(), "123456789012345");
}

// Index 15 and -1 fall outside the unlock tables and are ignored by both setters and getters. A
// valid entry is stored as one byte at its table offset plus the index.
TEST(GameOptions, UnlockTables) {
    CGameOptions o = Defaults();
    o.Unlock(12);
    o.UnlockB(3);
    o.Unlock(15);    // ignored
    o.UnlockB(-1);   // ignored
    EXPECT_TRUE(o.IsUnlocked(12));
    EXPECT_TRUE(o.IsUnlockedB(3));
    EXPECT_FALSE(o.IsUnlockedB(4));
    EXPECT_FALSE(o.IsUnlocked(15));
    EXPECT_FALSE(o.IsUnlocked(-1));
    const Bytes bytes = Serialized(o);
    EXPECT_EQ(bytes[options_offset::kUnlockA + 12], 1);
    EXPECT_EQ(bytes[options_offset::kUnlockB + 3], 1);
}

// Indices 0 to 19 are words at kSoundValues + 4 × i, so index 19 lands at offset +76. Index 20 is
// the BGM volume word and 21 is kBgmVolume2; index 22 is ignored on set and reads as 0.
TEST(GameOptions, SoundValues20And21AreTheTwoLevels) {
    CGameOptions o = Defaults();
    o.SetSoundValue(0, 21);
    o.SetSoundValue(19, 5);
    o.SetSoundValue(20, 2);
    o.SetSoundValue(21, 6);
    o.SetSoundValue(22, 9);  // ignored
    EXPECT_EQ(o.GetSoundValue(0), 21);
    EXPECT_EQ(o.GetSoundValue(19), 5);
    EXPECT_EQ(o.GetBgmVolume(), 2);
    EXPECT_EQ(o.GetSoundValue(21), 6);
    EXPECT_EQ(o.GetSoundValue(22), 0);
    const Bytes bytes = Serialized(o);
    EXPECT_EQ(WordAt(bytes, options_offset::kSoundValues + 19 * 4), 5);
    EXPECT_EQ(WordAt(bytes, options_offset::kBgmVolume), 2);
    EXPECT_EQ(WordAt(bytes, options_offset::kBgmVolume2), 6);
}

TEST(GameOptions, ToggleCourseMap) {
    CGameOptions o = Defaults();
    o.ToggleCourseMap();
    EXPECT_FALSE(o.IsCourseMapShown());
    o.ToggleCourseMap();
    EXPECT_TRUE(o.IsCourseMapShown());
}

// Worked offsets: sound index 4 lands at kSoundValues + 16. Preset 1 writes detail word 1 and
// switches 1,1,1,1,0,0,0,0. Unlock 10 stays on from the defaults and 11 stays off. The name and
// host are zero-padded to their full 9 and 16 bytes, and reloading the block must reproduce it
// exactly.
TEST(GameOptions, SerialisesEveryFieldAtItsOffset) {
    CGameOptions o = Defaults();
    o.SetResolution(3);
    o.SetQualityPreset(1);
    o.SetFpsLimit(2);
    o.SetFpsDisplay(1);
    o.SetPlayerOnlyFlag(0);
    o.SetBrightness(7);
    o.SetShaderFlag(1);
    o.SetSoundValue(4, 13);
    o.SetBgmVolume(6);
    o.SetInputMode(1);
    o.SetDifficulty(2);
    o.SetRounds(5);
    o.SetPlayerName("RACER");
    o.SetHostAddress("10.1.2.3");
    o.SetEffectLevel(5);
    o.CycleValue(1);
    o.SetViewMode(3);
    o.ToggleCourseMap();

    const Bytes bytes = Serialized(o);
    namespace off = options_offset;
    EXPECT_EQ(WordAt(bytes, off::kResolution), 3);
    EXPECT_EQ(WordAt(bytes, off::kDetailWord), 1);
    EXPECT_EQ(WordAt(bytes, off::kFpsLimit), 2);
    EXPECT_EQ(WordAt(bytes, off::kFpsDisplay), 1);
    EXPECT_EQ(WordAt(bytes, off::kQualityPreset), 1);
    EXPECT_EQ(WordAt(bytes, off::kPlayerOnly), 0);
    EXPECT_EQ(WordAt(bytes, off::kBrightness), 7);
    EXPECT_EQ(WordAt(bytes, off::kShaderFlag), 1);
    EXPECT_EQ(bytes[off::kUnlockA + 10], 1);
    EXPECT_EQ(bytes[off::kUnlockA + 11], 0);
    EXPECT_EQ(WordAt(bytes, off::kSoundValues + 16), 13);
    EXPECT_EQ(WordAt(bytes, off::kBgmVolume), 6);
    // Only index 20 was set, so the second level keeps its default of 8.
    EXPECT_EQ(WordAt(bytes, off::kBgmVolume2), 8);
    EXPECT_EQ(WordAt(bytes, off::kInputMode), 1);
    EXPECT_EQ(WordAt(bytes, off::kDifficulty), 2);
    EXPECT_EQ(WordAt(bytes, off::kRounds), 5);
    EXPECT_EQ(bytes[off::kNameSet], 1);
    EXPECT_EQ(std::memcmp(&bytes[off::kPlayerName], "RACER\0\0\0\0", 9), 0);
    EXPECT_EQ(std::memcmp(&bytes[off::kHostAddress], "10.1.2.3\0\0\0\0\0\0\0\0", 16), 0);
    EXPECT_EQ(WordAt(bytes, off::kPort), GetNetworkConfig().RacePort);
    EXPECT_EQ(WordAt(bytes, off::kEffectLevel), 5);
    EXPECT_EQ(WordAt(bytes, off::kCycleValue), 1);
    const uint8_t preset1Switches[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&bytes[off::kFeatureSwitches], preset1Switches, 8), 0);
    EXPECT_EQ(WordAt(bytes, off::kViewMode), 3);
    EXPECT_EQ(bytes[off::kCourseMapFlag], 0);

    CGameOptions back;
    back.Deserialize(bytes);
    EXPECT_EQ(Serialized(back), bytes);
}

// Deserialize followed by Serialize must give every byte back, padding and out-of-range values
// included. This shows that loading applies no rules; any clamping waits for ClampLoaded. The
// pattern gives neighbouring bytes different values, so a shifted field would show.
TEST(GameOptions, EveryByteRoundTrips) {
    Bytes bytes{};
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
    CGameOptions o;
    o.Deserialize(bytes);
    EXPECT_EQ(Serialized(o), bytes);
}

// Every ranged field gets its fallback: resolution 0, preset 2, brightness 5, effect level 3, both
// levels 8, view mode 4. Note that all unlock entries end up locked and all switches off, which
// differs from SetDefaults. Both texts are cut by a forced terminator, the padding is kept and the
// kUnlockC byte is zeroed.
TEST(GameOptions, ClampLoadedPutsGarbageBackInRange) {
    Bytes bytes;
    bytes.fill(0xA5);  // every int32 is 0xA5A5A5A5 (negative), every byte 0xA5
    PutWord(bytes, options_offset::kShaderFlag, 77);
    CGameOptions o;
    o.Deserialize(bytes);
    o.ClampLoaded();

    EXPECT_EQ(o.GetResolution(), 0);
    EXPECT_EQ(o.GetDetailWord(), 0);
    EXPECT_EQ(o.GetFpsLimit(), 0);
    EXPECT_EQ(o.GetFpsDisplay(), 0);
    EXPECT_EQ(o.GetQualityPreset(), 2);
    EXPECT_EQ(o.GetPlayerOnlyFlag(), 0);
    EXPECT_EQ(o.GetBrightness(), 5);
    EXPECT_EQ(o.GetShaderFlag(), 77) << "the renderer's flag is kept";
    for (int i = 0; i < CGameOptions::kUnlockCount; ++i) {
        EXPECT_FALSE(o.IsUnlocked(i));
        EXPECT_FALSE(o.IsUnlockedB(i));
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(o.GetSoundValue(i), 0);
    EXPECT_EQ(o.GetBgmVolume(), 8);
    EXPECT_EQ(o.GetSoundValue(21), 8);
    EXPECT_EQ(o.GetInputMode(), 0);
    EXPECT_EQ(o.GetDifficulty(), 0);
    EXPECT_EQ(o.GetRounds(), 0);
    EXPECT_FALSE(o.IsNameSet());
    EXPECT_EQ(std::strlen(o.GetPlayerName()), 8u);
    EXPECT_EQ(std::strlen(o.GetHostAddress()), 15u);
    EXPECT_EQ(o.GetPort(), GetNetworkConfig().RacePort);
    EXPECT_EQ(o.GetEffectLevel(), 3);
    EXPECT_EQ(o.GetCycleValue(), 0);
    for (int s = 0; s < CGameOptions::kSwitchCount; ++s) EXPECT_FALSE(o.IsFeatureOn(s));
    EXPECT_EQ(o.GetViewMode(), 4);
    EXPECT_TRUE(o.IsCourseMapShown());

    const Bytes out = Serialized(o);
    EXPECT_EQ(out[options_offset::kPadding77], 0xA5) << "padding is kept";
    EXPECT_EQ(out[options_offset::kUnlockC], 0);
}

// Each value set here is at the edge of or inside its range, so ClampLoaded must leave the
// serialized block byte for byte the same.
TEST(GameOptions, ClampLoadedKeepsValidValues) {
    CGameOptions o = Defaults();
    o.SetResolution(4);
    o.SetFpsLimit(5);
    o.SetQualityPreset(3);
    o.SetBrightness(9);
    o.SetEffectLevel(1);
    o.SetBgmVolume(10);
    o.SetSoundValue(7, 21);
    o.SetDifficulty(3);
    o.SetRounds(5);
    o.SetViewMode(5);
    o.SetInputMode(1);
    o.SetPortOverride(-1);
    const Bytes before = Serialized(o);
    o.ClampLoaded();
    EXPECT_EQ(Serialized(o), before);
}

// Out-of-range values of one field each and what ClampLoaded makes of them.
struct LoadedCase {
    size_t offset;
    int32_t loaded;
    int32_t expected;
};

// The pairs give the limits: an fps limit of 5 is kept and 6 becomes 0, so the range is 0 to 5.
// View mode 3 is kept while 2 and 6 become 4. Sound index 19 sits at kSoundValues + 76. A port of
// 0 or 70000 is replaced and 1234 is kept.
constexpr LoadedCase kLoadedCases[] = {
    {options_offset::kResolution, 5, 0},     {options_offset::kFpsLimit, 6, 0},
    {options_offset::kFpsLimit, 5, 5},       {options_offset::kQualityPreset, 9, 2},
    {options_offset::kBrightness, 0, 5},     {options_offset::kBrightness, 10, 5},
    {options_offset::kEffectLevel, 6, 3},    {options_offset::kEffectLevel, 0, 3},
    {options_offset::kPlayerOnly, 2, 0},     {options_offset::kCycleValue, 2, 0},
    {options_offset::kInputMode, 2, 0},      {options_offset::kBgmVolume, 11, 8},
    {options_offset::kBgmVolume2, -1, 8},    {options_offset::kDifficulty, 4, 0},
    {options_offset::kRounds, 6, 0},         {options_offset::kViewMode, 2, 4},
    {options_offset::kViewMode, 6, 4},       {options_offset::kViewMode, 3, 3},
    {options_offset::kSoundValues, 22, 0},   {options_offset::kSoundValues + 76, -1, 0},
    {options_offset::kPort, 0, -1},          {options_offset::kPort, 70000, -1},  // -1: RacePort
    {options_offset::kPort, 1234, 1234},
};

TEST(GameOptions, ClampLoadedFieldByField) {
    for (const LoadedCase& c : kLoadedCases) {
        Bytes bytes = Serialized(Defaults());
        PutWord(bytes, c.offset, c.loaded);
        CGameOptions o;
        o.Deserialize(bytes);
        o.ClampLoaded();
        // Turns the -1 marker into the configured race port.
        const int32_t expected = c.expected == -1 ? GetNetworkConfig().RacePort : c.expected;
        EXPECT_EQ(WordAt(Serialized(o), c.offset), expected) << "offset " << c.offset << " loaded " << c.loaded;
    }
}

// Filling all 9 name bytes and all 16 host bytes leaves no terminator. ClampLoaded writes one into
// the last byte, which leaves 8 and 15 characters.
TEST(GameOptions, ClampLoadedForcesTheTextTerminators) {
    Bytes bytes = Serialized(Defaults());
    std::memset(&bytes[options_offset::kPlayerName], 'N', 9);
    std::memset(&bytes[options_offset::kHostAddress], '9', 16);
    CGameOptions o;
    o.Deserialize(bytes);
    o.ClampLoaded();
    EXPECT_STREQ(o.GetPlayerName(), "NNNNNNNN");
    EXPECT_STREQ(o.GetHostAddress(), "999999999999999");
}

// The extra-models flag lives only in the object; serializing it leaves the block unchanged.
TEST(GameOptions, ExtraModelsFlagIsNotSaved) {
    CGameOptions o = Defaults();
    const Bytes before = Serialized(o);
    o.SetExtraModelsLoaded(true);
    EXPECT_TRUE(o.ExtraModelsLoaded());
    EXPECT_EQ(Serialized(o), before);
}

}  // namespace
