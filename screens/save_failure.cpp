#include "screens/save_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "race/replay_bank.h"
#include "render/top_notice.h"

std::string_view SaveFailureReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "DISK FULL";
    case EFBIG: return "FILE TOO LARGE";
    case EACCES:
    case EPERM:
    case EROFS: return "NOT WRITABLE";
    default: return "WRITE ERROR";
    }
}

std::string SaveFailureLine(std::string_view fileName, int error) {
    std::string line = "\"";
    for (char c : fileName) line += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    line += "\" NOT SAVED - ";
    line += SaveFailureReason(error);
    return line;
}

std::string ReplayFailureLine(int slot, int error) {
    char line[64];
    std::snprintf(line, sizeof line, "REPLAY NOT SAVED TO DATA%02d - %s", slot, SaveFailureReason(error).data());
    return line;
}

namespace {

void LogSaveFailure(std::string_view fileName, int error) {
    std::fprintf(stderr, "save failed: \"%.*s\": %s\n", int(fileName.size()), fileName.data(), std::strerror(error));
}

}  // namespace

void ReportSaveFailure(std::string_view fileName, int error) {
    LogSaveFailure(fileName, error);
    ShowTopNotice(SaveFailureLine(fileName, error));
}

void ReportReplayNotSaved(int slot, int error) {
    LogSaveFailure(FormatReplayFileName(slot), error);
    ShowTopNotice(ReplayFailureLine(slot, error));
}
