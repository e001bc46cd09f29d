// content_builder: writes every data file the model and archive tables name, scrambled as the
// loaders expect, and the C++ sources of those tables and of the built-in images. Deterministic:
// the same build writes the same bytes, and files whose bytes are unchanged are not rewritten.
//
// Usage: content_builder <data dir> <generated source dir> <font file> <fixed-pitch font file> <stamp file>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "content/content.h"
#include "content/course_cameras.h"
#include "content/courses.h"
#include "content/font_rasterizer.h"
#include "content/sounds.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Data file numbers: archives first (by group id), then models (by model id).
int ArchiveFileNumber(int groupId) { return groupId; }
// Number 176 is the sound system's looped-clip file, so model files skip it.
int ModelFileNumber(int modelId) {
    const int number = kArchiveCount + modelId;
    return number >= 176 ? number + 1 : number;
}

// Scrambling words, all below 65,536 and never 0.
uint32_t ArchiveKey(int groupId) { return (0x1D2Bu + 0x3C1u * uint32_t(groupId)) % 0xFFFFu + 1; }
uint32_t ModelKey(int modelId) { return (0x5A17u + 0x2F3u * uint32_t(modelId)) % 0xFFFFu + 1; }

std::string DataPath(int number) {
    char path[32];
    std::snprintf(path, sizeof path, "data/data%03d.dat", number);
    return path;
}

struct Entry {
    uint32_t offset, size;
    std::string name;
};

// Concatenates the entries' bytes and records where each lies.
struct FileImage {
    std::vector<uint8_t> bytes;
    std::vector<Entry> entries;
    void Add(const std::string& name, const std::vector<uint8_t>& data) {
        entries.push_back({uint32_t(bytes.size()), uint32_t(data.size()), name});
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
};

void Scramble(std::vector<uint8_t>& bytes, uint32_t key) {
    for (size_t w = 0; w + 4 <= bytes.size(); w += 4)
        for (size_t b = 0; b < 4; ++b) bytes[w + b] ^= uint8_t(key >> (8 * b));
}

// Writes bytes unless the file already holds exactly them.
void WriteIfChanged(const fs::path& path, const std::string& bytes) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (old == bytes) return;
        }
    }
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

std::string EntryArray(const std::string& name, const std::vector<Entry>& entries) {
    if (entries.empty()) return {};
    std::string out = "constexpr AssetFileEntry " + name + "[] = {\n";
    for (const Entry& e : entries)
        out += "    {" + std::to_string(e.offset) + "u, " + std::to_string(e.size) + "u, \"" + e.name + "\"},\n";
    return out + "};\n";
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04Xu", v);
    return text;
}

std::string ByteArray(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string out = "constexpr uint8_t " + name + "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 24 == 0) out += "\n   ";
        out += " " + std::to_string(bytes[i]) + ",";
    }
    return out + "\n};\n";
}

void Check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

void Build(const fs::path& dataDir, const fs::path& genDir, const std::string& fontPath,
           const std::string& fixedFontPath) {
    const FontRasterizer font(fontPath), fixedFont(fixedFontPath);
    fs::create_directories(dataDir);
    fs::create_directories(genDir);

    std::vector<ArchiveAsset> archives = BuildSpriteArchives(font, fixedFont);
    std::vector<ArchiveAsset> modelArchives = BuildModelArchives(font);
    std::move(modelArchives.begin(), modelArchives.end(), std::back_inserter(archives));
    std::sort(archives.begin(), archives.end(), [](const auto& a, const auto& b) { return a.groupId < b.groupId; });
    Check(archives.size() == size_t(kArchiveCount), "archives do not cover every group id");
    for (int g = 0; g < kArchiveCount; ++g) Check(archives[size_t(g)].groupId == g, "archive ids are not 0-114");

    const std::vector<ModelAsset> models = BuildModels();
    Check(models.size() == size_t(kModelCount), "models do not cover every model id");
    for (const ModelAsset& m : models)
        // UnloadModel releases the row's group: a sprite group there would vanish under the menus.
        Check(m.textureGroup == kNoGroup || !IsSpriteArchive(m.textureGroup),
              "model " + std::to_string(m.id) + " names a sprite archive");

    std::string source =
        "// Generated by content_builder from content/: do not edit.\n#include \"render/asset_tables.h\"\n\n"
        "#include <iterator>\n\nnamespace {\n\n";
    std::string archiveRows, modelRows;
    for (const ArchiveAsset& a : archives) {
        FileImage image;
        for (const TextureAsset& t : a.entries) image.Add(t.name, t.image.EncodePng());
        const int number = ArchiveFileNumber(a.groupId);
        Scramble(image.bytes, ArchiveKey(a.groupId));
        WriteIfChanged(dataDir / fs::path(DataPath(number)).filename(), std::string(image.bytes.begin(), image.bytes.end()));
        const std::string list = "kArchive" + std::to_string(a.groupId);
        source += EntryArray(list, image.entries);
        archiveRows += "    {" + std::to_string(a.groupId) + ", \"" + DataPath(number) + "\", " + Hex(ArchiveKey(a.groupId)) +
                       ", " + (image.entries.empty() ? "{}" : list) + ", \"" + a.name + "\"},\n";
    }
    for (const ModelAsset& m : models) {
        FileImage image;
        for (const PartAsset& p : m.parts) image.Add(p.name, std::vector<uint8_t>(p.meshText.begin(), p.meshText.end()));
        const int number = ModelFileNumber(m.id);
        Scramble(image.bytes, ModelKey(m.id));
        WriteIfChanged(dataDir / fs::path(DataPath(number)).filename(), std::string(image.bytes.begin(), image.bytes.end()));
        const std::string list = "kModel" + std::to_string(m.id);
        source += EntryArray(list, image.entries);
        modelRows += "    {" + std::to_string(m.id) + ", " + std::to_string(m.textureGroup) + ", \"" + DataPath(number) +
                     "\", " + Hex(ModelKey(m.id)) + ", " + (image.entries.empty() ? "{}" : list) + ", \"MDL" +
                     std::to_string(m.id) + "\", " + std::to_string(m.drawType) + "},\n";
    }
    source += "\n// group id, path, key, entries, name\nconstexpr ArchiveTableRow kArchives[] = {\n" + archiveRows + "};\n";
    source += "\n// model id, texture group, path, key, parts, name, draw type\nconstexpr ModelTableRow kModels[] = {\n" +
              modelRows + "};\n";
    source += "\nstatic_assert(std::size(kArchives) == kArchiveTableSize);\n"
              "static_assert(std::size(kModels) == kModelTableSize);\n\n}  // namespace\n\n"
              "std::span<const ModelTableRow> ModelTable() { return kModels; }\n"
              "std::span<const ArchiveTableRow> ArchiveTable() { return kArchives; }\n";
    WriteIfChanged(genDir / "asset_tables.cpp", source);

    std::string images =
        "// Generated by content_builder from content/: do not edit.\n#include \"render/resource_images.h\"\n\n"
        "namespace {\n\n";
    std::string imageRows;
    int index = 0;
    for (const ResourceAsset& r : BuildLoadingImages(font)) {
        const std::string name = "kImage" + std::to_string(index++);
        images += ByteArray(name, r.image.EncodePng());
        imageRows += "    {\"" + r.name + "\", " + name + "},\n";
    }
    images += "\nconstexpr ResourceImage kImages[] = {\n" + imageRows + "};\n\n}  // namespace\n\n"
              "std::span<const ResourceImage> ResourceImages() { return kImages; }\n";
    WriteIfChanged(genDir / "resource_images_data.cpp", images);
    WriteSoundData(dataDir, genDir);

    const std::vector<BuiltCourse>& courses = BuiltCourses();
    WriteIfChanged(genDir / "course_tables.cpp", CourseTablesSource(courses));
    WriteIfChanged(genDir / "course_cameras.cpp", CourseCamerasSource(courses));
    // Each course seen from above, to look at the layouts.
    fs::create_directories(genDir / "course_maps");
    for (size_t c = 0; c < courses.size(); ++c) {
        char name[32];
        std::snprintf(name, sizeof name, "course%02zu.png", c);
        const std::vector<uint8_t> png = CourseMapImage(courses[c], 512).EncodePng();
        WriteIfChanged(genDir / "course_maps" / name, std::string(png.begin(), png.end()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <data dir> <generated source dir> <font file> <fixed-pitch font file> <stamp file>\n",
                     argv[0]);
        return 2;
    }
    try {
        Build(argv[1], argv[2], argv[3], argv[4]);
        std::ofstream(argv[5]) << "content built\n";
    } catch (const std::exception& e) {
        std::fprintf(stderr, "content_builder: %s\n", e.what());
        return 1;
    }
    return 0;
}
