#pragma once
// The ranking page's URL taken apart for the HTTP client.

#include <optional>
#include <string>
#include <string_view>

struct RankingUrl {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // an IPv6 address without its brackets
    int port = 0;        // the scheme's default (80, 443) when the URL names none
    std::string path;    // from the first "/" to before any "#", "/" when empty
};

// nullopt for anything but an http or https URL with a host and, if given, a port of 1-65535.
// User names and passwords inside the URL are refused: they come from "record.conf".
std::optional<RankingUrl> ParseRankingUrl(std::string_view url);
