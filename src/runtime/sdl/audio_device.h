#pragma once
// The sound card end of the mixer. It only plays back what the mixer has
// queued, so the game behaves the same whether or not a device is open.

#include <cstdint>

namespace rt {

class Mixer;

class AudioDevice {
  public:
    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    // Opens SDL's default audio device (float32 mono 44100, small buffer) pulling from `mixer`, and
    // enables the mixer's output. When no device can be opened, prints ONE warning line to stderr
    // ("pawplay: no audio device (REASON); playing silently") and returns false; the game goes on
    // silently. Initialises SDL's audio subsystem itself if needed. `mixer` must outlive the open
    // device.
    bool open(Mixer& mixer);
    // Stops the device and switches the mixer back to headless. Safe to call when not open.
    void close();

  private:
    std::uint32_t device_ = 0; // SDL_AudioDeviceID; 0 when closed
    Mixer* mixer_ = nullptr;
    bool ownsSubsystem_ = false; // we initialised SDL audio, so we shut it down
};

} // namespace rt
