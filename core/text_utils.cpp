/*
 * Free-standing text helpers with no shared state: whole-file reading, escaping of control bytes
 * for logs, cutting an extension, loose number parsing, and a tokenizer that fills a token area
 * and count owned by the caller.
 */
#include "core/text_utils.h"

#include <algorithm>
#include <cstdlib>

// Goes through AppendWholeFile, so any text already in out stays in front of the file's bytes.
bool ReadFileToString(std::string& out, std::FILE* file) { return AppendWholeFile(out, file); }

std::string EscapeControlBytes(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        out += "\\x";
        // The byte's high and low halves each index one hex digit: a line feed, 0x0A, becomes
        // \x0A.
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
    return out;
}

bool StripExtension(std::string& text) {
    const size_t dot = text.rfind('.');
    if (dot == std::string::npos) return false;
    text.resize(dot);
    return true;
}

double ParseNumber(std::string_view text) {
    const size_t start = text.find_first_of("0123456789-");
    if (start == std::string_view::npos) return 0;
    // Copied because strtod needs a zero-terminated string; in "v=-2.5" the scan starts at "-" and
    // the result is -2.5.
    const std::string rest(text.substr(start));
    return std::strtod(rest.c_str(), nullptr);
}

bool twAnalyzeStr(std::string_view line, TokenArea& tokens, int& count, char separator) {
    count = 0;
    if (line.empty()) return false;
    for (auto& token : tokens) token[0] = '\0';

    size_t length = 0;
    auto finishToken = [&] {
        auto& token = tokens[size_t(count)];
        // One trailing comma is dropped, so "12," is stored as "12".
        if (token[length - 1] == ',') --length;
        token[length] = '\0';
        ++count;
        length = 0;
    };
    for (const char c : line) {
        if (c == '\n') break;
        if (c == separator || c == '\t') {
            if (length > 0) finishToken();
            continue;
        }
        // Checked only when a new token would start, so the 32nd token may still run to the end of
        // the line.
        if (length == 0 && count == kMaxTokens) {
            std::fputs("erorr::twAnalyzeStr()\n文字列が処理限界を超えました！！\n", stderr);
            return false;
        }
        if (length == kTokenSize - 1) return false;  // no room for the terminator
        tokens[size_t(count)][length++] = c;
    }
    if (length > 0) finishToken();
    return true;
}
