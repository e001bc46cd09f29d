/*
 * Gathers the race's outside work behind one object: sound cues, looped sounds, music, the loading
 * picture, loading and unloading race models, the clock and writing the record file. Most methods
 * forward straight to the global functions of the sound, music and render code. The race code
 * reaches the object through RaceServices(). SetRaceServices can swap in another instance, and
 * passing null restores the plain one kept in this file.
 */
#include "screens/race/race_services.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "core/app.h"
#include "race/ranking_record.h"
#include "render/data_file_check.h"
#include "render/draw2d.h"
#include "render/model_library.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/race/race_tables.h"
#include "screens/save_failure.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

CRaceServices g_plainServices;
// The pointer starts at the plain instance and the setter maps null back to it, so RaceServices()
// always has an object to return.
CRaceServices* g_services = &g_plainServices;

constexpr int kLoadingGroup = 4;
constexpr gfx::Argb kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

}  // namespace

CRaceServices& RaceServices() { return *g_services; }
void SetRaceServices(CRaceServices* services) { g_services = services ? services : &g_plainServices; }

void CRaceServices::PlayCue(int effect) { PlaySoundEffect(effect); }
void CRaceServices::MuteCues() { MuteSoundEffects(); }
void CRaceServices::UnmuteCues() { UnmuteSoundEffects(); }
void CRaceServices::ResetLoopedSounds() { ::ResetLoopedSounds(); }
void CRaceServices::StartLoopedSound(int channel) { ::StartLoopedSound(channel); }
void CRaceServices::SetLoopedSoundValue(int channel, int value) { ::SetLoopedSoundValue(channel, value); }
void CRaceServices::UpdateLoopedSounds() { ::UpdateLoopedSounds(); }
void CRaceServices::PauseLoopedSounds() { ::PauseLoopedSounds(); }
void CRaceServices::ResumeLoopedSounds() { ::ResumeLoopedSounds(); }
void CRaceServices::StopLoopedSounds() { ::StopLoopedSounds(); }

void CRaceServices::PlayMusic(int index, int fadeMs, int startMb) { ::PlayMusic(index, fadeMs, startMb); }
void CRaceServices::StopMusic() { ::StopMusic(); }
void CRaceServices::StopAllMusic() { ::StopAllMusic(); }
void CRaceServices::FadeOutMusic(int ms) { ::FadeOutMusic(ms); }
void CRaceServices::SetUserMusicChoice(int course) { ::SetUserMusicChoice(course); }
void CRaceServices::HoldRaceMusic(int course) { HoldTracks(RaceMusicTracks(course)); }
void CRaceServices::ReleaseRaceMusic() { ReleaseHeldTracks(); }

void CRaceServices::ShowLoadingPicture(int course, int round) {
    ReleaseMenuResources();  // the picture covers the screen: the menus' go before it comes in
    // If the loading group is already loaded, it is drawn from and left loaded. Otherwise only the
    // shown entries are loaded, and they are released again at the end.
    const bool loaded = IsTextureGroupLoaded(kLoadingGroup);
    const RaceLoadingPicture& picture = LoadingPictureOf(course);
    // A banner needs a course and a round inside the banner count. Round 0, for example, draws
    // entry kFirstRoundBanner.
    const bool banner = course >= 0 && round >= 0 && round < kRoundBannerCount;
    // Only the picture shown (and its banner): the archive holds every course's.
    if (!loaded) {
        // Without a banner the third slot repeats the left picture, so the array keeps its fixed
        // size.
        const int shown[] = {picture.left, picture.right, banner ? kFirstRoundBanner + round : picture.left};
        LoadTextureArchiveEntries(kLoadingGroup, shown);
    }
    DrawScreenTint(kBlack);
    DrawFullscreenOverlay(MakeTextureHandle(kLoadingGroup, picture.left), MakeTextureHandle(kLoadingGroup, picture.right),
                          kWhite);
    if (banner) {
        const Vec2 scale = LayoutScale();
        // The position is given as fractions of the screen size, so the banner keeps its place at
        // any resolution.
        QueueSprite(MakeTextureHandle(kLoadingGroup, kFirstRoundBanner + round), 0.3078f * float(ScreenWidth),
                    0.3792f * float(ScreenHeight), scale.x, scale.y, 0, 0, 0, kWhite);
    }
    PresentSpriteQueue();
    if (!loaded) ReleaseTextureGroup(kLoadingGroup);
}

// Returns the first file that failed to load, or null when all loaded. The order is machine
// models, then the switch to race resources, then each course model. A later failure never
// overwrites an earlier one, and the switch runs even when the machine models failed.
const char* CRaceServices::LoadRaceResources(int machine, int course, std::span<const int> racingMachines) {
    const char* damagedFile = KeepMachineModelsOf(racingMachines);
    if (const char* raceFile = SwitchToRaceResources(); !damagedFile) damagedFile = raceFile;
    for (int model : RaceModelsOf(machine, course)) {
        const char* modelFile = nullptr;
        // A model that is already loaded is not loaded again, but its textures are still
        // preloaded.
        if (!IsModelLoaded(model) && !LoadModelFully(model, modelFile) && !damagedFile) damagedFile = modelFile;
        PreloadModelTextures(model);
        CompactTextureMemory();  // the model file's bytes and the slack gone before the next
    }
    for (int model : PreloadedModelsOf(course)) PreloadModelTextures(model);
    CompactTextureMemory();
    return damagedFile;
}

void CRaceServices::ReportDamagedRaceData(const char* file) {
    std::fprintf(stderr, "race not started: %s did not load\n", file);
    ShowMessage(MessageNamingFile(kModelLoadFailedMessage, file), kWindowClass, platform::MessageStyle::Error);
    QuitRequested = 1;
}

void CRaceServices::UnloadRaceResources(int machine, int course) {
    // Only models that are still loaded are unloaded.
    for (int model : ModelsUnloadedAfterRace(machine, course))
        if (IsModelLoaded(model)) UnloadModel(model);
}

// Seconds from std::time, widened to 64 bits.
int64_t CRaceServices::Now() { return int64_t(std::time(nullptr)); }
void CRaceServices::WriteRecord() {
    const platform::SaveResult result = WriteRecordFile();
    // errno is read right after the write, so ReportSave sees the error the write left. Any call
    // in between could change it.
    ReportSave(kRecordFileName, result, errno);
}
