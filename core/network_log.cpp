#include "core/network_log.h"

#include "core/text_utils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct LogFile {
    std::mutex lock;
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file{nullptr, &std::fclose};
    bool opened = false;  // tried to open this run (a failure is not retried)
    std::string path = "network.log";
};

LogFile& Log() {
    static LogFile log;
    return log;
}

constexpr size_t kTextSize = 1024;

}  // namespace

void LogNetwork(const char* format, ...) {
    char text[kTextSize];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) return;
    size_t used = std::min(size_t(length), sizeof text - 1);
    // A cut line still ends as a line, so the next one starts on its own.
    if (used == 0 || text[used - 1] != '\n') {
        if (used == sizeof text - 1) --used;
        text[used++] = '\n';
        text[used] = '\0';
    }
    // Names and tags from the network may hold line feeds and other control bytes: shown escaped,
    // they cannot end the line early or forge another.
    const std::string line = "[" + std::to_string(static_cast<long long>(std::time(nullptr))) + "] " +
                             EscapeControlBytes({text, used - 1}) + "\n";

    LogFile& log = Log();
    std::lock_guard guard(log.lock);
    if (!log.opened) {
        log.opened = true;
        log.file.reset(std::fopen(log.path.c_str(), "wb"));
    }
    if (!log.file) return;
    std::fwrite(line.data(), 1, line.size(), log.file.get());
    std::fflush(log.file.get());
}

void ReopenNetworkLog(const char* path) {
    LogFile& log = Log();
    std::lock_guard guard(log.lock);
    log.file.reset();
    log.opened = false;
    log.path = path;
}
