#pragma once
// What the race screen asks of the systems around it: sound effects, looped sounds and music,
// the race's models and textures and its loading picture, the best-time clock, the ranking record
// and the save file. The game's services call the real systems; the frame installs a subclass
// that also writes the save file (the race screen cannot reach the frame), and tests install a
// recording fake. Main thread only.

#include <cstdint>
#include <span>

class CRaceServices {
public:
    virtual ~CRaceServices() = default;

    // Sound effects (0..127) and the looped channels (0..49).
    virtual void PlayCue(int effect);
    virtual void MuteCues();
    virtual void UnmuteCues();
    virtual void ResetLoopedSounds();
    virtual void StartLoopedSound(int channel);
    virtual void SetLoopedSoundValue(int channel, int value);
    virtual void UpdateLoopedSounds();
    virtual void PauseLoopedSounds();
    virtual void ResumeLoopedSounds();
    virtual void StopLoopedSounds();

    // Music: index 0..167, or 10000 for the player's music of the course.
    virtual void PlayMusic(int index, int fadeMs, int startMb);
    virtual void StopMusic();
    virtual void StopAllMusic();
    virtual void FadeOutMusic(int ms);
    virtual void SetUserMusicChoice(int course);
    // Reads the built-in tracks a race on the course plays and keeps them until ReleaseRaceMusic,
    // so that starting one mid-race reads no file and takes no memory.
    virtual void HoldRaceMusic(int course);
    virtual void ReleaseRaceMusic();

    // The loading picture, shown at once: a course's picture pair with a championship round's
    // banner (round -1: none), or the attract demo's picture (course -1).
    virtual void ShowLoadingPicture(int course, int round);
    // The race's resources: the race textures, the machine's and the course's models, and the
    // models of the machines that race (those of the others are unloaded first). The data file of
    // the first that did not load whole (the race must not start); null when all did.
    virtual const char* LoadRaceResources(int machine, int course, std::span<const int> racingMachines);
    // Says that the race cannot start for the damaged data file (a message box naming it) and
    // ends the game through the common shutdown.
    virtual void ReportDamagedRaceData(const char* file);
    virtual void UnloadRaceResources(int machine, int course);

    // Seconds since 1970, the stamp of best times.
    virtual int64_t Now();
    // Rewrites "record.txt"; a failure is told on the screen and on standard error.
    virtual void WriteRecord();
    // Writes "save.dat", telling a failure the same way. The screens cannot reach the save file;
    // the frame's services can.
    virtual void SaveGame() {}
};

// The installed services (the plain ones until the frame or a test installs its own).
CRaceServices& RaceServices();
// Installs services that outlive their use; null restores the plain ones.
void SetRaceServices(CRaceServices* services);
