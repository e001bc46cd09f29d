#pragma once
// A file the game refused at load (damaged, cut short, unreadable) is set aside under a name of
// its own before a new one is written, so that no save destroys it, and no later refusal destroys
// a copy set aside before: "<file>.bak", or when that is taken "<file>.bak2" ... "<file>.bak9",
// the first free name. With all nine taken nothing more is set aside.

#include <string>
#include <string_view>

inline constexpr int kRefusedCopies = 9;

// The name of copy n, 1 to kRefusedCopies: "<file>.bak", "<file>.bak2", ...
std::string RefusedCopyName(std::string_view file, int n);

// Where a refused file went.
struct KeptFile {
    std::string name;  // its name now; empty when it was not moved
    int error = 0;     // why it was not: EEXIST when every name is taken, or the rename's error
};

// Renames file to the first free copy name, never over a file there.
KeptFile KeepRefusedFile(std::string_view file);

// Why a file that is there was refused when it could not be read: "cannot be read (<reason>)".
std::string CannotBeRead(int error);
