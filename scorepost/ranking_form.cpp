/*
 * Percent-encodes bytes for an urlencoded form and joins the ranking fields into one request body.
 */
#include "scorepost/ranking_form.h"

namespace {

bool IsKept(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
           c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string FormEncode(std::string_view bytes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // The cast to unsigned keeps c >> 4 within 0 to 15: byte 0x82 becomes %82, and "a b&"
        // becomes a+b%26.
        const auto c = static_cast<unsigned char>(ch);
        if (IsKept(c)) {
            encoded += ch;
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::string BuildRankingFormBody(std::string_view guid, std::string_view name,
                                 std::string_view ranking, std::string_view comment) {
    std::string body = "sbm=OK&guid=" + FormEncode(guid) + "&name=" + FormEncode(name) +
                       "&ranking=" + FormEncode(ranking);
    // An empty comment leaves the field out entirely instead of sending it empty.
    if (!comment.empty()) body += "&comment=" + FormEncode(comment);
    return body;
}
