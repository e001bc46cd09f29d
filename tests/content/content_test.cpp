// What the content builder made: the rows and parts the game addresses by number exist, models
// never name a sprite archive, and the bitmap-font sheets keep every glyph inside its cell and
// clear of the glyphs printed beside it.

#include <gtest/gtest.h>

#include <algorithm>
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

// The font sheets of group 0 as the game loads them.
class FontSheets : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(GameDataDir().parent_path());
        ASSERT_TRUE(LoadTextureArchive(0));
    }
    void TearDown() override {
        ReleaseAllTextureGroups();
        fs::current_path(previous_);
    }
    // The RGBA texels of sheet entry 80 or 81.
    const fake::RecordingDevice::TextureInfo& Texels(int entry) const {
        const CTextureEntry* e = GetTextureByHandle(MakeTextureHandle(0, entry));
        EXPECT_TRUE(e && e->texture);
        return device.textures.at(e->texture->Id().value);
    }
    static int Alpha(const fake::RecordingDevice::TextureInfo& t, int x, int y) {
        return t.rgba[size_t(y * t.width + x) * 4 + 3];
    }

    fake::RecordingDevice device;
    ScopedRenderDevice scoped{&device};
    fs::path previous_;
};

TEST_F(FontSheets, GlyphsFillTheirCellsAndNothingElse) {
    struct Sheet {
        int entry, width, height;
        std::vector<Box> boxes;
    };
    const Sheet kSheets[] = {{80, 256, 256, LargeFontCells()}, {81, 256, 128, SmallFontBoxes()}};
    for (const Sheet& sheet : kSheets) {
        const auto& info = Texels(sheet.entry);
        ASSERT_EQ(info.width, sheet.width);
        ASSERT_EQ(info.height, sheet.height);
        auto inside = [](const Box& b, int x, int y) { return x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h; };
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                if (Alpha(info, x, y) == 0) continue;
                bool inAnyBox = false;
                for (const Box& b : sheet.boxes) inAnyBox |= inside(b, x, y);
                ASSERT_TRUE(inAnyBox) << "entry " << sheet.entry << ": ink outside every glyph at " << x << "," << y;
            }
        for (const Box& b : sheet.boxes) {
            int ink = 0;
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x) ink += Alpha(info, x, y) > 128;
            EXPECT_GT(ink, 3) << "entry " << sheet.entry << ": an empty glyph at " << b.x << "," << b.y;
        }
    }
}

// A glyph is printed from its whole 32-texel cell, but the pen moves on by 32 texels plus the
// group's spacing: 20 at the tightest spacing the screens print with (-12). Every glyph of the
// large and HUD fonts, its dark rim included, keeps to the same 20 columns of its cell, so that
// neighbours never run into each other; and each letter and figure fills at least half of that
// advance, so that none stands apart from its neighbours like a space. The small figures, 9
// texels wide at 8 apart, keep clear of the column each shares with the next.
TEST_F(FontSheets, PrintedGlyphsNeverRunIntoTheirNeighbours) {
    constexpr int kTightestAdvance = 32 - 12;
    struct Cells {
        int entry;
        std::vector<int> cells;
        int letters;  // the first cells: figures and letters
    };
    std::vector<int> large, hud = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    for (int n = 0; n < 46; ++n) large.push_back(n);
    for (const Cells& sheet : {Cells{80, large, 36}, Cells{81, hud, 10}}) {
        const auto& info = Texels(sheet.entry);
        int left = 32, right = 0;
        for (size_t i = 0; i < sheet.cells.size(); ++i) {
            const int cx = 32 * (sheet.cells[i] % 8), cy = 32 * (sheet.cells[i] / 8);
            int glyphLeft = 32, glyphRight = 0;
            for (int y = cy; y < cy + 32; ++y) {
                for (int x = cx; x < cx + 32; ++x) {
                    if (Alpha(info, x, y) == 0) continue;
                    glyphLeft = std::min(glyphLeft, x - cx);
                    glyphRight = std::max(glyphRight, x - cx + 1);
                }
            }
            left = std::min(left, glyphLeft), right = std::max(right, glyphRight);
            if (int(i) < sheet.letters) {
                EXPECT_GE(glyphRight - glyphLeft, kTightestAdvance / 2) << "entry " << sheet.entry << " cell " << sheet.cells[i];
            }
        }
        EXPECT_LE(right - left, kTightestAdvance) << "entry " << sheet.entry << ": glyphs ink columns " << left << "-" << right;
    }
    const auto& small = Texels(81);
    for (int d = 0; d <= 10; ++d)
        for (int y = 32; y < 32 + 17; ++y)
            EXPECT_EQ(Alpha(small, 128 + 8 * d, y), 0) << "small figures " << d - 1 << " and " << d << " meet in row " << y;
}

}  // namespace
