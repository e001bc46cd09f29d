// The model library and texture archives against the data the content builder wrote, on the
// recording device: every row loads, handles resolve, textures are shared by reference, and a
// missing, short, replaced or wrongly keyed file fails the load.

#include "render/model_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/data_file.h"
#include "render/data_file_check.h"
#include "render/render_device.h"
#include "render/texture_archive.h"
#include "tests/support/game_data.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test runs from the parent of the built data directory, so the tables' relative "data/..."
// paths open the built files, and it draws to the recording device, which the ScopedRenderDevice
// member installs for the test's lifetime.
class ModelLibraryTest : public ::testing::Test {
protected:
    // Works in the game's run directory, where "data/" lies.
    void SetUp() override {
        // Kept so TearDown can return to the directory the runner started in.
        previous_ = fs::current_path();
        fs::current_path(GameDataDir().parent_path());
    }
    void TearDown() override {
        // The library's models and texture groups are process-wide, so both are emptied here: the
        // next test starts with nothing loaded and no device textures left over from this one.
        UnloadAllModels();
        ReleaseAllTextureGroups();
        fs::current_path(previous_);
    }

    // Declared before scoped, so it is built first and destroyed last, and the ScopedRenderDevice
    // never points at a device that is already gone.
    fake::RecordingDevice device;
    ScopedRenderDevice scoped{&device};

private:
    fs::path previous_;
};

// Walks both tables end to end, releasing each archive and unloading each model before moving on,
// so a failure names the one row that broke and no earlier row's textures can mask it.
TEST_F(ModelLibraryTest, EveryModelAndArchiveOfTheTablesLoads) {
    // The loops below count up to these constants, so the tables must hold exactly that many rows
    // for every row to be visited.
    ASSERT_EQ(ModelTable().size(), size_t(kModelTableSize));
    ASSERT_EQ(ArchiveTable().size(), size_t(kArchiveTableSize));
    for (int group = 0; group < kArchiveTableSize; ++group) {
        ASSERT_TRUE(LoadTextureArchive(group)) << "archive " << group;
        const CTextureGroup* loaded = GetTextureGroup(group);
        // The group keeps one entry per row entry, whether or not that entry's texture was made
        // during the load.
        ASSERT_EQ(loaded->Entries().size(), FindArchiveRow(group)->entries.size()) << "archive " << group;
        for (size_t i = 0; i < loaded->Entries().size(); ++i) {
            // TextureForDraw makes a texture that is still waiting for its first draw, so every
            // entry is checked, deferred large pictures included, and each must end up as a
            // texture the device knows.
            const gfx::TextureId drawn = TextureForDraw(MakeTextureHandle(group, int(i)));
            ASSERT_TRUE(drawn && device.textures.count(drawn.value)) << loaded->Entries()[i].name;
        }
        ReleaseTextureGroup(group);
    }
    for (int id = 0; id < kModelTableSize; ++id) {
        ASSERT_TRUE(LoadModel(id)) << "model " << id;
        const CModel* model = GetModel(id);
        // Names follow one fixed pattern, so id 7, for example, gives "The Mdl Manager[MDL7]".
        EXPECT_EQ(model->Name(), "The Mdl Manager[MDL" + std::to_string(id) + "]");
        ASSERT_EQ(model->PartCount(), FindModelEntry(id)->parts.size()) << "model " << id;
        for (size_t p = 0; p < model->PartCount(); ++p) {
            const CModelPart* part = model->GetPart(p);
            EXPECT_TRUE(part->Mesh() && part->TriangleCount() > 0) << "model " << id << " part " << p;
            // A model with no texture group has nothing to resolve its materials against, so only
            // its meshes are checked.
            if (FindModelEntry(id)->textureGroup == kNoTextureGroup) continue;
            for (size_t m = 0; m < part->Textures().size(); ++m)
                EXPECT_TRUE(part->Textures()[m]) << "model " << id << " part " << p << " material " << m
                                                  << ": its texture is in the model's archive";
        }
        UnloadModel(id);
    }
}

TEST_F(ModelLibraryTest, HandlesNameOnlyLoadedPartsInsideTheTables) {
    // Part 97 must resolve below, so model 48 has at least 98 parts.
    ASSERT_TRUE(LoadModel(48));
    const size_t parts = GetModel(48)->PartCount();
    EXPECT_NE(GetModelPartByHandle(MakePartHandle(48, 97)), nullptr);
    // An index equal to the part count is one past the last part and resolves to null rather than
    // reading past the parts.
    EXPECT_EQ(GetModelPartByHandle(MakePartHandle(48, int(parts))), nullptr) << "part index past the count";
    EXPECT_EQ(GetModelPartByHandle(MakePartHandle(0, 0)), nullptr) << "model 0 is not loaded";
    EXPECT_EQ(GetModelPartByHandle(MakePartHandle(124, 0)), nullptr) << "no model 124";
    // A raw value not built by MakePartHandle also resolves to null.
    EXPECT_EQ(GetModelPartByHandle(0xFF000000u), nullptr);
    EXPECT_FALSE(IsModelLoaded(124));
    EXPECT_FALSE(IsModelLoaded(-1));
    EXPECT_EQ(FindModelEntry(124), nullptr);
    UnloadModel(124);  // no row: nothing happens

    ASSERT_TRUE(LoadTextureArchive(0));
    EXPECT_NE(GetTextureByHandle(MakeTextureHandle(0, 80)), nullptr);
    // Texture handles follow the same bound: an index equal to the entry count resolves to null.
    EXPECT_EQ(GetTextureByHandle(MakeTextureHandle(0, int(GetTextureGroup(0)->Entries().size()))), nullptr);
    EXPECT_EQ(GetTextureByHandle(MakeTextureHandle(1, 0)), nullptr) << "group 1 is not loaded";
    EXPECT_EQ(GetTextureByHandle(MakeTextureHandle(115, 0)), nullptr) << "no group 115";
    // An id outside the archive table fails instead of making an empty group.
    EXPECT_FALSE(LoadTextureArchive(115));
}

TEST_F(ModelLibraryTest, PartialArchiveLoadMakesOnlyTheListedEntries) {
    const size_t entries = FindArchiveRow(4)->entries.size();
    // Entry 20 is listed below, so the archive must have more than 20 entries.
    ASSERT_GT(entries, 20u);
    const int listed[] = {2, 3, 20};
    ASSERT_TRUE(LoadTextureArchiveEntries(4, listed));
    const CTextureGroup* group = GetTextureGroup(4);
    ASSERT_EQ(group->Entries().size(), entries) << "handles past the listed entries stay inside the group";
    // Only the three listed entries, 2, 3 and 20, reach the device.
    EXPECT_EQ(device.textures.size(), 3u);
    for (size_t i = 0; i < entries; ++i) {
        const bool made = i == 2 || i == 3 || i == 20;
        EXPECT_EQ(bool(group->Entries()[i].texture), made) << i;
        // An unlisted slot has no name either, so a lookup by name cannot match it.
        EXPECT_EQ(group->Entries()[i].name.empty(), !made) << i;
    }
    // A listed entry takes its name from the archive row.
    EXPECT_EQ(group->Entries()[20].name, FindArchiveRow(4)->entries[20].name);
    // Reloading the loaded group with no list leaves one device texture per entry, so the three
    // made by the partial load are not kept alongside the new ones.
    ASSERT_TRUE(LoadTextureArchiveEntries(4, {}));
    EXPECT_EQ(device.textures.size(), entries) << "an empty list makes every entry, like a whole load";
}

// The menu archives' large pictures are checked as their group loads but get their textures at
// their first draw; small pictures, a race archive's and a listed entry are made at once.
TEST_F(ModelLibraryTest, LargeMenuPicturesGetTheirTexturesAtTheirFirstDraw) {
    // Archive 1 holds the menu pictures, whose large entries are deferred.
    ASSERT_TRUE(LoadTextureArchive(1));
    const CTextureGroup& group = *GetTextureGroup(1);
    const CTextureEntry& title = group.Entries()[0];  // 512x480
    size_t held = 0;
    // An entry with a held image is one whose texture waits for its first draw.
    for (const CTextureEntry& e : group.Entries()) held += e.heldImage.empty() ? 0 : 1;
    EXPECT_GT(held, 10u);
    // Every entry that is not held got its texture during the load.
    EXPECT_EQ(device.textures.size(), group.Entries().size() - held);
    // A held picture records the size its texture will take at 4 bytes a pixel: 512 × 480 × 4 =
    // 983040 bytes.
    EXPECT_TRUE(!title.texture && title.heldBytes == 512u * 480 * 4);
    EXPECT_TRUE(group.Entries()[2].texture) << "a small picture";
    // HeldPictureBytes counts only held pictures whose textures exist, so it stays at zero until
    // the first draw.
    EXPECT_EQ(HeldPictureBytes(), 0u);

    // The first draw makes the texture from the held image and returns its id.
    const gfx::TextureId drawn = TextureForDraw(MakeTextureHandle(1, 0));
    ASSERT_TRUE(drawn && title.texture && title.texture->Id() == drawn);
    const auto& made = device.textures.at(drawn.value);
    EXPECT_TRUE(made.width == 512 && made.height == 480 && !made.mipmaps);
    EXPECT_EQ(TextureForDraw(MakeTextureHandle(1, 0)), drawn) << "made once";
    // Making the title adds its 983040 bytes to the running total that the budget is measured
    // against.
    EXPECT_EQ(HeldPictureBytes(), title.heldBytes);
    // Releasing the group destroys its made pictures and takes their bytes off the total.
    ReleaseTextureGroup(1);
    EXPECT_FALSE(device.textures.count(drawn.value)) << "the group takes its made pictures with it";
    EXPECT_EQ(HeldPictureBytes(), 0u);

    const int listed[] = {0};
    // Naming entry 0 in a partial load makes its texture at once, though a whole load defers it.
    ASSERT_TRUE(LoadTextureArchiveEntries(1, listed));
    EXPECT_TRUE(GetTextureByHandle(MakeTextureHandle(1, 0))->texture) << "a listed entry is wanted now";
    // Race archive 3 makes its entries at load, large ones included.
    ASSERT_TRUE(LoadTextureArchive(3));
    EXPECT_TRUE(GetTextureByHandle(MakeTextureHandle(3, 173))->texture) << "a race never makes a picture";
}

// Made pictures go once undrawn for a while, the least recently drawn first, only while all of
// them together pass the budget; those of the frame and the one before always stay.
TEST_F(ModelLibraryTest, UndrawnPicturesGoLeastRecentlyDrawnFirstAboveTheBudget) {
    // Together, groups 1, 2 and 112 hold enough large pictures to pass the budget more than twice
    // over.
    const int kGroups[] = {1, 2, 112};
    auto handles = [](std::initializer_list<std::pair<int, int>> list) {
        std::vector<uint32_t> out;
        for (auto [group, entry] : list) out.push_back(MakeTextureHandle(group, entry));
        return out;
    };
    // True while the entry's texture exists; an entry whose picture went has no texture.
    auto made = [](uint32_t handle) { return bool(GetTextureByHandle(handle)->texture); };
    // On failure, ASSERT inside a void lambda returns from the lambda only, not from the test.
    auto draw = [](const std::vector<uint32_t>& list) {
        for (uint32_t handle : list) ASSERT_TRUE(TextureForDraw(handle));
    };

    // Every held picture in one frame: far past the budget, and none goes before its time.
    for (int group : kGroups) ASSERT_TRUE(LoadTextureArchive(group));
    // Collects a handle for every held picture of the three groups.
    std::vector<uint32_t> all;
    for (int group : kGroups)
        for (size_t i = 0; i < GetTextureGroup(group)->Entries().size(); ++i)
            if (!GetTextureGroup(group)->Entries()[i].heldImage.empty()) all.push_back(MakeTextureHandle(group, int(i)));
    draw(all);
    const size_t allBytes = HeldPictureBytes();
    ASSERT_GT(allBytes, 2 * kHeldPictureBudget);
    // kHeldPictureAge frame ends pass with nothing freed, so a picture becomes eligible only once
    // it has gone more than kHeldPictureAge frames undrawn.
    for (uint32_t frame = 0; frame < kHeldPictureAge; ++frame) {
        EndTextureFrame();
        ASSERT_EQ(HeldPictureBytes(), allBytes) << "undrawn for " << frame << " frames";
    }
    // This frame end passes the age, and pictures go until the total is at or below the budget.
    EndTextureFrame();
    // Freeing stops once the total is under the budget, so more than half the budget is kept
    // rather than everything going.
    EXPECT_LE(HeldPictureBytes(), kHeldPictureBudget);
    EXPECT_GT(HeldPictureBytes(), kHeldPictureBudget / 2) << "no more goes than the budget asks";

    // Older pictures, a newer one a frame later and, past their age, the pictures of the frame.
    for (int group : kGroups) ASSERT_TRUE(LoadTextureArchive(group));
    // Each set's size is given in KiB, and each set is drawn in a different frame so their ages
    // differ.
    const auto older = handles({{1, 0}, {1, 1}, {1, 5}, {1, 7}});        // 2880 KiB
    const auto newer = handles({{1, 67}});                               // 1024 KiB
    const auto current = handles({{2, 0}, {2, 1}, {112, 2}, {112, 3}});  // 4280 KiB
    draw(older);
    EndTextureFrame();
    draw(newer);
    // Both sets pass their age here, but together they hold only 2880 + 1024 = 3904 KiB.
    for (uint32_t frame = 0; frame <= kHeldPictureAge; ++frame) EndTextureFrame();
    // 3904 << 10 turns KiB into bytes; the total is within the budget, so age alone frees nothing.
    EXPECT_EQ(HeldPictureBytes(), size_t(3904) << 10) << "within the budget nothing goes";
    // Adding 4280 KiB makes 8184 KiB, past the budget, so the next frame end must free some
    // pictures.
    draw(current);
    EndTextureFrame();
    EXPECT_LE(HeldPictureBytes(), kHeldPictureBudget);
    for (uint32_t handle : current) EXPECT_TRUE(made(handle)) << "drawn in the frame";
    // The older set was drawn a frame before the newer picture, so the older set goes first and
    // the newer one survives.
    EXPECT_TRUE(made(newer[0])) << "the older pictures go first";
    // At least one of the older four is gone.
    EXPECT_FALSE(made(older[0]) && made(older[1]) && made(older[2]) && made(older[3]));
    // One frame later the current set counts as drawn in the frame before, and it is still kept.
    EndTextureFrame();
    for (uint32_t handle : current) EXPECT_TRUE(made(handle)) << "drawn in the frame before";
    // Drawing the older set again remakes its missing textures at once; the total is cut back only
    // at the next frame end.
    draw(older);
    EXPECT_GT(HeldPictureBytes(), kHeldPictureBudget) << "a picture that went is made again when drawn";
}

// A large picture's image is decoded as its group loads, though its texture waits: one that does
// not decode fails the load, with a device or without.
TEST_F(ModelLibraryTest, ALargePictureThatDoesNotDecodeFailsItsGroupsLoad) {
    const ArchiveTableRow& row = *FindArchiveRow(1);
    // The archive is read with its key as the loader would read it, so the image can be edited in
    // memory and loaded directly.
    const std::optional<std::vector<uint8_t>> image = ReadDataFile(row.path, row.key);
    ASSERT_TRUE(image);
    // The untouched image loads, which shows that the failure below comes from the edit alone.
    ASSERT_TRUE(LoadTextureArchiveImage(row, *image));
    ReleaseTextureGroup(1);
    // The title picture's header claims twice its 480 rows: only a whole decoding finds them missing.
    std::vector<uint8_t> damaged = *image;
    // The title is a PNG at entry 0's offset. Its 8-byte signature, 4-byte chunk length, 4-byte
    // type and 4-byte width put the height 20 bytes in.
    const size_t heightAt = row.entries[0].offset + 20;  // IHDR height, big-endian
    // The two low bytes of the big-endian height read 480.
    ASSERT_EQ(damaged[heightAt + 2] << 8 | damaged[heightAt + 3], 480);
    // 960 is 0x03C0, so 3 goes in the high byte and 192 in the low byte.
    damaged[heightAt + 2] = 960 >> 8;
    damaged[heightAt + 3] = 960 & 0xFF;
    // The load runs once with the device and once with none, because the image is decoded whether
    // or not a texture can be made.
    for (gfx::Device* d : {static_cast<gfx::Device*>(&device), static_cast<gfx::Device*>(nullptr)}) {
        // This inner scope replaces the fixture's device for this iteration only.
        ScopedRenderDevice with(d);
        EXPECT_FALSE(LoadTextureArchiveImage(row, damaged)) << (d ? "with" : "without") << " a device";
        // A failed load leaves the group unloaded rather than half filled.
        EXPECT_FALSE(IsTextureGroupLoaded(1));
    }
}

// Sprite pictures are drawn at their size and get no smaller copies; model textures, and the
// sprite entries drawn on 3D surfaces, keep them.
TEST_F(ModelLibraryTest, MipmapsOnlyForTexturesDrawnOnSurfaces) {
    // Drawing first makes any deferred picture, so the mipmaps flag is read from a texture that
    // exists.
    auto mipmapped = [this](int group, size_t entry) {
        const gfx::TextureId drawn = TextureForDraw(MakeTextureHandle(group, int(entry)));
        return drawn && device.textures.at(drawn.value).mipmaps;
    };
    for (int group : {0, 1, 3, 55}) ASSERT_TRUE(LoadTextureArchive(group)) << group;
    for (size_t i = 0; i < FindArchiveRow(1)->entries.size(); ++i) EXPECT_FALSE(mipmapped(1, i)) << "menu art " << i;
    for (size_t i = 0; i < FindArchiveRow(55)->entries.size(); ++i) EXPECT_TRUE(mipmapped(55, i)) << "smoke " << i;
    // Within one archive the choice is made per entry: these three entries have mipmaps and the
    // three below do not.
    for (int entry : {38, 42, 54}) EXPECT_TRUE(mipmapped(3, size_t(entry))) << "flagged look " << entry;
    for (int entry : {37, 55, 132}) EXPECT_FALSE(mipmapped(3, size_t(entry))) << "race sprite " << entry;
    for (int entry : {5, 80, 81}) EXPECT_TRUE(mipmapped(0, size_t(entry))) << "streak and fonts " << entry;
    // Entry 36 of group 0 has no mipmaps, unlike the entries of group 0 checked above.
    EXPECT_FALSE(mipmapped(0, 36));
    ASSERT_TRUE(LoadModel(40));  // a course, its textures from a model archive
    const CModelPart* course = GetModelPartByHandle(MakePartHandle(40, 0));
    ASSERT_TRUE(course);
    int with = 0, without = 0;
    // Empty texture slots are skipped, and every texture that does exist must carry mipmaps.
    for (const SharedTexture& t : course->Textures())
        if (t) (device.textures.at(t->Id().value).mipmaps ? with : without) += 1;
    EXPECT_GT(with, 0);
    EXPECT_EQ(without, 0) << "every model texture has its mipmaps";
}

// A group and the parts that use its textures share them, so a texture lives while either one
// still holds it.
TEST_F(ModelLibraryTest, ReleasedGroupLeavesTheTexturesOfLoadedPartsAlive) {
    ASSERT_TRUE(LoadModel(48));
    // Loading model 48 also loads its texture group.
    const int group = FindModelEntry(48)->textureGroup;
    ASSERT_TRUE(IsTextureGroupLoaded(group));
    const CModelPart* part = GetModelPartByHandle(MakePartHandle(48, 0));
    ASSERT_TRUE(part->Textures().at(0));
    const gfx::TextureId texture = part->Textures()[0]->Id();

    // The group lets go of its reference, but the part still holds one.
    ReleaseTextureGroup(group);
    EXPECT_TRUE(device.textures.count(texture.value)) << "the part still uses the texture";
    // Clearing the log leaves only this draw's calls to check.
    device.ClearLog();
    part->Draw(device);
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws[0].texture, texture);

    // The model held the last reference, so the device texture is destroyed with it.
    UnloadModel(48);
    EXPECT_FALSE(device.textures.count(texture.value)) << "the last user is gone";
    EXPECT_FALSE(IsModelLoaded(48));
}

// DrawWithTexture falls back to the part's own textures whenever the handle resolves to nothing.
TEST_F(ModelLibraryTest, DrawWithTextureUsesTheHandleOrFallsBackToOwnTextures) {
    ASSERT_TRUE(LoadModel(48));
    const CModelPart* part = GetModelPartByHandle(MakePartHandle(48, 0));
    const gfx::TextureId own = part->Textures().at(0)->Id();

    device.ClearLog();
    // The handle names an unloaded group, so the part draws with its first material's own texture.
    part->DrawWithTexture(device, MakeTextureHandle(3, 42));  // group 3 is not loaded
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws[0].texture, own);

    ASSERT_TRUE(LoadTextureArchive(3));
    const gfx::TextureId flag = GetTextureByHandle(MakeTextureHandle(3, 42))->texture->Id();
    device.ClearLog();
    part->DrawWithTexture(device, MakeTextureHandle(3, 42));
    ASSERT_FALSE(device.draws.empty());
    // Every draw call of the part takes the override, not just the first material's call.
    for (const auto& draw : device.draws) EXPECT_EQ(draw.texture, flag);
}

// Checks every part of model 1: only parts whose names start with TEAM_ keep the normal in their
// vertex format.
TEST_F(ModelLibraryTest, DrawTypeSixDropsNormalsExceptOnTeamBaseBodies) {
    ASSERT_TRUE(LoadModel(1));
    ASSERT_EQ(FindModelEntry(1)->drawType, kVertexColourDrawType);
    int teamBodies = 0;
    for (size_t p = 0; p < GetModel(1)->PartCount(); ++p) {
        const CModelPart* part = GetModel(1)->GetPart(p);
        const bool team = part->Name().starts_with("TEAM_");
        teamBodies += team;
        EXPECT_EQ(part->Format(), team ? gfx::VertexFormat::PositionNormalColorTex : gfx::VertexFormat::PositionColorTex)
            << part->Name();
    }
    // Model 1 has exactly six such bodies.
    EXPECT_EQ(teamBodies, 6);
}

TEST(ModelPart, LooksMaterialTexturesUpByUpperCaseNameCutAtTheLastDot) {
    // A three-vertex, one-face mesh in the DirectX .x text format, with three materials that each
    // name a texture file.
    const std::string mesh = R"(xof 0303txt 0032
Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
  MeshMaterialList { 3; 1; 0;;
    Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "ab.c.tga"; } }
    Material { 0.5;0.25;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "missing.png"; } }
    Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "nodot"; } } } })";
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    TextureNameMap names;
    // Two distinct textures, so comparing pointers shows which name each material found.
    const auto abc = std::make_shared<const DeviceTexture>(device, gfx::TextureId{7});
    const auto nodot = std::make_shared<const DeviceTexture>(device, gfx::TextureId{8});
    // Keys are upper case with the extension cut at the last dot only: "ab.c.tga" looks up "AB.C",
    // and "nodot" looks up "NODOT" whole.
    names["AB.C"] = abc;
    names["NODOT"] = nodot;
    CModelPart part;
    const std::span bytes(reinterpret_cast<const uint8_t*>(mesh.data()), mesh.size());
    ASSERT_TRUE(part.LoadFromMemory(&device, names, bytes, 0, "PART"));
    ASSERT_EQ(part.Textures().size(), 3u);
    EXPECT_EQ(part.Textures()[0], abc);
    // "missing.png" looks up "MISSING", which the map lacks, so that material has no texture.
    EXPECT_EQ(part.Textures()[1], nullptr);
    EXPECT_EQ(part.Textures()[2], nodot);
    // A .x material has no ambient colour of its own, so the part fills the ambient from the
    // diffuse, here 0.5, 0.25, 1, 1.
    EXPECT_EQ(part.Materials()[1].ambient, part.Materials()[1].diffuse) << "ambient follows diffuse";
}

// Damaged copies of the data directory: each load fails and leaves its slot as it was.
TEST(ModelLibraryFiles, MissingShortReplacedOrWronglyKeyedFilesFailTheLoad) {
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    // Model 48's file and archive 0's file are damaged together in each case.
    const ModelTableRow& model = *FindModelEntry(48);
    const ArchiveTableRow& archive = *FindArchiveRow(0);
    struct Case {
        const char* what;
        // Captureless lambdas convert to this function pointer type.
        void (*damage)(const fs::path& file);
    };
    const Case kCases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 5); }},
        {"replaced by a short file", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "xof 0303txt 0032"; }},
        {"scrambled with another key", [](const fs::path& f) {
             auto bytes = ReadFileBytes(f);
             // XOR of every fourth byte with 0x5A keeps the file's size but spoils its decoded
             // contents, as a wrong key would.
             for (size_t i = 0; i + 4 <= bytes.size(); i += 4) bytes[i] ^= 0x5A;
             WriteFileBytes(f, bytes);
         }},
    };
    for (const Case& c : kCases) {
        // Each case copies the built data afresh into its own ScopedTempDir, so damage never
        // carries over from one case to the next.
        ScopedTempDir dir;
        fs::copy(GameDataDir(), "data", fs::copy_options::recursive);
        c.damage(model.path);
        c.damage(archive.path);
        // The start's check sees the files whose size no longer holds their entries.
        const std::optional<DamagedDataFile> found = FindDamagedDataFile();
        // Scrambling keeps every size, so the start's size-only check finds nothing.
        if (std::string(c.what) == "scrambled with another key") {
            EXPECT_FALSE(found) << c.what;
        } else {
            ASSERT_TRUE(found) << c.what;
            EXPECT_STREQ(found->path, model.path) << c.what << ": the model table is checked first";
        }
        const char* damagedFile = nullptr;
        // LoadModelFully reports, through its out parameter, the file that failed.
        EXPECT_FALSE(LoadModelFully(48, damagedFile)) << c.what;
        EXPECT_STREQ(damagedFile, model.path) << c.what;
        EXPECT_FALSE(IsModelLoaded(48)) << c.what;
        EXPECT_FALSE(LoadTextureArchive(0)) << c.what;
        EXPECT_FALSE(IsTextureGroupLoaded(0)) << c.what;
        // With no fixture TearDown here, the library is emptied before the next case.
        UnloadAllModels();
        ReleaseAllTextureGroups();
    }
}

// The start's check reads only sizes: a file cut just inside its last entry, or a directory in
// an archive's place, is found (an archive named with its group), and a file cut exactly at the
// end of its last entry holds everything it must.
TEST(ModelLibraryFiles, TheStartsCheckFindsEveryFileTooShortForItsEntries) {
    // The "data" here holds symlinks to the built files, so a file is damaged by replacing its
    // link with a real file while the built data stays untouched.
    ScopedTempDir dir;
    fs::create_directory("data");
    for (const auto& entry : fs::directory_iterator(GameDataDir()))
        fs::create_symlink(entry.path(), fs::path("data") / entry.path().filename());
    EXPECT_FALSE(FindDamagedDataFile()) << "the built data holds every entry of the tables";

    const ModelTableRow& road = *FindModelEntry(40);  // course 0's road
    uint64_t end = 0;
    // The file must reach the furthest end of any part: parts at offsets 0 and 100 with sizes 100
    // and 50 need 150 bytes.
    for (const AssetFileEntry& part : road.parts) end = std::max<uint64_t>(end, uint64_t(part.offset) + part.size);
    auto bytes = ReadFileBytes(GameDataDir() / fs::path(road.path).filename());
    ASSERT_LE(end, bytes.size());
    // Removing the path deletes the symlink, not its target, so the write below makes a new file
    // instead of writing through the link into the built data.
    fs::remove(road.path);
    bytes.resize(size_t(end));
    WriteFileBytes(road.path, bytes);
    // A file of exactly end bytes holds every part.
    EXPECT_FALSE(FindDamagedDataFile()) << "cut at the end of its last part";
    // Now one byte short of the last part's end.
    bytes.pop_back();
    WriteFileBytes(road.path, bytes);
    std::optional<DamagedDataFile> found = FindDamagedDataFile();
    ASSERT_TRUE(found);
    EXPECT_STREQ(found->path, road.path);
    // A model file belongs to no archive group and reports -1.
    EXPECT_EQ(found->archiveGroup, -1);
    EXPECT_NE(found->what.find(std::string("model ") + road.name), std::string::npos) << found->what;

    // The road gets back its full length, so only the archive is damaged below.
    bytes.push_back(0);
    WriteFileBytes(road.path, bytes);
    const ArchiveTableRow& archive = *FindArchiveRow(112);
    fs::remove(archive.path);
    // A directory in the archive's place is reported as damaged, together with its group.
    fs::create_directory(archive.path);
    found = FindDamagedDataFile();
    ASSERT_TRUE(found);
    EXPECT_STREQ(found->path, archive.path);
    EXPECT_EQ(found->archiveGroup, 112);
}

// A model whose texture archive does not load still loads, untextured, as it always did; the full
// load names the archive.
TEST(ModelLibraryFiles, AModelWhoseTexturesDoNotLoadNamesTheirArchive) {
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    // The first model row with both a texture group and parts is used, whatever its id.
    const ModelTableRow* model = nullptr;
    for (const ModelTableRow& row : ModelTable())
        if (row.textureGroup != kNoTextureGroup && !row.parts.empty()) {
            model = &row;
            break;
        }
    ASSERT_NE(model, nullptr);
    const ArchiveTableRow& archive = *FindArchiveRow(model->textureGroup);
    ScopedTempDir dir;
    fs::copy(GameDataDir(), "data", fs::copy_options::recursive);
    auto bytes = ReadFileBytes(archive.path);
    // The XOR keeps the archive's size but spoils what its key reads back.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) bytes[i] ^= 0x5A;
    WriteFileBytes(archive.path, bytes);

    const char* damagedFile = nullptr;
    // The full load fails and names the archive, yet the model itself stays loaded without its
    // textures.
    EXPECT_FALSE(LoadModelFully(model->modelId, damagedFile));
    EXPECT_STREQ(damagedFile, archive.path);
    EXPECT_TRUE(IsModelLoaded(model->modelId));
    UnloadAllModels();
    ReleaseAllTextureGroups();
    // After everything is cleared, the plain load succeeds on the same damaged copy.
    EXPECT_TRUE(LoadModel(model->modelId)) << "the plain load does not ask for the textures";
    UnloadAllModels();
    ReleaseAllTextureGroups();
}

}  // namespace
