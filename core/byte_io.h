#pragma once
// Explicit little-endian reading and writing for every file and wire format. A ByteReader checks
// each read against what it was given: a read past the end fails, yields zero and leaves the
// reader failed, so a parser checks ok() once at the end instead of after every field.

#include <cstddef>
#include <cstdint>
#include <bit>
#include <cstring>
#include <span>

inline uint32_t LoadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t remaining() const { return bytes_.size() - pos_; }

    uint8_t U8() { return Has(1) ? bytes_[pos_++] : 0; }
    uint16_t U16() {
        if (!Has(2)) return 0;
        const uint16_t v = uint16_t(bytes_[pos_] | bytes_[pos_ + 1] << 8);
        pos_ += 2;
        return v;
    }
    uint32_t U32() {
        if (!Has(4)) return 0;
        const uint32_t v = LoadLe32(bytes_.data() + pos_);
        pos_ += 4;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    void Bytes(std::span<uint8_t> out) {
        if (!Has(out.size())) {
            std::memset(out.data(), 0, out.size());
            return;
        }
        std::memcpy(out.data(), bytes_.data() + pos_, out.size());
        pos_ += out.size();
    }
    void Skip(size_t n) {
        if (Has(n)) pos_ += n;
    }
    // The next n bytes at once, for a run of records checked once; empty (and failed) when fewer
    // remain.
    std::span<const uint8_t> Take(size_t n) {
        if (!Has(n)) return {};
        const std::span<const uint8_t> taken = bytes_.subspan(pos_, n);
        pos_ += n;
        return taken;
    }

private:
    bool Has(size_t n) {
        if (ok_ && n <= remaining()) return true;
        ok_ = false;
        return false;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    explicit ByteWriter(std::span<uint8_t> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }

    void U8(uint8_t v) {
        if (Has(1)) bytes_[pos_++] = v;
    }
    void U32(uint32_t v) {
        if (!Has(4)) return;
        StoreLe32(bytes_.data() + pos_, v);
        pos_ += 4;
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    void Bytes(std::span<const uint8_t> in) {
        if (!Has(in.size())) return;
        std::memcpy(bytes_.data() + pos_, in.data(), in.size());
        pos_ += in.size();
    }

private:
    bool Has(size_t n) {
        if (ok_ && n <= bytes_.size() - pos_) return true;
        ok_ = false;
        return false;
    }

    std::span<uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};
