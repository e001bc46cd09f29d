#pragma once
// Telling the player what became of a file the game writes or reads: a save that failed, a save
// whose file is written but not yet sure to survive a power cut, and a file refused at load and
// set aside. Each is a line on standard error with the system's reason, and the same news on the
// screen (render/top_notice.h) wherever the player is. Nothing that failed is ever shown as done.
// Main thread only.

#include <string>
#include <string_view>

#include "core/refused_file.h"
#include "platform/durable_file.h"

// The reason of a failed write, as the screen shows it: "DISK FULL", "NOT WRITABLE", ...
std::string_view SaveFailureReason(int error);
// The screen's line: the file name in upper case in quotes, "NOT SAVED" and the reason.
std::string SaveFailureLine(std::string_view fileName, int error);
// The screen's line for a file written whose directory could not be synced.
std::string UnsyncedSaveLine(std::string_view fileName);

// The save menu's lines for a replay (the menu names its slots DATAnn): "REPLAY NOT SAVED TO
// DATAnn - " and the reason, or the file written but not synced.
std::string ReplayFailureLine(int slot, int error);
std::string ReplayUnsyncedLine(int slot);

// The screen's line for a file refused at load: where it was kept, or that it was not.
std::string RefusedFileLine(std::string_view fileName, const KeptFile& kept);

// Standard error and the line over the screen. A save: nothing when Saved; a failure (the old
// file kept), or the new file in place but not synced (error: the directory sync's).
void ReportSave(std::string_view fileName, platform::SaveResult result, int error);
void ReportReplaySave(int slot, platform::SaveResult result, int error);
// A file refused at load: why, where it was kept (or why it could not be), and then what the
// game does instead.
void ReportRefusedFile(std::string_view fileName, std::string_view why, const KeptFile& kept,
                       std::string_view instead);
