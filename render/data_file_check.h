#pragma once
// The start's check of the data files that models and texture archives load from: each file the
// built-in tables name must open and hold every entry of its row. Only the files' sizes are read,
// so a file cut short or missing is found before anything loads, at little cost; damage inside a
// file that keeps its size is found when what lies there loads.

#include <optional>
#include <string>
#include <string_view>

struct DamagedDataFile {
    const char* path;       // as the table names it, "data/dataNNN.dat"
    std::string what;       // what is wrong with it, for standard error
    int archiveGroup = -1;  // the texture archive's group id when the file is an archive's
};

// The first file of the model table, then of the archive table, that is missing or too short for
// its entries; nothing when every file holds its entries.
std::optional<DamagedDataFile> FindDamagedDataFile();

// A load failure's message box text: the message and, on a line of its own, the data file at
// fault (when known).
std::string MessageNamingFile(std::string_view message, const char* file);
