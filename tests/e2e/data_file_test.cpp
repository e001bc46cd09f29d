// The real game with a damaged copy of its data: a model or sprite archive file that is missing,
// truncated or scrambled with another key ends the start with its message and a clean shutdown.

#include <gtest/gtest.h>

#include <filesystem>

#include "render/model_library.h"
#include "render/texture_archive.h"
#include "tests/support/game_data.h"
#include "tests/support/run_game.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kQuitAfter60Frames = "59 down ESCAPE\n";

TEST(GameData, DamagedDataFileEndsTheStartWithItsMessage) {
    struct Damage {
        const char* what;
        void (*apply)(const fs::path& file);
    };
    const Damage kDamages[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"wrong key", [](const fs::path& f) {
             auto bytes = ReadFileBytes(f);
             for (size_t i = 0; i + 4 <= bytes.size(); i += 4) bytes[i + 1] ^= 0x01;  // key XOR 0x100
             WriteFileBytes(f, bytes);
         }},
    };
    struct Target {
        const char* path;
        const char* message;
    };
    const Target kTargets[] = {
        {FindModelEntry(48)->path, "モデルのロードに失敗しました。"},          // the first start-up model
        {FindModelEntry(118)->path, "モデルのロードに失敗しました。"},         // in the asset groups
        {FindArchiveRow(0)->path, "スプライト(A)のロードに失敗しました。"},
        {FindArchiveRow(112)->path, "スプライト(B)のロードに失敗しました。"},
    };
    for (const Target& target : kTargets) {
        for (const Damage& damage : kDamages) {
            ScopedTempDir dir;
            fs::copy(GameDataDir(), "data", fs::copy_options::recursive);
            damage.apply(target.path);
            const GameRun run = RunGame(dir.path(), kQuitAfter60Frames);
            ASSERT_TRUE(run.finished) << target.path << " " << damage.what;
            EXPECT_EQ(run.exitCode, 0) << target.path << " " << damage.what << ": " << run.errors;
            EXPECT_NE(run.errors.find(target.message), std::string::npos)
                << target.path << " " << damage.what << ": expected \"" << target.message << "\", got: " << run.errors;
            EXPECT_TRUE(fs::exists("save.dat")) << "the shutdown ran";
        }
    }
}

}  // namespace
