#pragma once
// "network.log": the network play's trace, one line per call. The first call of the process run
// creates the file in the working directory (an old one is emptied); it stays open until the
// process ends. Safe to call from any thread: each line is written whole.

// Writes "[<seconds since 1970, UTC>] " and the formatted text (cut at 1023 bytes). No line feed
// is added: every message text ends with its own.
void LogNetwork(const char* format, ...) __attribute__((format(printf, 1, 2)));
