#pragma once
// Small file and text helpers shared by the loaders and the settings readers.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Appends the whole of an open file to out (a string or a byte vector); true only when every byte
// the file's size promised was read, out holding what was read either way. The size is taken as
// room up front, so a large file is held once rather than beside a growing copy; beyond
// kWholeFileRoomLimit it only says how much to expect (a directory opened as a file reports a
// size no file has) and the bytes come in pieces, so only what is really read is ever held.
inline constexpr size_t kWholeFileRoomLimit = size_t(256) << 20;
template <class Bytes>
bool AppendWholeFile(Bytes& out, std::FILE* file) {
    if (!file || std::fseek(file, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    constexpr size_t kPiece = size_t(1) << 20;
    const size_t expected = size_t(size);
    const size_t oldLength = out.size();
    if (expected <= kWholeFileRoomLimit) out.reserve(oldLength + expected);
    size_t read = 0;
    while (read < expected) {
        const size_t want = std::min(kPiece, expected - read);
        out.resize(oldLength + read + want);
        const size_t got = std::fread(out.data() + oldLength + read, 1, want, file);
        read += got;
        if (got < want) break;
    }
    out.resize(oldLength + read);
    return read == expected;
}

bool ReadFileToString(std::string& out, std::FILE* file);

// The text with every control byte (0x00-0x1F and 0x7F) shown as "\xNN", for log lines that
// carry what a stranger sent: a line feed or a zero byte in a name cannot end or forge a line.
// Other bytes pass unchanged, so code page 932 text stays readable (no double-byte character
// holds a control byte).
std::string EscapeControlBytes(std::string_view text);

// Cuts text at its last "."; false (text unchanged) when it has none.
bool StripExtension(std::string& text);

// The number read ("%lf" style) at the first character that is a digit or "-"; 0 when there is
// none.
double ParseNumber(std::string_view text);

// Token area of twAnalyzeStr: 32 tokens of up to 127 characters, each zero-terminated.
constexpr int kMaxTokens = 32;
constexpr int kTokenSize = 128;
using TokenArea = std::array<std::array<char, kTokenSize>, kMaxTokens>;

// Splits a line (up to its end or a line feed) into tokens at the separator and at TABs; runs of
// separators make no empty tokens, and a token loses one trailing ",". False for an empty line,
// for a 33rd token (with a message on standard error) and for a token longer than 127
// characters; count then holds the tokens completed so far.
bool twAnalyzeStr(std::string_view line, TokenArea& tokens, int& count, char separator);
