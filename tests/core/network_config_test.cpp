/*
 * Checks CNetworkConfig::Load, which reads LobbyHost, LobbyPort and RacePort lines over the
 * defaults. The defaults, shown by the empty-file case, are kDefaultHost with ports 28164 and
 * 28165. The table test writes each text to a file and compares the three fields. The logging test
 * checks that a rejected port writes one line and keeps the earlier value. A missing file makes
 * Load return false with the defaults untouched.
 */
#include "core/network_config.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/network_log.h"

namespace {

constexpr std::string_view kDefaultHost = "lobby.zbvn.example";

// Per the table: keys match case-sensitively, and the separator is "=" or blanks. The value is
// trimmed of blanks but splits no double-byte character. A port keeps its leading digits and must
// be 1 to 65535, or the earlier value stays. A later valid line overrides an earlier one.
struct ConfigCase {
    const char* name;
    std::string_view text;
    std::string_view lobbyHost;
    int32_t lobbyPort;
    int32_t racePort;
};

// name, file text, LobbyHost, LobbyPort, RacePort
constexpr ConfigCase kCases[] = {
    {"empty file", "", kDefaultHost, 28164, 28165},
    {"all three", "LobbyHost=race.example.net\nLobbyPort=30000\nRacePort=30001\n", "race.example.net", 30000, 30001},
    {"blanks around the equals sign", "LobbyPort = 30000\n", kDefaultHost, 30000, 28165},
    {"a single blank as separator", "LobbyPort 30000\n", kDefaultHost, 30000, 28165},
    {"indented key with a blank separator", "  LobbyPort 30000\n", kDefaultHost, 30000, 28165},
    {"leading blanks, tab before equals, trailing blanks", "   RacePort\t=30001   \n", kDefaultHost, 28164, 30001},
    {"lower-case key is ignored", "lobbyport=30000\nRACEPORT=30001\n", kDefaultHost, 28164, 28165},
    {"host surrounded by blanks", "LobbyHost =  race.example.net  \n", "race.example.net", 28164, 28165},
    {"second equals sign stays in the value", "LobbyHost=a=b\n", "a=b", 28164, 28165},
    {"letters keep the port", "RacePort=abc\n", kDefaultHost, 28164, 28165},
    {"digits then letters give the digits", "RacePort=123abc\n", kDefaultHost, 28164, 123},
    {"ends of the port range", "LobbyPort=1\nRacePort=65535\n", kDefaultHost, 1, 65535},
    {"0 and 65536 keep the ports", "LobbyPort=0\nRacePort=65536\n", kDefaultHost, 28164, 28165},
    {"beyond int32 keeps the ports", "LobbyPort=99999999999\nRacePort=-99999999999\n", kDefaultHost, 28164, 28165},
    {"a bad port keeps the earlier line's", "RacePort=30001\nRacePort=70000\n", kDefaultHost, 28164, 30001},
    {"bare word is skipped", "LobbyPort\nRacePort=30001\n", kDefaultHost, 28164, 30001},
    {"later line wins", "RacePort=1\nRacePort=2\n", kDefaultHost, 28164, 2},
    {"last line without a line feed", "LobbyPort=1\nRacePort=30001", kDefaultHost, 1, 30001},
    {"CRLF line ends", "LobbyHost=race.example.net\r\nLobbyPort=30000\r\n", "race.example.net", 30000, 28165},
    // 0x81 0x40 is the full-width space: a character of the value, not white space to trim.
    {"double-byte characters kept whole", "LobbyHost= \x83\x5C\x81\x40 \n", "\x83\x5C\x81\x40", 28164, 28165},
    // A lead byte and the byte after it are one character, even when that byte is a blank.
    {"lead byte keeps the byte after it", "LobbyHost=ab\x81 \n", "ab\x81 ", 28164, 28165},
};

TEST(NetworkConfig, LoadAppliesEachLineAsWritten) {
    ScopedTempDir dir;  // for the log lines of the bad ports
    ReopenNetworkLog();
    const std::filesystem::path path = testing::TempDir() + "network_config_test.conf";
    for (const ConfigCase& c : kCases) {
        SCOPED_TRACE(c.name);
        {
            // Binary mode keeps CRLF and high bytes as written. Truncation reuses one file for
            // every case, and the inner scope closes the stream so the file is complete before
            // Load reads it.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(c.text.data(), std::streamsize(c.text.size()));
        }
        // A fresh config per case, so each case starts from the defaults.
        CNetworkConfig config;
        EXPECT_TRUE(config.Load(path));
        EXPECT_EQ(config.LobbyHost, c.lobbyHost);
        EXPECT_EQ(config.LobbyPort, c.lobbyPort);
        EXPECT_EQ(config.RacePort, c.racePort);
    }
    std::filesystem::remove(path);
}

TEST(NetworkConfig, PortThatIsNotAPortIsLogged) {
    ScopedTempDir dir;
    ReopenNetworkLog();
    // The temporary stream closes at the end of the statement, before Load runs. 70000 keeps the
    // 30000 from the earlier line, while "abc" keeps the default 28165.
    std::ofstream("network.conf") << "LobbyPort=30000\nLobbyPort=70000\nRacePort=abc\n";
    CNetworkConfig config;
    EXPECT_TRUE(config.Load("network.conf"));
    EXPECT_EQ(config.LobbyPort, 30000);
    EXPECT_EQ(NetworkLogText(),
              "network.conf: LobbyPort 70000 is not a port (1-65535); keeping 30000.\n"
              "network.conf: RacePort abc is not a port (1-65535); keeping 28165.\n");
}

TEST(NetworkConfig, MissingFileKeepsTheDefaults) {
    CNetworkConfig config;
    // Load returns false for a path whose directory does not exist and leaves every field at its
    // default.
    EXPECT_FALSE(config.Load(testing::TempDir() + "no_such_dir/network.conf"));
    EXPECT_EQ(config.LobbyHost, kDefaultHost);
    EXPECT_EQ(config.LobbyPort, 28164);
    EXPECT_EQ(config.RacePort, 28165);
}

}  // namespace
