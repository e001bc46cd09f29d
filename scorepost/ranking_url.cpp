/*
 * Splits an http or https URL into the scheme, host, port and path that the HTTP client takes, and
 * rejects anything else. The scheme is matched without regard to case, the fragment is dropped,
 * the authority is split into host and optional port (bracketed for IPv6), and the path is checked
 * for blanks and control bytes.
 */
#include "scorepost/ranking_url.h"

#include <algorithm>
#include <cctype>

namespace {

struct Scheme {
    std::string_view prefix;
    int defaultPort;
};

// prefix, default port
constexpr Scheme kSchemes[] = {
    {"http://", 80},
    {"https://", 443},
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// At most five digits keeps the int from overflowing before the range check: "080" gives 80, while
// "0" and "99999" are refused.
std::optional<int> ParsePort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

bool IsHostChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    // '@' is not a host character, so an authority with user info fails; ':' is allowed for IPv6
    // addresses inside brackets.
    return std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == ':';
}

}  // namespace

std::optional<RankingUrl> ParseRankingUrl(std::string_view url) {
    const Scheme* scheme = nullptr;
    for (const Scheme& s : kSchemes) {
        if (StartsWithNoCase(url, s.prefix)) scheme = &s;
    }
    if (!scheme) return std::nullopt;
    std::string_view rest = url.substr(scheme->prefix.size());
    rest = rest.substr(0, rest.find('#'));

    // The authority ends at the first '/' or '?', and std::min keeps npos when neither is present.
    // Example: "h:8080?q=1" gives the authority "h:8080" and the path "?q=1".
    const size_t authorityEnd = std::min(rest.find('/'), rest.find('?'));
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view path = authorityEnd == std::string_view::npos ? "" : rest.substr(authorityEnd);

    RankingUrl parsed;
    // Taken from the lower-case prefix, so the scheme is lower case whatever case the URL used.
    parsed.scheme = scheme->prefix.substr(0, scheme->prefix.find(':'));
    parsed.port = scheme->defaultPort;
    std::string_view host;
    std::string_view portText;
    bool hasPort = false;
    // Inside brackets the host is everything up to ']', and only ":port" may follow it. "[::1]:"
    // leaves an empty port text, which ParsePort refuses.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            hasPort = true;
            portText = after.substr(1);
        }
    } else {
        // Splits at the first colon; any further colon ends up in the port text and fails the
        // digit check. "a:b:1" fails this way, and an unbracketed "::1" leaves an empty host.
        const size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return std::nullopt;
    if (hasPort) {
        const std::optional<int> port = ParsePort(portText);
        if (!port) return std::nullopt;
        parsed.port = *port;
    }
    // A space or control byte anywhere in the path or query refuses the URL.
    for (char c : path) {
        if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;
    }
    parsed.host = host;
    parsed.path = path.empty() ? "/" : std::string(path);
    // A query with no path, such as "?q=1", becomes "/?q=1".
    if (parsed.path.front() == '?') parsed.path.insert(0, "/");
    return parsed;
}
