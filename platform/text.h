#pragma once
// Code page 932 text: conversion to and from UTF-8, the lead-byte test, and the C library's
// leading-integer rule made safe. The game keeps its own texts in UTF-8 and converts only where
// bytes must be code page 932 (files on disk, text exchanged with other programs).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whole-text conversions. nullopt when the input is not valid in its encoding or holds a
// character the other side cannot represent; never a partial result.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// True for a byte that starts a double-byte code page 932 character.
constexpr bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The leading decimal integer of text, read as C's "%d" and atoi read it: white space, an
// optional sign, digits. nullopt when no digit follows. A number beyond the int32 range
// saturates at INT32_MAX or INT32_MIN (atoi's overflow is undefined behaviour in C).
std::optional<int32_t> ParseLeadingInt32(std::string_view text);

}  // namespace platform
