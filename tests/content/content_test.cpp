// What the content builder made: the rows and parts the game addresses by number exist, models
// never name a sprite archive, and the bitmap-font sheets keep every glyph inside its cell.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "render/model_library.h"
#include "render/render_device.h"
#include "render/texture_archive.h"
#include "tests/support/game_data.h"
#include "tests/support/recording_device.h"

namespace fs = std::filesystem;

namespace {

TEST(Content, ModelsHaveThePartsTheGameAddresses) {
    // model id, parts the game reaches (highest index + 1)
    constexpr int kNeeded[][2] = {
        {0, 10},  {1, 13},  {2, 9},   {4, 81},  {5, 4},   {7, 41},  {10, 66},  {12, 1},   {13, 48},
        {14, 1},  {16, 45}, {19, 31}, {31, 58}, {48, 108}, {55, 1}, {59, 1},   {67, 1},   {71, 1},
        {75, 1},  {79, 1},  {81, 9},  {82, 25}, {83, 22}, {86, 1},  {90, 1},   {92, 11},  {94, 1},
        {100, 22}, {116, 4}, {118, 6}, {119, 1}, {120, 1}, {121, 1}, {122, 1}, {123, 3},
    };
    for (const auto& [id, parts] : kNeeded) {
        const ModelTableRow* row = FindModelEntry(id);
        ASSERT_NE(row, nullptr) << id;
        EXPECT_GE(row->parts.size(), size_t(parts)) << "model " << id;
    }
    std::set<int> drawTypes;
    for (const ModelTableRow& row : ModelTable()) {
        drawTypes.insert(row.drawType);
        if (row.textureGroup == kNoTextureGroup) continue;
        // Unloading a model releases its group: it must never be one the menus or races keep.
        const ArchiveTableRow* archive = FindArchiveRow(row.textureGroup);
        ASSERT_NE(archive, nullptr) << row.name;
        EXPECT_TRUE(std::string_view(archive->name).starts_with("MDL")) << row.name << " names " << archive->name;
    }
    EXPECT_EQ(drawTypes, (std::set<int>{0, 2, 3, 4, 5, 6, 11, 13, 14, 15, 18}));
}

TEST(Content, SpriteArchivesHoldTheEntriesTheGameAddresses) {
    // group, entry
    constexpr int kNeeded[][2] = {{0, 5},  {0, 36}, {0, 37}, {0, 49},  {0, 52}, {0, 81}, {1, 6},   {2, 42},
                                  {3, 54}, {3, 132}, {55, 5}, {107, 0}, {112, 0}, {4, 0},  {5, 3}};
    for (const auto& [group, entry] : kNeeded) {
        const ArchiveTableRow* row = FindArchiveRow(group);
        ASSERT_NE(row, nullptr) << group;
        EXPECT_TRUE(std::string_view(row->name).starts_with("SPR")) << row->name;
        EXPECT_GT(row->entries.size(), size_t(entry)) << "group " << group;
    }
}

// A glyph box {x, y, width, height} on a sheet.
struct Box {
    int x, y, w, h;
};

std::vector<Box> LargeFontCells() {
    std::vector<Box> cells;
    for (int n = 0; n < 46; ++n) cells.push_back({32 * (n % 8), 32 * (n / 8), 32, 32});
    return cells;
}

std::vector<Box> SmallFontBoxes() {
    std::vector<Box> boxes;
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})
        boxes.push_back({32 * (n % 8), 32 * (n / 8), 32, 32});
    for (int d = 0; d <= 9; ++d) boxes.push_back({128 + 8 * d, 32, 9, 17});
    boxes.push_back({212, 32, 4, 17});
    for (const Box& label : {Box{32, 96, 96, 16}, Box{128, 96, 96, 16}, Box{32, 112, 96, 16}, Box{128, 112, 96, 16}})
        boxes.push_back(label);
    return boxes;
}

TEST(Content, FontSheetGlyphsFillTheirCellsAndNothingElse) {
    const fs::path previous = fs::current_path();
    fs::current_path(GameDataDir().parent_path());
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    ASSERT_TRUE(LoadTextureArchive(0));

    struct Sheet {
        int entry, width, height;
        std::vector<Box> boxes;
    };
    const Sheet kSheets[] = {{80, 256, 256, LargeFontCells()}, {81, 256, 128, SmallFontBoxes()}};
    for (const Sheet& sheet : kSheets) {
        const CTextureEntry* entry = GetTextureByHandle(MakeTextureHandle(0, sheet.entry));
        ASSERT_TRUE(entry && entry->texture);
        const auto& info = device.textures.at(entry->texture->Id().value);
        ASSERT_EQ(info.width, sheet.width);
        ASSERT_EQ(info.height, sheet.height);
        auto alpha = [&](int x, int y) { return info.rgba[size_t(y * info.width + x) * 4 + 3]; };
        auto inside = [](const Box& b, int x, int y) { return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; };
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                if (alpha(x, y) == 0) continue;
                bool inAnyBox = false;
                for (const Box& b : sheet.boxes) inAnyBox |= inside(b, x, y);
                ASSERT_TRUE(inAnyBox) << "entry " << sheet.entry << ": ink outside every glyph at " << x << "," << y;
            }
        for (const Box& b : sheet.boxes) {
            int ink = 0;
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) ink += alpha(x, y) > 128;
            EXPECT_GT(ink, 3) << "entry " << sheet.entry << ": an empty glyph at " << b.x << "," << b.y;
        }
    }
    ReleaseAllTextureGroups();
    fs::current_path(previous);
}

}  // namespace
