#include "core/network_config.h"

#include <fstream>

#include "core/network_log.h"
#include "platform/text.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Trims white space at both ends. The end is found by walking whole characters, so the second
// byte of a double-byte character is never taken for white space.
std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsSpace(text[begin])) ++begin;
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        size_t width = platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (width == 2 || !IsSpace(text[i])) end = i + width;
        i += width;
    }
    return text.substr(begin, end - begin);
}

int32_t Atoi(std::string_view text) { return platform::ParseLeadingInt32(text).value_or(0); }

// A port outside 1-65535 would be cut to 16 bits by the socket layer and reach some other port:
// the setting keeps its value and the log says why.
void SetPort(int32_t& port, std::string_view key, std::string_view value) {
    const int32_t number = Atoi(value);
    if (number >= 1 && number <= 65535) {
        port = number;
        return;
    }
    LogNetwork("network.conf: %.*s %.*s is not a port (1-65535); keeping %d.\n", int(key.size()), key.data(),
               int(value.size()), value.data(), port);
}

}  // namespace

bool CConfigFile::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    return Read(in);
}

bool CConfigFile::Read(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        // "=", blank and tab are never the second byte of a double-byte character, so a byte
        // search finds only real separators.
        size_t separator = line.find('=');
        if (separator == std::string::npos) {
            // Without "=", the key ends at the first blank or tab after it: an indented
            // "LobbyPort 30000" still counts.
            size_t keyBegin = 0;
            while (keyBegin < line.size() && IsBlankOrTab(line[keyBegin])) ++keyBegin;
            separator = line.find_first_of(" \t", keyBegin);
            if (separator == std::string::npos) continue;
        }
        std::string_view text = line;
        OnKey(Trim(text.substr(0, separator)), Trim(text.substr(separator + 1)));
    }
    return !in.bad();
}

void CNetworkConfig::OnKey(std::string_view key, std::string_view value) {
    if (key == "LobbyHost") {
        LobbyHost = value;
    } else if (key == "LobbyPort") {
        SetPort(LobbyPort, key, value);
    } else if (key == "RacePort") {
        SetPort(RacePort, key, value);
    }
}

CNetworkConfig& GetNetworkConfig() {
    static CNetworkConfig config;
    [[maybe_unused]] static const bool read = config.Load("network.conf");
    return config;
}
