#pragma once
// "network.log": what the lobby connection did, one line at a time from any thread.

// Appends "[<seconds since 1970, UTC>] <text>" to "network.log". The first call of the run opens
// the file in the working directory, emptying it; it stays open until the process ends. The text
// is formatted as printf does, cut at 1023 bytes, and always ends with a line feed (every message
// carries its own); any other control byte in it (a line feed in a player's name) is written as
// "\xNN". Lines from different threads never interleave. A log that cannot be opened drops the
// line.
[[gnu::format(printf, 1, 2)]] void LogNetwork(const char* format, ...);

// Closes the log; the next line opens path (by default "network.log" in the then working
// directory) afresh. For tests that read the log of their own run, and fuzzing, which sends it
// to "/dev/null".
void ReopenNetworkLog(const char* path = "network.log");
