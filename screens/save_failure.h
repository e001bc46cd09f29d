#pragma once
// Telling the player that a file was not saved: a line on standard error with the system's reason,
// and the same news on the screen (render/top_notice.h) wherever the player is. Nothing that
// failed is ever shown as done. Main thread only.

#include <string>
#include <string_view>

// The reason of a failed write, as the screen shows it: "DISK FULL", "NOT WRITABLE", ...
std::string_view SaveFailureReason(int error);
// The screen's line: the file name in upper case in quotes, "NOT SAVED" and the reason.
std::string SaveFailureLine(std::string_view fileName, int error);

// The save menu's line for a replay that was not saved: "REPLAY NOT SAVED TO DATAnn - " and the
// reason (the menu names its slots DATAnn).
std::string ReplayFailureLine(int slot, int error);

// Standard error and the line over the screen.
void ReportSaveFailure(std::string_view fileName, int error);
void ReportReplayNotSaved(int slot, int error);
