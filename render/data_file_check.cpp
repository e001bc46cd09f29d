#include "render/data_file_check.h"

#include <span>

#include "core/data_file.h"
#include "render/asset_tables.h"

namespace {

// What is wrong with the file of a row whose entries are listed: nothing when it opens and holds
// them all. name says whose entries they are ("model MDL40").
std::optional<std::string> CheckRowFile(const char* path, std::span<const AssetFileEntry> entries,
                                        const std::string& name) {
    CDataFileReader file;
    if (!file.Open(path, 0)) return "cannot be read as a file";
    for (size_t i = 0; i < entries.size(); ++i) {
        const AssetFileEntry& entry = entries[i];
        if (EntryInside(entry, file.Size())) continue;
        return "entry " + std::to_string(i) + " (" + entry.name + ") of " + name + " ends at byte " +
               std::to_string(uint64_t(entry.offset) + entry.size) + ", past the file's " +
               std::to_string(file.Size()) + " bytes";
    }
    return std::nullopt;
}

}  // namespace

std::optional<DamagedDataFile> FindDamagedDataFile() {
    for (const ModelTableRow& row : ModelTable())
        if (auto what = CheckRowFile(row.path, row.parts, std::string("model ") + row.name))
            return DamagedDataFile{row.path, std::move(*what)};
    for (const ArchiveTableRow& row : ArchiveTable())
        if (auto what = CheckRowFile(row.path, row.entries, std::string("texture archive ") + row.name))
            return DamagedDataFile{row.path, std::move(*what), row.groupId};
    return std::nullopt;
}

std::string MessageNamingFile(std::string_view message, const char* file) {
    std::string text(message);
    if (file) text += std::string("\n") + file;
    return text;
}
