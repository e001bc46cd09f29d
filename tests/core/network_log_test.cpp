// "network.log": one line a call, whatever the text holds.

#include "core/network_log.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/network_log.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(NetworkLog, NamesCannotEndALineEarlyOrForgeAnother) {
    ScopedTempDir dir;
    ReopenNetworkLog();
    LogNetwork("Succeeded. (%s)\n", "EVIL\n[0] Lobby thread finishing...");
    LogNetwork("Setting peer info (%s)...\n", "TAB\tBELL\a");
    LogNetwork("%s\n", std::string(2000, 'x').c_str());  // cut, and still a line of its own
    LogNetwork("no line feed of its own");
    EXPECT_EQ(NetworkLogText(), "Succeeded. (EVIL\\x0A[0] Lobby thread finishing...)\n"
                                "Setting peer info (TAB\\x09BELL\\x07)...\n" +
                                    std::string(1022, 'x') + "\nno line feed of its own\n");
}

}  // namespace
