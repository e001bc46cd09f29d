/*
 * Turns save outcomes and refused loads into two messages. The line for standard error carries the
 * quoted name and the system's strerror text. The screen line is upper case and passed to
 * ShowTopNotice. ReportSave and ReportReplaySave act on Failed and SavedUnsynced only, so any
 * other result reports nothing. ReportRefusedFile logs why the file was refused, where it was kept
 * and what happens instead, then shows the shorter RefusedFileLine.
 */
#include "screens/save_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "race/replay_bank.h"
#include "render/top_notice.h"

namespace {

std::string Quoted(std::string_view name) {
    std::string text = "\"";
    text += name;
    text += '"';
    return text;
}

// Only ASCII a-z change: options.cfg becomes "OPTIONS.CFG", quotes included. Other bytes are kept
// as they are.
std::string UpperQuoted(std::string_view name) {
    std::string text = Quoted(name);
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string ReplaySlotName(int slot) {
    char name[16];
    // Names slots as the replay list labels them; slot 7 gives "DATA07".
    std::snprintf(name, sizeof name, "DATA%02d", slot);
    return name;
}

void LogSaveFailure(std::string_view fileName, int error) {
    std::fprintf(stderr, "save failed: %s: %s\n", Quoted(fileName).c_str(), std::strerror(error));
}

void LogUnsyncedSave(std::string_view fileName, int error) {
    std::fprintf(stderr,
                 "saved, not synced: %s is written, but its directory could not be synced (%s): it may not "
                 "survive a power cut\n",
                 Quoted(fileName).c_str(), std::strerror(error));
}

}  // namespace

// Any error not listed, such as EIO, shows as "WRITE ERROR".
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
    // For example, ("options.cfg", ENOSPC) gives "\"OPTIONS.CFG\" NOT SAVED - DISK FULL".
    return UpperQuoted(fileName) + " NOT SAVED - " + std::string(SaveFailureReason(error));
}

std::string UnsyncedSaveLine(std::string_view fileName) { return UpperQuoted(fileName) + " SAVED - NOT SYNCED TO DISK"; }

std::string ReplayFailureLine(int slot, int error) {
    // For example, slot 7 with EROFS gives "REPLAY NOT SAVED TO DATA07 - NOT WRITABLE".
    return "REPLAY NOT SAVED TO " + ReplaySlotName(slot) + " - " + std::string(SaveFailureReason(error));
}

std::string ReplayUnsyncedLine(int slot) { return "REPLAY SAVED TO " + ReplaySlotName(slot) + " - NOT SYNCED TO DISK"; }

std::string RefusedFileLine(std::string_view fileName, const KeptFile& kept) {
    if (kept.name.empty()) return UpperQuoted(fileName) + " REFUSED, NOT KEPT";
    const std::string line = UpperQuoted(fileName) + " REFUSED - KEPT AS " + UpperQuoted(kept.name);
    // The kept name holds the file's own: a long one is named once.
    return line.size() <= kTopNoticeLength ? line : "REFUSED - KEPT AS " + UpperQuoted(kept.name);
}

void ReportSave(std::string_view fileName, platform::SaveResult result, int error) {
    if (result == platform::SaveResult::Failed) {
        LogSaveFailure(fileName, error);
        ShowTopNotice(SaveFailureLine(fileName, error));
    } else if (result == platform::SaveResult::SavedUnsynced) {
        LogUnsyncedSave(fileName, error);
        ShowTopNotice(UnsyncedSaveLine(fileName));
    }
}

void ReportReplaySave(int slot, platform::SaveResult result, int error) {
    if (result == platform::SaveResult::Failed) {
        // Standard error names the replay's real file, while the screen names the slot as DATAnn.
        LogSaveFailure(FormatReplayFileName(slot), error);
        ShowTopNotice(ReplayFailureLine(slot, error));
    } else if (result == platform::SaveResult::SavedUnsynced) {
        LogUnsyncedSave(FormatReplayFileName(slot), error);
        ShowTopNotice(ReplayUnsyncedLine(slot));
    }
}

void ReportRefusedFile(std::string_view fileName, std::string_view why, const KeptFile& kept,
                       std::string_view instead) {
    std::string where;
    // A kept name wins. EEXIST means every copy name from 1 to kRefusedCopies already exists. Any
    // other error gives its strerror text.
    if (!kept.name.empty())
        where = "kept as " + Quoted(kept.name);
    else if (kept.error == EEXIST)
        where = "not kept, as " + Quoted(RefusedCopyName(fileName, 1)) + " to " +
                Quoted(RefusedCopyName(fileName, kRefusedCopies)) + " are all taken";
    else
        where = "not kept (" + std::string(std::strerror(kept.error)) + ")";
    // Uses %.*s because string_views are not null-terminated.
    std::fprintf(stderr, "load refused: %s: %.*s; %s; %.*s\n", Quoted(fileName).c_str(), int(why.size()), why.data(),
                 where.c_str(), int(instead.size()), instead.data());
    ShowTopNotice(RefusedFileLine(fileName, kept));
}
