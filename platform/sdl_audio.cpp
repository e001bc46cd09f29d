/*
 * Opens the default SDL audio device as 16-bit stereo and has SDL's audio thread pull frames from
 * a Mixer through the Pull callback. The returned SdlAudioOutput owns the device and the audio
 * subsystem reference, and releases both when destroyed.
 */
#include "platform/sdl_audio.h"

#include <SDL.h>

namespace platform {

namespace {

void Pull(void* userdata, Uint8* stream, int bytes) {
    // A stereo 16-bit frame is 4 bytes, so a 4096-byte request asks the mixer for 1024 frames.
    static_cast<Mixer*>(userdata)->Render(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

class SdlAudioOutput final : public AudioOutput {
public:
    explicit SdlAudioOutput(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlAudioOutput() override {
        // The device is closed before the subsystem reference is released, balancing the init in
        // OpenAudioOutput.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenAudioOutput(Mixer& mixer) {
    // No device is no failure: the game runs silently, so nothing is reported.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = mixer.OutputRate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // A device opens paused, and unpausing starts the callbacks.
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlAudioOutput>(device);
}

}  // namespace platform
