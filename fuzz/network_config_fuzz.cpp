// Any bytes as "network.conf": read line by line as at start-up; the ports stay in 1-65535 and
// the host is never longer than the file. Refused ports are logged, here to /dev/null.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "core/network_config.h"
#include "core/network_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    [[maybe_unused]] static const bool quiet = [] {
        ReopenNetworkLog("/dev/null");
        return true;
    }();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CNetworkConfig config;
    if (!config.Read(in)) std::abort();
    for (int32_t port : {config.LobbyPort, config.RacePort})
        if (port < 1 || port > 65535) std::abort();
    if (config.LobbyHost.size() > size && config.LobbyHost != CNetworkConfig{}.LobbyHost) std::abort();
    return 0;
}
