#pragma once
// Sound output: a device that pulls frames from a Mixer on SDL's audio thread. When no audio
// device can be opened there is no output; the game goes on silently.

#include <memory>

#include "platform/mixer.h"

namespace platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

// Opens the default device as 16-bit stereo at the mixer's rate (SDL converts when the device
// differs) and starts pulling. Null when there is no device; the mixer must outlive the output.
std::unique_ptr<AudioOutput> OpenAudioOutput(Mixer& mixer);

}  // namespace platform
