#pragma once
// Draws a frame with an SDL renderer: the window's, or a software renderer on
// a surface for headless screenshots. Art is loaded from SVG on first use at
// the size the sprite table gives.

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/canvas.h"
#include "runtime/sdl/art_loader.h"

namespace rt {

// The pixel format of the screenshot canvas and of every picture's texture.
inline constexpr Uint32 kCanvasFormat = SDL_PIXELFORMAT_ARGB8888;

class SdlCanvas final : public Canvas {
  public:
    explicit SdlCanvas(SDL_Renderer* renderer);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    void begin(Color background) override;
    void beginCovered(Color background) override;
    void sprite(const SpriteDraw& d) override;
    void text(const TextDraw& d) override;
    void rect(const Rect& r, Color c, double alpha, bool filled) override;
    void end() override {}

    // Loads every frame of every sprite and every font now; throws naming the
    // first one missing.
    void preloadAll(const std::function<bool(const Sprite&)>& which = {});
    // Rasterises all art on worker threads from now on (see ArtLoader), and
    // turns up to `perFrame` finished pictures into textures at each begin().
    void loadArtInBackground(int threads, int perFrame,
                             const std::vector<const Sprite*>& first = {});
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    SDL_Texture* frameTexture(const Sprite& s, int frame);
    TTF_Font* font(int id);
    struct CachedText;
    CachedText* textTexture(int font, std::string_view text, Color colour);

    SDL_Renderer* renderer_;
    std::unique_ptr<ArtLoader> loader_;
    int texturesPerFrame_ = 0;
    std::map<std::pair<std::string, int>, SDL_Texture*> frames_;
    std::vector<TTF_Font*> fonts_;
    struct CachedText {
        SDL_Texture* texture;
        int w, h;
        unsigned long lastUse;
    };
    std::map<std::tuple<int, std::string, std::uint32_t>, CachedText> texts_;
    unsigned long uses_ = 0;
};

} // namespace rt

namespace rt {

// A canvas-sized surface drawn by SDL's software renderer: headless
// screenshots, render tests and render benchmarks all draw through it.
class SoftwareCanvas {
  public:
    SoftwareCanvas();
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    SdlCanvas& canvas() { return *canvas_; }
    SDL_Surface* surface() const { return surface_; }
    // Finishes the frame drawn so far (the software renderer's present).
    void finish();
    // Writes the last finished frame as a PNG; false (with a message on
    // standard error) when the file cannot be written.
    bool savePng(const std::string& file);

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
};

} // namespace rt
