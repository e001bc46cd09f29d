#pragma once
// Small file and text helpers shared by the loaders and the settings readers.

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

// Appends the whole of an open file to out; true only when every byte was read.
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
