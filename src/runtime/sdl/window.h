#pragma once
// The desktop window: the 1024 x 768 canvas letterboxed at any window size,
// F11 for fullscreen, the mouse as the pointer, a touch screen as touch
// points 0 to 4, and the keys U, I, O and P.

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/input.h"
#include "runtime/sdl/renderer_choice.h"

namespace rt {

struct ArtPlan;
struct ArtSets;
struct RoomSounds;
using SoundPlan = std::vector<RoomSounds>;
class AudioDevice;
class FrameRecorder;
class Mixer;
class SdlCanvas;
struct Sprite;
class World;

// The paw print of a replayed touch: the window's own picture.
inline constexpr const char* kReplayPaw = "sprReplayPaw";

class Window {
  public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // `first`: the art the first room holds (its pictures and how large it
    // draws them), rasterised on worker threads from before the renderer is
    // made, which takes a while.
    bool open(const std::string& title, const ArtSets* first = nullptr,
              RendererChoice choice = RendererChoice::Automatic);
    // The renderer that draws the window, and why that one.
    const std::string& rendererName() const { return rendererName_; }
    const std::string& rendererReason() const { return rendererReason_; }
    void attachAudio(Mixer& mixer);
    // Starts rasterising the art on worker threads: the current room's, then
    // that of the rooms it leads to. With a plan, each room change lets go of
    // the art no longer one step away; without one, every picture is kept.
    // With a sound plan, the mixer makes the sounds of the room on screen
    // (off the game's thread) and lets the others go at each room change.
    void loadArt(World& world, const ArtPlan* plan = nullptr, const SoundPlan* sounds = nullptr);
    // The canvas the window draws with; null until open() made it. A page
    // (no worker threads) makes its held art ahead through it.
    SdlCanvas* canvas() const { return canvas_.get(); }
    // Handles pending events; returns false when the window was closed.
    bool pump(const std::function<void(const RawEvent&)>& deliver);
    void drawFrame(World& world); // records the game's frame
    // A soft paw print over the frame at each point, in canvas pixels: where
    // a replayed script holds its touch points down.
    void drawPaws(const std::vector<std::pair<double, double>>& points);
    // Draws the recorded frame where it differs from the last one, and shows
    // it on the window; a frame that shows nothing new is not presented again
    // (unless the window needs its picture back). On the software renderer,
    // with the canvas filling the window, the frame is drawn straight onto
    // the window's own pixels, which keep the last frame, and only what
    // changed is shown anew; otherwise it is drawn into the canvas texture
    // and copied onto the window.
    void present();
    // Writes the next presented frame, as the window's canvas holds it, to
    // these PNG files (each whole or not at all, like a headless screenshot).
    void shootNextFrame(std::vector<std::string> files) { shots_ = std::move(files); }
    // How many of the canvas's pixels the window shows otherwise than
    // `drawnWhole` holds them (the same frame drawn whole elsewhere, at the
    // canvas's pixel size, in 32-bit RGB); -1 when the window's pixels cannot
    // be read or the sizes differ.
    long pixelsNotShown(const SDL_Surface* drawnWhole);
    // Where the canvas lies in the window, in the window's pixels.
    SDL_Rect canvasArea() const;
    SDL_Window* handle() const { return window_; }
    // Why the first screenshot that could not be written was not; empty when all were.
    const std::string& shotError() const { return shotError_; }
    // One line a room entered: how long its first frame and the slowest of
    // its first frames took to draw and present, and the art held then.
    void reportArt(std::FILE* out) const;

  private:
    int touchPointFor(SDL_FingerID finger, bool allocate);
    void bindTarget();
    void presentOntoWindow();
    // The canvas's pixels as the window holds them, in `format`; false when
    // they cannot be read.
    bool readCanvas(Uint32 format, void* pixels, int pitch);
    void writeShots();
    void timePresent(bool shot);
    void fitToWindow();
    void holdRoomArt(World& world);
    void toLogical(float nx, float ny, double& x, double& y) const;
    bool makeRenderer(RendererChoice choice);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* target_ = nullptr;
    std::string rendererName_, rendererReason_;
    std::vector<std::string> shots_;
    std::string shotError_;
    std::unique_ptr<SdlCanvas> canvas_;
    std::unique_ptr<FrameRecorder> frames_;
    bool wholeFrames_ = false; // the software renderer's blits are drawn whole, never clipped
    // The software renderer draws straight onto the window's surface, whose
    // pixels keep the frame drawn last until the surface is made anew, where
    // the canvas fills the window; a letterboxed one keeps its texture.
    bool ontoWindowSurface_ = false; // the window's surface can be drawn on
    bool direct_ = false;            // and the canvas fills it: drawn there
    SDL_Surface* surface_ = nullptr;
    void* surfacePixels_ = nullptr;
    int surfaceW_ = 0, surfaceH_ = 0;
    bool marginsStale_ = true;         // the margins beside a letterboxed canvas are to be cleared
    std::vector<SDL_Rect> shownRects_; // the patches of a frame, in the window's pixels
    bool presentAgain_ = true;         // the window was uncovered, resized or lost its picture
    std::unique_ptr<AudioDevice> audio_;
    std::array<SDL_FingerID, kTouchPoints> fingers_{};
    std::array<bool, kTouchPoints> fingerUsed_{};
    bool mouseDown_ = false;
    // The canvas texture has the window's pixels; the art is made to match.
    // On the window's surface, the canvas lies at targetX_, targetY_.
    int targetW_ = 0, targetH_ = 0;
    int targetX_ = 0, targetY_ = 0;
    bool resized_ = true;
    const ArtPlan* plan_ = nullptr;
    const SoundPlan* sounds_ = nullptr;
    int heldRoom_ = -1;
    struct RoomFrames {
        std::string room;
        int frames = 0;
        double firstMs = 0, longestMs = 0, totalMs = 0;
        double heldMb = 0;
        double readyMs = -1; // from the room's first frame until its held art was all made
        std::chrono::steady_clock::time_point entered{};
    };
    static constexpr int kTimedFrames = 30;
    std::vector<RoomFrames> roomFrames_;
    std::chrono::steady_clock::time_point drawStart_{};
};

} // namespace rt
