#pragma once
// What the network code wrote to "network.log", for tests that run in a temporary directory and
// call ReopenNetworkLog() first.

#include <string>

#include "core/network_log.h"
#include "tests/support/temp_dir.h"

// The lines written to "network.log" in the working directory since it was last reopened, without
// their "[<seconds>] " stamps; a line without a stamp shows as "?". Reopens the log.
inline std::string NetworkLogText() {
    ReopenNetworkLog();
    const auto bytes = ReadFileBytes("network.log");
    const std::string log(bytes.begin(), bytes.end());
    std::string lines;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        const size_t stamp = line.find("] ");
        const bool stamped = line.starts_with("[") && stamp != std::string::npos &&
                             line.find_first_not_of("0123456789", 1) == stamp;
        lines += (stamped ? line.substr(stamp + 2) : "?") + "\n";
        at = end + 1;
    }
    return lines;
}
