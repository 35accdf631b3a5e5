#pragma once
// The desktop window: the 1024 x 768 canvas letterboxed at any window size,
// F11 for fullscreen, the mouse as the pointer, a touch screen as touch
// points 0 to 4, and the keys U, I, O and P.

#include <SDL.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/input.h"

namespace rt {

class AudioDevice;
class FrameRecorder;
class Mixer;
class SdlCanvas;
class World;

// The paw print of a replayed touch: the window's own picture.
inline constexpr const char* kReplayPaw = "sprReplayPaw";

class Window {
  public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool open(const std::string& title);
    void attachAudio(Mixer& mixer);
    // Starts rasterising the art, the current room's first.
    void loadArt(World& world);
    // Handles pending events; returns false when the window was closed.
    bool pump(const std::function<void(const RawEvent&)>& deliver);
    void drawFrame(World& world); // records the game's frame
    // A soft paw print over the frame at each point, in canvas pixels: where
    // a replayed script holds its touch points down.
    void drawPaws(const std::vector<std::pair<double, double>>& points);
    // Draws the recorded frame into the canvas texture where it differs from
    // the last one, and shows it on the window; a frame that shows nothing new
    // is not presented again (unless the window needs its picture back).
    void present();

  private:
    int touchPointFor(SDL_FingerID finger, bool allocate);
    void toLogical(float nx, float ny, double& x, double& y) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
    std::unique_ptr<FrameRecorder> frames_;
    bool wholeFrames_ = false; // the software renderer's blits are drawn whole, never clipped
    bool presentAgain_ = true; // the window was uncovered, resized or lost its picture
    std::unique_ptr<AudioDevice> audio_;
    std::array<SDL_FingerID, kTouchPoints> fingers_{};
    std::array<bool, kTouchPoints> fingerUsed_{};
    bool mouseDown_ = false;
};

} // namespace rt
