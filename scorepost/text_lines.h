#pragma once
// Line splitting shared by the ranking tool's file and reply readers.

#include <string_view>

// Calls onLine for each line of text, split at line feeds; a carriage return that ends a line is
// dropped, so files written with CR LF read the same as with LF. A final line without a line
// feed counts; an empty text has no lines.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        onLine(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}
