#pragma once
// "network.conf": the lobby server's host and port and the port of the in-race peer session.
// Read once on first use, never written.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

// A key=value text file reader. Each line splits at its first "=" (or, without one, at the first
// blank or tab after the key); key and value are trimmed of white space without splitting a code
// page 932 double-byte character, then handed to OnKey. Lines with no separator are skipped.
class CConfigFile {
public:
    virtual ~CConfigFile() = default;
    virtual void OnKey(std::string_view key, std::string_view value) = 0;

    // True when the file was opened and read to its end; false when it cannot be opened.
    bool Load(const std::filesystem::path& path);
    // The same from the file's bytes in in; true when read to its end.
    bool Read(std::istream& in);
};

class CNetworkConfig : public CConfigFile {
public:
    std::string LobbyHost = "lobby.zbvn.example";
    int32_t LobbyPort = 28164;
    int32_t RacePort = 28165;

    // Keys are case-sensitive; unknown keys are ignored and a repeated key's last line wins.
    // Ports take the value's leading integer as atoi does; a value that is not a port 1-65535
    // (letters only included) leaves the port as it was and writes a "network.log" line.
    void OnKey(std::string_view key, std::string_view value) override;
};

// The one settings object: the defaults, then "network.conf" in the working directory, read on
// the first call only (a missing file is not looked for again).
CNetworkConfig& GetNetworkConfig();
