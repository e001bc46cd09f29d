// The real game binary, headless, with SDL's disk audio driver writing what it plays to a file:
// an effect and a music track are heard, and after StopAllMusic the output is silent. The cues
// are raised by the sound test script (ZBVN_SOUND_SCRIPT) at fixed frames.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/game_data.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the game in dir with the disk audio driver; true when it ended by itself with code 0.
bool RunWithDiskAudio(const std::filesystem::path& dir, const std::string& sounds, const std::string& keys) {
    LinkGameData(dir);
    std::ofstream(dir / "sound.script") << sounds;
    std::ofstream(dir / "input.script") << keys;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
        setenv("ZBVN_SOUND_SCRIPT", "sound.script", 1);
        setenv("ZBVN_INPUT_SCRIPT", "input.script", 1);
        execl(ZBVN_GAME_BINARY, ZBVN_GAME_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return false;
    // A bound on a hung run, not on speed: the game runs its twelve seconds several times slower
    // under ThreadSanitizer on a busy machine.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Past the title screens and through the main menu to the network menu, a screen that starts no
// music of its own and stays, so that nothing but the sound script plays from frame 420 on.
constexpr const char* kToNetworkMenu =
    "60 down RETURN\n62 up RETURN\n230 down RETURN\n232 up RETURN\n"
    "340 down DOWN\n342 up DOWN\n350 down DOWN\n352 up DOWN\n370 down RETURN\n372 up RETURN\n"
    "719 down ESCAPE\n";

TEST(SoundE2E, EffectAndMusicAreHeardAndStopAllMusicSilencesThem) {
    ScopedTempDir dir;
    // Frame 420: the menus' music stops; half a second later the start sign and the main-menu
    // track; frame 570: everything stops; the game quits at frame 720, so the output ends with
    // about two and a half seconds of silence.
    ASSERT_TRUE(RunWithDiskAudio(dir.path(), "420 stopall\n450 effect 85\n450 music 162\n570 stopall\n",
                                 kToNetworkMenu));

    // 16-bit stereo at 44.1 kHz, as the game opens the device.
    const auto bytes = ReadFileBytes("audio.raw");
    const size_t frames = bytes.size() / 4;
    constexpr size_t kSecond = 44100;
    ASSERT_GT(frames, 10 * kSecond) << "the output ran for the game's eleven seconds";
    const auto sample = [&](size_t i) { return int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8)); };

    // Level of each 50 ms window.
    constexpr size_t kWindow = kSecond / 20;
    std::vector<double> level;
    for (size_t w = 0; (w + 1) * kWindow <= frames; ++w) {
        double sum = 0;
        for (size_t i = w * kWindow * 2; i < (w + 1) * kWindow * 2; ++i) sum += std::fabs(sample(i));
        level.push_back(sum / double(kWindow * 2) / 32767.0);
    }
    size_t lastLoud = 0;
    for (size_t w = 0; w < level.size(); ++w)
        if (level[w] > 0.01) lastLoud = w;
    ASSERT_GT(lastLoud, 0u);
    // The script's sound: loud windows after the half second of silence that the first stop made.
    size_t silentRun = 0, loud = 0;
    for (size_t w = lastLoud + 1; w-- > 0 && silentRun < 6;) {
        silentRun = level[w] > 0.01 ? 0 : silentRun + 1;
        loud += level[w] > 0.01 ? 1 : 0;
    }
    EXPECT_EQ(silentRun, 6u) << "the menus' music was stopped before the script's sound began";
    EXPECT_GE(loud, 20u) << "about two seconds of effect and music";
    // After the stop, nothing at all is heard up to the end.
    const size_t silentWindows = level.size() - lastLoud - 1;
    EXPECT_GE(silentWindows, 30u) << "at least 1.5 s of silence after StopAllMusic";
    for (size_t i = (lastLoud + 2) * kWindow * 2; i < frames * 2; ++i) ASSERT_EQ(sample(i), 0) << "sample " << i;
}

TEST(SoundE2E, BrokenSoundDataStopsStartUpWithTheSoundMessage) {
    ScopedTempDir dir;
    // The built data, with the looped-clip file cut inside its rows.
    std::filesystem::create_directory("data");
    for (const auto& entry : std::filesystem::directory_iterator(GameDataDir()))
        std::filesystem::create_symlink(entry.path(), std::filesystem::path("data") / entry.path().filename());
    std::filesystem::remove("data/data176.dat");
    auto clips = ReadFileBytes(GameDataDir() / "data176.dat");
    clips.resize(clips.size() / 2);
    WriteFileBytes("data/data176.dat", clips);

    EXPECT_TRUE(RunWithDiskAudio(dir.path(), "", "299 down ESCAPE\n")) << "the game ends by itself";
    const auto err = ReadFileBytes("stderr.txt");
    EXPECT_NE(std::string(err.begin(), err.end()).find("[KTRM Sound Ctrl] File not found, sample will now quit"),
              std::string::npos);
}

}  // namespace
