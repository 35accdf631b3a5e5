#include "runtime/sdl/audio_device.h"

#include "runtime/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <type_traits>

namespace rt {
namespace {

static_assert(std::is_same_v<SDL_AudioDeviceID, std::uint32_t>);

// 512 samples is about 12 ms: small enough that a paw on a button is heard at
// once, large enough that the device thread is not woken needlessly often.
constexpr Uint16 kDeviceBufferSamples = 512;

void SDLCALL feed(void* userdata, Uint8* stream, int len) {
    // SDL hands us a buffer in exactly the format we asked for (no changes allowed),
    // aligned for float samples.
    auto* mixer = static_cast<Mixer*>(userdata);
    mixer->pull(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float));
}

void warnSilent(const char* reason) {
    std::string line = (reason != nullptr && *reason != '\0') ? reason : "unknown error";
    // One warning means one line, whatever SDL's message holds.
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::fprintf(stderr, "pawplay: no audio device (%s); playing silently\n", line.c_str());
}

} // namespace

AudioDevice::~AudioDevice() {
    close();
}

bool AudioDevice::open(Mixer& mixer) {
    close();

    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            warnSilent(SDL_GetError());
            return false;
        }
        ownsSubsystem_ = true;
    }

    SDL_AudioSpec want{};
    want.freq = Mixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kDeviceBufferSamples;
    want.callback = feed;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the card wants, so feed() always gets our
    // format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        warnSilent(SDL_GetError());
        if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
        return false;
    }

    device_ = id;
    mixer_ = &mixer;
    // Output goes on before the device starts pulling, so its first callback finds a live queue.
    mixer.enableOutput(true);
    mixer.prerenderInBackground();
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::close() {
    if (device_ != 0) {
        // Closing waits for a running callback, so the mixer is no longer touched afterwards.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        mixer_->enableOutput(false);
        mixer_ = nullptr;
    }
    if (ownsSubsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ownsSubsystem_ = false;
    }
}

} // namespace rt
