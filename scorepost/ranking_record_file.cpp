/*
 * Reads "record.txt" into the record text. ReadRankingRecordFile leaves the status Missing when
 * the file cannot be opened, and otherwise passes at most one byte over the cap to
 * ParseRankingRecordFile, which joins the lines and accepts only the exact record length.
 */
#include "scorepost/ranking_record_file.h"

#include <fstream>

#include "scorepost/text_lines.h"

namespace {

// Enough for the record split into one-character lines with CR LF; a longer file is wrong anyway.
constexpr std::streamsize kMaxFileBytes = 4 * kRankingRecordLength;

}  // namespace

RankingRecordFile ReadRankingRecordFile(const std::filesystem::path& path) {
    RankingRecordFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in) return file;

    // One byte past the cap is read so that an oversized file still measures longer than
    // kMaxFileBytes and is rejected, rather than being cut to a size that might pass.
    std::string bytes(static_cast<size_t>(kMaxFileBytes) + 1, '\0');
    in.read(bytes.data(), kMaxFileBytes + 1);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return ParseRankingRecordFile(bytes);
}

RankingRecordFile ParseRankingRecordFile(std::string_view bytes) {
    RankingRecordFile file;
    file.status = RankingRecordStatus::WrongLength;
    if (bytes.size() > static_cast<size_t>(kMaxFileBytes)) return file;

    std::string joined;
    ForEachLine(bytes, [&](std::string_view line) { joined += line; });
    // The length is counted after the line breaks are removed; an empty file joins to 0 characters
    // and stays WrongLength.
    if (joined.size() != kRankingRecordLength) return file;
    file.status = RankingRecordStatus::Ok;
    file.text = std::move(joined);
    return file;
}
