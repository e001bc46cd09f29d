#pragma once
// "record.txt" as the ranking tool reads it: the game's record text, whose length alone is
// checked here (the ranking page checks the rest).

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

inline constexpr size_t kRankingRecordLength = 8'596;

enum class RankingRecordStatus { Ok, Missing, WrongLength };

struct RankingRecordFile {
    RankingRecordStatus status = RankingRecordStatus::Missing;
    std::string text;  // the lines joined without their line breaks; set when Ok
};

// Reads the file and joins its lines, dropping line feeds and the carriage returns that end
// lines. Anything but exactly kRankingRecordLength characters is WrongLength.
RankingRecordFile ReadRankingRecordFile(const std::filesystem::path& path);
// The same for the file's bytes (a file longer than four records is WrongLength unread).
RankingRecordFile ParseRankingRecordFile(std::string_view bytes);
