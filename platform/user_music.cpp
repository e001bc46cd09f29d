/*
 * Finds the music files of a numbered slot in a directory and decodes sound files into interleaved
 * 16-bit little-endian PCM through libsndfile, from a path or from bytes held in memory. Every
 * open goes through Checked, which closes and rejects a file with no channels or with a sample
 * rate outside 1 to 192,000 Hz. Decode then reads float frames in pieces of 4096, keeps the first
 * two channels, clips each sample to 16 bits, and stops at the time cap or the memory budget. The
 * CanDecode pair open files the same way but read only a single piece. In-memory files are served
 * by MemoryFile's callbacks, whose read position is their only state.
 */
#include "platform/user_music.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <span>

namespace platform {

namespace {

// Builds the prefix "bgm", the slot in two digits and a dot, and compares the name's first
// characters to it without regard to case. The name must be longer than the prefix, so for slot 7
// "BGM07.ogg" matches while "BGM07." and "bgm7.ogg" do not.
bool NameMatchesSlot(const std::string& name, int slot) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "bgm%02d.", slot);
    const size_t n = std::char_traits<char>::length(prefix);
    if (name.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

// Deleter for SoundFilePtr, so that sf_close runs on every return path once a file is held.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Frames asked for in each sf_readf_float call by Decode and CanDecode; their float buffers hold
// this many frames of every channel in the file.
constexpr sf_count_t kPieceFrames = 4096;

using SoundFilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

// The opened file, or null when it could not be opened or its format is out of bounds.
SoundFilePtr Checked(SNDFILE* opened, const SF_INFO& info) {
    constexpr int kMaxRate = 192'000;
    // Ownership is taken before the checks, so a file that opened but is then rejected is still
    // closed when the pointer is dropped.
    SoundFilePtr file(opened);
    // At least one channel keeps Decode's frame size non-zero, and Decode divides the memory
    // budget by it; the rate bound limits Decode's rate-times-seconds frame cap.
    if (!file || info.channels < 1 || info.samplerate < 1 || info.samplerate > kMaxRate) return nullptr;
    return file;
}

SoundFilePtr OpenSound(const std::string& path, SF_INFO& info) {
    return Checked(sf_open(path.c_str(), SFM_READ, &info), info);
}

// A file held in memory, read through libsndfile's virtual I/O.
struct MemoryFile {
    // The bytes are not owned: they must stay alive while a file opened over them is in use.
    std::span<const uint8_t> bytes;
    // Seek may leave this past the end; Read then returns 0.
    sf_count_t position = 0;

    static MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t Length(void* user) { return sf_count_t(Of(user).bytes.size()); }
    // Adds offset to the start, the current position or the length, as whence selects: with 100
    // bytes, SEEK_END and -10 give 90. A result below zero, or one that would overflow, returns -1
    // and leaves the position unchanged; positions past the end are accepted.
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        MemoryFile& m = Of(user);
        const sf_count_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? Length(user) : 0;
        if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
        m.position = base + offset;
        return m.position;
    }
    // Copies at most the bytes left after the position and advances it: with 100 bytes, position
    // 95 and a count of 10, it copies 5 and returns 5. A count of zero or less, or a position at
    // or past the end, gives 0.
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        MemoryFile& m = Of(user);
        const sf_count_t size = Length(user);
        if (count <= 0 || m.position >= size) return 0;
        const sf_count_t n = std::min(count, size - m.position);
        std::memcpy(out, m.bytes.data() + m.position, size_t(n));
        m.position += n;
        return n;
    }
    // Files are opened for reading only, so a write reports no bytes written.
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Of(user).position; }
};

SoundFilePtr OpenSound(MemoryFile& memory, SF_INFO& info) {
    // One static table serves every memory file, because each callback gets its MemoryFile through
    // the user pointer passed to sf_open_virtual.
    static SF_VIRTUAL_IO io = {&MemoryFile::Length, &MemoryFile::Seek, &MemoryFile::Read, &MemoryFile::Write,
                               &MemoryFile::Tell};
    return Checked(sf_open_virtual(&io, SFM_READ, &info, &memory), info);
}

// libsndfile reads an integer sample s of n bits as s / 2^(n-1), so 16-bit files come back exactly.
int16_t SampleFromFloat(float x) {
    if (std::isnan(x)) return 0;
    // Scales by 32768 and clips before rounding to nearest: 0.5 gives 16384, 1.0 gives 32767, -1.0
    // gives -32768, and NaN was already turned into 0.
    const float scaled = x * 32768.0f;
    if (scaled <= -32768.0f) return -32768;
    if (scaled >= 32767.0f) return 32767;
    return int16_t(std::lrint(scaled));
}

}  // namespace

std::vector<std::string> FindUserMusicFiles(const std::string& dir, int slot) {
    std::vector<std::string> found;
    // Slots outside 1 to 99 find nothing, without reading the directory.
    if (slot < 1 || slot > 99) return found;
    std::error_code ec;
    // An error from opening or advancing the iterator ends the loop, keeping the names found so
    // far.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // An entry whose status cannot be read counts as not a regular file and is skipped.
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (NameMatchesSlot(name, slot)) found.push_back(it->path().string());
    }
    // Sorted byte by byte on the full path, so the result does not depend on the order the
    // directory lists its entries.
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

std::optional<DecodedAudio> Decode(SNDFILE* file, const SF_INFO& info) {
    // Decoded in pieces, keeping at most two channels, up to the time cap and a memory budget per
    // file: the header's counts are only a hint, bounded by the budget.
    constexpr size_t kMaxBytes = size_t(64) << 20;
    DecodedAudio audio;
    audio.rate = uint32_t(info.samplerate);
    audio.channels = uint16_t(std::min(info.channels, 2));
    // The stride in the float buffer is the file's full channel count, because libsndfile
    // interleaves every channel, including those that are dropped.
    const size_t channels = size_t(info.channels);
    const size_t frameBytes = sizeof(int16_t) * audio.channels;
    // Worked example: 44.1 kHz stereo allows 26,460,000 frames by time but only 16,777,216 by the
    // 64 MiB budget at 4 bytes a frame, so it stops near 380 seconds. For mono the budget is
    // 33,554,432 frames, so the time cap stops it first.
    const size_t maxFrames = std::min(size_t(info.samplerate) * kMaxUserMusicSeconds, kMaxBytes / frameBytes);
    try {
        // The header's frame count only sizes the first reservation and never goes past maxFrames;
        // a count of zero or an unknown count reserves nothing.
        if (info.frames > 0) audio.bytes.reserve(std::min(size_t(info.frames), maxFrames) * frameBytes);
        std::vector<float> piece(size_t(kPieceFrames) * channels);
        size_t frames = 0;
        while (frames < maxFrames) {
            // The last read asks only for the frames left under maxFrames, so the cap is met
            // exactly.
            const sf_count_t want = sf_count_t(std::min<size_t>(size_t(kPieceFrames), maxFrames - frames));
            const sf_count_t got = sf_readf_float(file, piece.data(), want);
            // End of data and read errors both stop decoding, and what was already read is kept.
            if (got < 1) break;
            for (sf_count_t f = 0; f < got; ++f) {
                for (size_t c = 0; c < audio.channels; ++c) {
                    const auto sample = uint16_t(SampleFromFloat(piece[size_t(f) * channels + c]));
                    // The low byte goes first, so the bytes are little-endian on any host.
                    audio.bytes.push_back(uint8_t(sample));
                    audio.bytes.push_back(uint8_t(sample >> 8));
                }
            }
            frames += size_t(got);
        }
        // A header that promised far more than the file held leaves no big unused reserve behind.
        if (audio.bytes.capacity() / 2 > audio.bytes.size()) audio.bytes.shrink_to_fit();
        audio.frames = uint32_t(frames);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (audio.frames == 0) return std::nullopt;
    return audio;
}

// Reads a single piece and returns true when at least one frame decodes; the rest of the file is
// not checked.
bool CanDecode(SNDFILE* file, const SF_INFO& info) {
    std::vector<float> piece(size_t(kPieceFrames) * size_t(info.channels));
    return sf_readf_float(file, piece.data(), kPieceFrames) > 0;
}

}  // namespace

std::optional<DecodedAudio> DecodeAudioFile(const std::string& path) {
    SF_INFO info{};
    const SoundFilePtr file = OpenSound(path, info);
    if (!file) return std::nullopt;
    return Decode(file.get(), info);
}

bool CanDecodeAudioFile(const std::string& path) {
    SF_INFO info{};
    const SoundFilePtr file = OpenSound(path, info);
    return file && CanDecode(file.get(), info);
}

std::optional<DecodedAudio> DecodeAudioBytes(std::span<const uint8_t> bytes) {
    // memory is declared before file, so file is destroyed, and sf_close runs, before the
    // MemoryFile its callbacks use goes away.
    MemoryFile memory{bytes};
    SF_INFO info{};
    const SoundFilePtr file = OpenSound(memory, info);
    if (!file) return std::nullopt;
    return Decode(file.get(), info);
}

bool CanDecodeAudioBytes(std::span<const uint8_t> bytes) {
    MemoryFile memory{bytes};
    SF_INFO info{};
    const SoundFilePtr file = OpenSound(memory, info);
    return file && CanDecode(file.get(), info);
}

}  // namespace platform
