// The 40 music tracks (segments 128..167): two-bar loops of bass, chords, a lead line and drums,
// each with its own tempo, key and mood. A loop's tail wraps onto its head, so it repeats
// without a seam.

#include "content/sounds.h"
#include "content/sounds_synth.h"

namespace content {

namespace {

using namespace synth;

enum class Mood { Race, Menu, Calm, Grand, Sad, Fanfare };

struct TrackRow {
    int segment;
    Mood mood;
    int bpm;
    bool minor;
};

// segment, mood, tempo, minor key: the tracks the screens and races ask for; the rest get
// defaults from their number.
constexpr TrackRow kTracks[] = {
    {129, Mood::Grand, 120, false},  // title and press-start
    {144, Mood::Menu, 110, true},    // replay list
    {145, Mood::Calm, 96, false},    // records, results, name entry
    {149, Mood::Calm, 80, false},    // championship ending
    {150, Mood::Sad, 70, true},      // game over, lost connection
    {155, Mood::Menu, 130, false},   // attract
    {157, Mood::Menu, 118, false},   // trial and replay menus
    {161, Mood::Race, 140, true},    // machine select
    {162, Mood::Menu, 124, false},   // main menu, network menus
    {165, Mood::Menu, 105, true},    // lobby and entry room
    {166, Mood::Fanfare, 150, false},// goal
    {167, Mood::Calm, 100, false},   // showroom
};

TrackRow RowFor(int segment) {
    for (const TrackRow& row : kTracks)
        if (row.segment == segment) return row;
    if (segment >= 130 && segment <= 141) {  // the courses' own tracks
        const int course = segment - 130;
        return {segment, Mood::Race, 148 + 3 * course, course % 2 == 1};
    }
    return {segment, Mood::Menu, 100 + 4 * (segment % 8), segment % 3 == 0};
}

void AddWrapped(Buffer& loop, const Buffer& sound, size_t at, float gain) {
    for (size_t i = 0; i < sound.size(); ++i) loop[(at + i) % loop.size()] += sound[i] * gain;
}

Buffer Kick() { return Tone(Wave::Sine, 120, 45, 0.18, 0.001, 0.06); }
Buffer Snare(uint32_t seed) {
    Buffer b = NoiseBurst(seed, 0.15, 0.8, 0.05);
    MixInto(b, Tone(Wave::Triangle, 200, 160, 0.1, 0.001, 0.03), 0.5f);
    return b;
}

Buffer Compose(int segment) {
    const TrackRow row = RowFor(segment);
    Noise rng(uint32_t(segment) * 977u + 5u);
    const auto pick = [&](int n) { return int((rng.Next() + 1.0f) * 0.5f * float(n)) % n; };

    const double beat = 60.0 / row.bpm;
    const size_t beatSamples = Samples(beat);
    const size_t length = beatSamples * 8;  // two bars of four
    Buffer loop(length);

    const int root = -21 + pick(7);  // around C3
    const int majorScale[] = {0, 2, 4, 5, 7, 9, 11};
    const int minorScale[] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = row.minor ? minorScale : majorScale;
    // Four chords of two beats: degrees of the scale.
    const int progressions[][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {0, 6, 5, 4}, {5, 3, 0, 4}, {0, 4, 5, 3}};
    const int* progression = progressions[pick(5)];
    const auto degree = [&](int d) { return scale[d % 7] + 12 * (d / 7); };

    const bool drums = row.mood == Mood::Race || row.mood == Mood::Menu || row.mood == Mood::Fanfare;
    const Wave leadWave = row.mood == Mood::Race ? Wave::Square : row.mood == Mood::Sad ? Wave::Sine : Wave::Triangle;

    for (int c = 0; c < 4; ++c) {
        const int chordRoot = root + degree(progression[c]);
        const size_t at = size_t(c) * 2 * beatSamples;
        // Chord pad: the triad of the degree, held two beats.
        for (int k = 0; k < 3; ++k) {
            const double f = Note(chordRoot + 12 + degree(progression[c] + 2 * k) - degree(progression[c]));
            AddWrapped(loop, Tone(Wave::Sine, f, f, 2 * beat, 0.03, 1.5 * beat), at, row.mood == Mood::Calm ? 0.22f : 0.15f);
        }
        // Bass: on the beats, or on eighths when racing.
        const int hits = row.mood == Mood::Race ? 4 : 2;
        for (int h = 0; h < hits; ++h) {
            const double f = Note(chordRoot - 12 + (h % 2 && row.mood == Mood::Race ? 12 : 0));
            AddWrapped(loop, Tone(Wave::Saw, f, f, 2 * beat / hits, 0.005, beat / 2), at + size_t(h) * 2 * beatSamples / size_t(hits), 0.3f);
        }
    }
    // Lead: eighth notes walking the scale, resting now and then.
    int step = 7 + pick(5);
    for (int e = 0; e < 16; ++e) {
        if (row.mood == Mood::Fanfare) step = 7 + (e / 2) % 4 * 2;
        else if (pick(4) == 0) continue;
        else step = std::clamp(step + pick(5) - 2, 4, 14);
        const double f = Note(root + 12 + degree(step));
        AddWrapped(loop, Tone(leadWave, f, f, beat * 0.5, 0.005, beat * 0.4), size_t(e) * beatSamples / 2, 0.22f);
    }
    if (drums) {
        for (int b = 0; b < 8; ++b) {
            const size_t at = size_t(b) * beatSamples;
            if (b % 2 == 0 || row.mood == Mood::Race) AddWrapped(loop, Kick(), at, 0.6f);
            if (b % 2 == 1) AddWrapped(loop, Snare(uint32_t(segment * 16 + b)), at, 0.35f);
            AddWrapped(loop, NoiseBurst(uint32_t(segment * 32 + b), 0.04, 0.95, 0.01), at + beatSamples / 2, 0.15f);
        }
    }
    Normalise(loop, 0.7f);
    return loop;
}

}  // namespace

std::vector<MusicTrack> BuildMusicTracks() {
    std::vector<MusicTrack> tracks;
    for (int segment = 128; segment < 168; ++segment)
        tracks.push_back({Compose(segment), RowFor(segment).mood != Mood::Fanfare});
    return tracks;
}

}  // namespace content
