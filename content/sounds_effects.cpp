// The 128 effect cues. The cues the game raises are made to sound like what they mark; the rest
// are short distinct blips.

#include <string>

#include "content/sounds.h"
#include "content/sounds_synth.h"

namespace content {

namespace {

using namespace synth;

// The recipe Make follows for a cue. Several cues share a kind and differ only through the
// variation value and the noise seed that Make derives from the cue number.
enum class Kind {
    Blip,        // unused cues: a short tone whose pitch follows the cue number
    CursorMove,  // menu cursor
    WheelTick,   // name-entry wheel
    Confirm,     // a choice made
    Decide,      // a bigger choice (machine, course, ready)
    Back,        // leaving a menu
    Cancel,      // stepping back inside a screen
    TypeKey,     // a character added
    Erase,       // a character removed
    Done,        // name entered
    Assigned,    // a controller button assigned
    Toggle,      // an option changed
    Pause,
    Fanfare,     // something unlocked
    CountBeep,   // start countdown 3, 2, 1
    StartSign,   // the start
    LapValid,
    LapInvalid,
    Shift,       // gear change
    ShiftHeavy,
    Transform,   // machine mode change
    BoostShort,
    BoostLong,   // sustained boost jet, stopped by the car when the boost ends
    BoostEnd,
    WallHit,
    Bump,
    Skid,
    Sparks,
};

// One kCues row. Its cue number indexes the 128 sounds directly, so it must stay below 128, and
// its id replaces the default "SE<n>" name.
struct CueRow {
    int cue;
    Kind kind;
    const char* id;
};

// cue, kind, name
constexpr CueRow kCues[] = {
    {3, Kind::Pause, "PAUSE"},          {7, Kind::Toggle, "OPTION_TOGGLE"},   {8, Kind::Toggle, "VARIANT"},
    {13, Kind::CursorMove, "CURSOR_LR"}, {19, Kind::Fanfare, "UNLOCK"},       {20, Kind::Confirm, "CONFIRM"},
    {22, Kind::Decide, "DECIDE"},        {23, Kind::Assigned, "BUTTON_SET"},  {25, Kind::Decide, "MACHINE_DECIDE"},
    {36, Kind::CursorMove, "CURSOR_UD"}, {39, Kind::BoostShort, "BOOST_READY"}, {42, Kind::Shift, "SHIFT"},
    {45, Kind::ShiftHeavy, "SHIFT_HEAVY"}, {47, Kind::BoostShort, "BOOST_B"}, {48, Kind::Transform, "MODE_A"},
    {50, Kind::BoostShort, "STAGE_TWO"}, {51, Kind::Transform, "MODE_B"},    {54, Kind::Transform, "MODE_C"},
    {55, Kind::BoostShort, "BOOST_SHIFT_A"}, {56, Kind::BoostShort, "BOOST_SHIFT_B"},
    {57, Kind::BoostShort, "BOOST_SHIFT_C"}, {58, Kind::BoostLong, "BOOST_JET_A"},
    {60, Kind::BoostLong, "BOOST_JET_B"}, {62, Kind::BoostShort, "BOOST_STEP_A"},
    {63, Kind::BoostShort, "BOOST_STEP_B"}, {65, Kind::BoostShort, "BOOST_STEP_C"},
    {66, Kind::BoostShort, "BOOST_STEP_D"}, {67, Kind::BoostShort, "BOOST_KICK"},
    {68, Kind::BoostLong, "BOOST_JET_C"}, {69, Kind::BoostLong, "BOOST_JET_D"},
    {70, Kind::BoostLong, "BOOST_JET_E"}, {74, Kind::WallHit, "WALL_A"},     {75, Kind::WallHit, "WALL_B"},
    {76, Kind::Bump, "BUMP_A"},          {77, Kind::Bump, "BUMP_B"},          {78, Kind::WallHit, "WALL_C"},
    {79, Kind::WallHit, "WALL_D"},       {80, Kind::WallHit, "WALL_E"},       {81, Kind::Bump, "BUMP_C"},
    {82, Kind::LapValid, "LAP"},         {84, Kind::LapInvalid, "LAP_INVALID"}, {85, Kind::StartSign, "START"},
    {86, Kind::CountBeep, "COUNTDOWN"},  {87, Kind::Skid, "SKID"},            {93, Kind::Back, "BACK"},
    {99, Kind::Done, "NAME_DONE"},       {100, Kind::TypeKey, "NAME_CHAR"},   {113, Kind::WheelTick, "WHEEL"},
    {116, Kind::Cancel, "CANCEL"},       {119, Kind::Erase, "NAME_ERASE"},    {120, Kind::Sparks, "SPARK_A"},
    {121, Kind::Sparks, "SPARK_B"},      {123, Kind::Sparks, "SPARK_C"},      {124, Kind::Sparks, "SPARK_D"},
    {125, Kind::Sparks, "SPARK_E"},      {127, Kind::BoostEnd, "BOOST_END"},
};

// Each note is a tone of `length` seconds mixed at half gain, and each one starts `step` seconds
// after the one before. When step is shorter than length the notes overlap: Confirm's two notes
// are 0.06 s apart but each lasts 0.14 s.
Buffer Arpeggio(std::initializer_list<double> notes, double step, double length, Wave wave) {
    Buffer out;
    size_t at = 0;
    for (double n : notes) {
        MixInto(out, Tone(wave, Note(n), Note(n), length, 0.004, length / 3), 0.5f, at);
        at += Samples(step);
    }
    return out;
}

Buffer Make(Kind kind, int cue) {
    // This value takes seven levels, 0 to 6/7. CURSOR_LR (cue 13) gets 6/7 and sweeps from about
    // 1371 to 1671 Hz, while CURSOR_UD (cue 36) gets 1/7 and sweeps from about 1229 to 1529 Hz, so
    // the two cursor sounds differ.
    const double v = (cue % 7) / 7.0;  // a little variation between cues of one kind
    // Each cue gets its own seed, so noisy kinds shared by several cues still differ: cue 0 gets
    // 17 and cue 1 gets 7936.
    const uint32_t seed = uint32_t(cue) * 7919u + 17u;
    switch (kind) {
    // The pitch depends on cue % 24, so blips repeat every 24 cues; cues 5 and 29 sound the same.
    case Kind::Blip: return Tone(Wave::Triangle, Note(cue % 24), Note(cue % 24), 0.08, 0.002, 0.03);
    case Kind::CursorMove: return Tone(Wave::Square, 1200 + 200 * v, 1500 + 200 * v, 0.05, 0.001, 0.02);
    case Kind::WheelTick: {
        Buffer b = Tone(Wave::Sine, 2400, 2000, 0.03, 0.0005, 0.008);
        MixInto(b, NoiseBurst(seed, 0.02, 0.8, 0.004), 0.4f);
        return b;
    }
    case Kind::Confirm: return Arpeggio({3, 10}, 0.06, 0.14, Wave::Square);
    case Kind::Decide: {
        Buffer b = Arpeggio({3, 7, 10, 15}, 0.04, 0.35, Wave::Saw);
        MixInto(b, Tone(Wave::Sine, Note(-9), Note(-9), 0.4, 0.002, 0.15), 0.5f);
        return b;
    }
    case Kind::Back: return Arpeggio({10, 3}, 0.06, 0.14, Wave::Square);
    case Kind::Cancel: return Tone(Wave::Square, 900, 500, 0.09, 0.002, 0.05);
    case Kind::TypeKey: return Tone(Wave::Triangle, 1000, 1400, 0.05, 0.001, 0.03);
    case Kind::Erase: return Tone(Wave::Triangle, 900, 450, 0.07, 0.001, 0.04);
    case Kind::Done: return Arpeggio({0, 4, 7, 12}, 0.07, 0.3, Wave::Triangle);
    case Kind::Assigned: {
        Buffer b = NoiseBurst(seed, 0.02, 0.9, 0.004);
        // The tone starts 15 ms in, after the noise click.
        MixInto(b, Tone(Wave::Sine, 1760, 1760, 0.2, 0.002, 0.07), 0.7f, Samples(0.015));
        return b;
    }
    case Kind::Toggle: return Tone(Wave::Square, 700 + 300 * v, 1100 + 300 * v, 0.06, 0.001, 0.03);
    // A step of zero starts all three notes together, so the pause sound is a chord rather than an
    // arpeggio.
    case Kind::Pause: return Arpeggio({-5, -1, 2}, 0.0, 0.4, Wave::Triangle);
    case Kind::Fanfare: return Arpeggio({0, 4, 7, 12, 16, 19, 24}, 0.09, 0.5, Wave::Saw);
    case Kind::CountBeep: return Tone(Wave::Square, 880, 880, 0.18, 0.002);
    case Kind::StartSign: return Tone(Wave::Square, 1760, 1760, 0.7, 0.002, 0.5);
    case Kind::LapValid: return Arpeggio({7, 12, 19}, 0.08, 0.35, Wave::Triangle);
    case Kind::LapInvalid: return Tone(Wave::Saw, 160, 120, 0.4, 0.005, 0.25);
    case Kind::Shift:
    case Kind::ShiftHeavy: {
        // Both shift kinds share one recipe; the heavy one is lower in pitch and has a longer,
        // slower-fading noise tail.
        const bool heavy = kind == Kind::ShiftHeavy;
        Buffer b = Tone(Wave::Sine, heavy ? 90 : 140, heavy ? 60 : 90, 0.12, 0.001, 0.04);
        MixInto(b, NoiseBurst(seed, heavy ? 0.25 : 0.15, 0.6, heavy ? 0.08 : 0.04), 0.7f, Samples(0.02));
        return b;
    }
    case Kind::Transform: {
        Buffer b = Tone(Wave::Saw, 200 + 100 * v, 800 + 200 * v, 0.45, 0.02, 0.3);
        MixInto(b, Tone(Wave::Square, 400, 1600, 0.45, 0.02, 0.3), 0.3f);
        // The noise burst starts at 0.38 s, near the end of the 0.45 s sweeps, so it lands as the
        // mode change finishes.
        MixInto(b, NoiseBurst(seed, 0.1, 0.9, 0.03), 0.5f, Samples(0.38));
        return b;
    }
    case Kind::BoostShort: {
        Buffer b = NoiseBurst(seed, 0.5, 0.35 + 0.3 * v, 0.2);
        MixInto(b, Tone(Wave::Saw, 150 + 60 * v, 500 + 100 * v, 0.4, 0.01, 0.2), 0.4f);
        return b;
    }
    case Kind::BoostLong: {
        // At 1.6 s this is the longest cue body built here, longer than the Fanfare (6 × 0.09 +
        // 0.5 = 1.04 s).
        Buffer b = NoiseBurst(seed, 1.6, 0.25 + 0.2 * v, 0);
        MixInto(b, Tone(Wave::Saw, 120 + 40 * v, 220 + 40 * v, 1.6, 0.05), 0.25f);
        return b;
    }
    case Kind::BoostEnd: {
        Buffer b = NoiseBurst(seed, 0.6, 0.3, 0.25);
        MixInto(b, Tone(Wave::Saw, 400, 80, 0.6, 0.005, 0.3), 0.4f);
        return b;
    }
    case Kind::WallHit: {
        Buffer b = NoiseBurst(seed, 0.35, 0.5 + 0.3 * v, 0.08);
        MixInto(b, Tone(Wave::Sine, 70 + 20 * v, 40, 0.3, 0.001, 0.1), 0.9f);
        return b;
    }
    case Kind::Bump: {
        Buffer b = Tone(Wave::Sine, 110 + 30 * v, 60, 0.18, 0.001, 0.06);
        MixInto(b, NoiseBurst(seed, 0.12, 0.3, 0.03), 0.4f);
        return b;
    }
    case Kind::Skid: {
        Buffer b = NoiseBurst(seed, 0.5, 0.7, 0.25);
        MixInto(b, Tone(Wave::Triangle, 1300, 1100, 0.5, 0.02, 0.25), 0.35f);
        return b;
    }
    case Kind::Sparks: {
        Buffer b;
        // Six short bursts, each with its own seed, start 25 ms apart. Each also gets an offset of
        // 0.01 s times (pick.Next() + 1). Because pick is seeded by the cue, each cue's pattern is
        // the same on every build.
        Noise pick(seed);
        for (int i = 0; i < 6; ++i)
            MixInto(b, NoiseBurst(seed + uint32_t(i), 0.04, 0.95, 0.008), 0.8f,
                    Samples(0.025 * i + 0.01 * (pick.Next() + 1)));
        return b;
    }
    }
    // Reached only by a Kind value that no case handles, which then yields an empty buffer.
    return {};
}

}  // namespace

std::vector<EffectSound> BuildEffectSounds() {
    std::vector<EffectSound> sounds(128);
    // Every cue first gets a Blip and an "SE<n>" id, so cues that kCues does not list still have a
    // distinct sound.
    for (int cue = 0; cue < 128; ++cue) {
        sounds[size_t(cue)].id = "SE" + std::to_string(cue);
        sounds[size_t(cue)].samples = Make(Kind::Blip, cue);
    }
    // Table rows overwrite those defaults; if a cue appeared twice, its later row would win.
    for (const CueRow& row : kCues) {
        EffectSound& s = sounds[size_t(row.cue)];
        s.id = row.id;
        s.samples = Make(row.kind, row.cue);
    }
    // Normalise runs last, after all mixing, on every sound with the same 0.8 argument, the
    // default blips included.
    for (EffectSound& s : sounds) Normalise(s.samples, 0.8f);
    return sounds;
}

}  // namespace content
