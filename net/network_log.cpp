#include "net/network_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

struct LogFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool opened = false;
    ~LogFile() {
        if (file) std::fclose(file);
    }
};

LogFile& Log() {
    static LogFile log;
    return log;
}

}  // namespace

void LogNetwork(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    LogFile& log = Log();
    std::lock_guard lock(log.mutex);
    if (!log.opened) {
        log.opened = true;  // a file that cannot be created is not tried again
        log.file = std::fopen("network.log", "w");
    }
    if (!log.file) return;
    std::fprintf(log.file, "[%lld] %s", static_cast<long long>(std::time(nullptr)), text);
    std::fflush(log.file);  // a crash keeps the lines before it
}
