#pragma once
// The data directory the content builder wrote beside the game binary, and a way to give it to a
// game started in another working directory.

#include <filesystem>
#include <system_error>

inline std::filesystem::path GameDataDir() { return std::filesystem::path(ZBVN_GAME_BINARY).parent_path() / "data"; }

// Makes dir/data name the built data directory, unless dir already has a data directory.
inline void LinkGameData(const std::filesystem::path& dir) {
    std::error_code ec;
    if (!std::filesystem::exists(dir / "data", ec)) std::filesystem::create_directory_symlink(GameDataDir(), dir / "data", ec);
}
