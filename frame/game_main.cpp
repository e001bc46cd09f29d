#include "frame/game_main.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/app.h"
#include "frame/asset_loader.h"
#include "core/frame_timer.h"
#include "core/game_options.h"
#include "core/game_random.h"
#include "core/input.h"
#include "sound/music.h"
#include "screens/race/camera_director.h"
#include "frame/save_file.h"
#include "frame/scene_machine.h"
#include "net/lobby_client.h"
#include "frame/test_hooks.h"
#include "screens/race/camera.h"
#include "net/net_player_table.h"
#include "net/peer_network.h"
#include "screens/race/race_network.h"
#include "screens/race/race_network_peer.h"
#include "screens/race/race_services.h"
#include "race/replay_bank.h"
#include "render/font_group.h"
#include "render/gamma_ramp.h"
#include "render/loading_screen.h"
#include "render/matrix_stack.h"
#include "render/data_file_check.h"
#include "render/model_library.h"
#include "render/texture_archive.h"
#include "render/render_frame.h"
#include "render/renderer.h"
#include "render/screen_burst.h"
#include "render/smoke_effect.h"
#include "render/smoke_trail.h"
#include "render/spark_trails.h"
#include "render/sprite_queue.h"
#include "render/top_notice.h"
#include "screens/chat_input.h"
#include "screens/save_failure.h"

namespace {

bool g_shutdownDone = true;      // nothing to tear down before a start
int g_loadingProgress = 0;

// Writes "save.dat"; a failure, or a file written but not synced, is told on the screen and on
// standard error. True when it was saved without either.
bool SaveAndReport() {
    const platform::SaveResult result = SaveGameData();
    ReportSave(kSaveFileName, result, errno);
    return result == platform::SaveResult::Saved;
}

// The race screen's services with the save file, which only the frame reaches.
class CGameRaceServices final : public CRaceServices {
public:
    void SaveGame() override { SaveAndReport(); }
};
CGameRaceServices g_raceServices;

// Start-up models, loaded in this order before the asset groups.
constexpr int kStartupModels[] = {48, 0, 1, 83, 82, 121};
// Sprite list A is archive 0; list B the archives loaded after it.
constexpr int kSpriteListA = 0;
constexpr int kSpriteListB[] = {1, 2, 112};
constexpr std::string_view kSpriteListAFailed = "スプライト(A)のロードに失敗しました。";
constexpr std::string_view kSpriteListBFailed = "スプライト(B)のロードに失敗しました。";

// A start-up failure's message box, naming the data file at fault when there is one.
void ShowStartupError(std::string_view message, const char* file = nullptr) {
    ShowMessage(MessageNamingFile(message, file), kWindowClass, platform::MessageStyle::Error);
}

// The message of the start-up step that loads the texture archive: a sprite list's, or the
// models' (whose textures the other archives hold).
std::string_view ArchiveFailedMessage(int group) {
    if (group == kSpriteListA) return kSpriteListAFailed;
    if (std::find(std::begin(kSpriteListB), std::end(kSpriteListB), group) != std::end(kSpriteListB))
        return kSpriteListBFailed;
    return kModelLoadFailedMessage;
}

void AdvanceLoading() {
    ++g_loadingProgress;
    DrawLoadingScreen(kLoadingSteps, g_loadingProgress);
}

void InitGameSystems(platform::Clock& clock) {
    CreateFrameTimer(clock);
    ResetNetPlayerTable();
    CreateReplayBank();  // once for the run: nothing of it is allocated during a race
    RemoveSaveLeftovers();
    LoadSaveOrDefaults();
    // The clock is read at microsecond resolution already; there is no timer period to raise.
    GameSrand(unsigned(clock.NowMicroseconds() / 1000));
    DisplayModeFlag = 1;
    const Resolution size = ResolutionSize(GameOptions().GetResolution());
    ScreenWidth = size.width;
    ScreenHeight = size.height;
    StepsThisFrame = 1;
    QuitRequested = 0;
    CameraFieldOfView = 45.0f;
}

bool LoadStartupModel(int modelId) {
    const char* damagedFile = nullptr;
    if (LoadModelFully(modelId, damagedFile)) return true;
    ShowStartupError(kModelLoadFailedMessage, damagedFile);
    return false;
}

bool LoadSpriteArchive(int group) {
    if (LoadTextureArchive(group)) return true;
    ShowStartupError(ArchiveFailedMessage(group), ArchiveFile(group));
    return false;
}

// Every data file of the models and texture archives holds its entries; a missing or short one
// ends the start before anything loads, with the message of the step that would load it.
bool CheckDataFiles() {
    const std::optional<DamagedDataFile> damaged = FindDamagedDataFile();
    if (!damaged) return true;
    std::fprintf(stderr, "%s: %s\n", damaged->path, damaged->what.c_str());
    ShowStartupError(damaged->archiveGroup >= 0 ? ArchiveFailedMessage(damaged->archiveGroup) : kModelLoadFailedMessage,
                     damaged->path);
    return false;
}

}  // namespace

bool StartGame() {
    platform::Services* services = PlatformServices();
    g_shutdownDone = false;
    g_loadingProgress = 0;

    InitGameSystems(services->clock);
    SetRaceServices(&g_raceServices);
    SetRaceNetwork(&PeerRaceNetwork());
    ResetSceneState();
    InstallCameraDirector();
    ResetCamera();

    // The renderer always runs full screen on the desktop's mode.
    const platform::WindowDesc window{kWindowTitle, 100, 100, ScreenWidth, ScreenHeight, true};
    if (!services->system.CreateMainWindow(window)) return false;
    if (InitRenderer() < 0) return false;  // the renderer reports its own failure
    if (CreateSpriteLayer() < 0) {
        ShowStartupError("");
        return false;
    }
    LoadLoadingTextures();
    for (int i = 0; i < 4; ++i) DrawLoadingScreen(kLoadingSteps, 0);

    if (InitInput(services->input) < 0) return false;  // input reports its own failure
    if (std::string damagedFile; InitSound(SoundOutput::Device, &damagedFile) < 0) {
        ShowMessage(MessageNamingFile("File not found, sample will now quit",
                                      damagedFile.empty() ? nullptr : damagedFile.c_str()),
                    "KTRM Sound Ctrl", platform::MessageStyle::Plain);
        return false;
    }
    CompactTextureMemory();  // the heap the sound data's checking left behind goes back first
    if (!CheckDataFiles()) return false;
    for (int id : kStartupModels) {
        if (!LoadStartupModel(id)) return false;
        AdvanceLoading();
    }
    if (const char* damagedFile = nullptr; !CAssetLoader().LoadAll(g_loadingProgress, kLoadingSteps, damagedFile)) {
        ShowStartupError(kModelLoadFailedMessage, damagedFile);
        return false;
    }
    CompactTextureMemory();
    if (!LoadSpriteArchive(kSpriteListA)) return false;
    CompactTextureMemory();
    for (int group : kSpriteListB) {
        if (!LoadSpriteArchive(group)) return false;
        CompactTextureMemory();  // each group's slack and freed heap gone before the next
    }
    AdvanceLoading();

    // These report their own failures.
    if (!CreateFontGroupRenderers() || !CreateGammaRamp() || !CreateScreenBurst() || !CreateSparkTrails() ||
        !CreateSmokeEffects())
        return false;
    CreateTopNotice();  // without it a failed save is still told on standard error
    ReleaseLoadingTextures();
    services->system.ShowMainWindow();
    return GetChatInput().Create(services->system.GetTextEntry());
}

bool RunFrame() {
    CFrameTimer& timer = *FrameTimer();
    timer.BeginFrame();
    ApplyCameraTransforms();
    DrawScene();
    GetSmokeTrailManager().AdvanceAll();
    timer.MarkPhase(1);
    if (RenderFrame() < 0) return false;
    timer.UpdateStepCount(GameOptions().GetFpsLimit());
    const int unthrottled = UnthrottledSteps();
    if (unthrottled > 0) StepsThisFrame = unthrottled;
    ResetMatrixStack();
    ReadInputDevices();
    // The count is read again after every step: a step may change it.
    for (int step = 0; step < StepsThisFrame; ++step) {
        MapControls();
        SparkTrailsBeginStep();
        UpdateScene();
        SparkTrailsUpdate();
        UpdateCamera();
        SparkTrailsEndStep();
        SavePreviousInput();
        TraceTestStep();
    }
    timer.MarkPhase(7);
    // The frame goes up in the time left before the next one when it is drawn by then, so it is
    // not shown later than a present that waits (and its frame time counts that wait, as before);
    // otherwise the next frame's present shows it.
    if (unthrottled == 0) ShowQueuedFrame(timer.MicrosecondsToNextFrame(StepsThisFrame));
    timer.EndFrame();
    if (unthrottled == 0) timer.WaitNextFrame(StepsThisFrame);
    return true;
}

void ShutdownGame() {
    if (g_shutdownDone) return;
    g_shutdownDone = true;

    StopLoopedSounds();
    StopAllMusic();
    EndLobbyClient();    // a lobby connection still kept: its worker thread ends here
    ClosePeerSession();  // before anything the session uses is released
    ReleaseSmokeEffects();
    ReleaseSparkTrails();
    ReleaseScreenBurst();
    ReleaseGammaRamp();
    ReleaseTopNotice();
    ReleaseFontGroupRenderers();
    ReleaseInput();
    ReleaseSpriteLayer();
    ReleaseLoadingTextures();  // still held when the start ended early
    ShutdownRenderer();
    if (platform::Services* services = PlatformServices()) services->system.DestroyMainWindow();
    SaveGameOnExit();
    SetRaceServices(nullptr);
    SetRaceNetwork(nullptr);
    ClosePeerSession();
    ReleaseFrameTimer();
    ShutdownSound();
}

namespace {

// Longest the window stays up after the quit for a save's line to be read: the line may wait
// behind every other the queue holds (start-up lines not yet shown), each shown its full time.
constexpr int64_t kQuitNoticeLimitMicroseconds = int64_t(kTopNoticeQueue * kTopNoticeSeconds + 2) * 1'000'000;

// The save at quit, made while the window still shows the game: when it fails (or its file is not
// synced), the screen stays as it is (no step runs) until the line that says so has been shown its
// full time, after any line told before it.
void SaveBeforeQuit(platform::Services& services) {
    if (!IsSaveOnExitArmed()) return;
    const bool saved = SaveAndReport();
    DisarmSaveOnExit();  // done here: the shutdown does not write again
    if (saved) return;
    const uint32_t line = NewestTopNotice();
    CFrameTimer& timer = *FrameTimer();
    const int64_t end = services.clock.NowMicroseconds() + kQuitNoticeLimitMicroseconds;
    while (TopNoticePending(line) && services.clock.NowMicroseconds() < end) {
        timer.BeginFrame();
        while (services.system.PumpOneEvent()) {
        }
        ApplyCameraTransforms();
        DrawScene();
        if (RenderFrame() < 0) break;
        ShowQueuedFrame(timer.MicrosecondsToNextFrame(1));
        timer.EndFrame();
        timer.WaitNextFrame(1);
    }
}

}  // namespace

int GameMain(platform::Services& services) {
    SetPlatformServices(&services);
    ReadTestHooks();
    if (StartGame()) {
        StartTestRace();
        bool running = true;
        for (;;) {
            if (services.system.QuitPosted() || QuitRequested) break;
            if (services.system.PumpOneEvent()) continue;  // no frame in a pass that took an event
            if (!RunFrame()) {
                running = false;
                break;
            }
            CheckTestRaceEnd();
        }
        if (running) SaveBeforeQuit(services);
    }
    GetChatInput().Destroy();
    ShutdownGame();
    EndTestHooks();
    SetPlatformServices(nullptr);
    return 0;
}
