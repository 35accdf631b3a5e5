#pragma once
// Draws a frame with an SDL renderer: the window's, or a software renderer on
// a surface for headless screenshots. Art is loaded from SVG on first use at
// the size the sprite table gives times the art scale (the window's pixels
// per canvas pixel), and a picture the room on screen draws larger, at the
// largest scale it grows to as well; text is rendered at the art scale too.
// Drawing stays in canvas pixels whatever size a picture was made at.

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/canvas.h"
#include "runtime/room_art.h"
#include "runtime/sdl/art_loader.h"
#include "runtime/sdl/smooth_scale.h"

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
    // Rasterises the art asked for by holdArt() and setArtScale() on worker
    // threads from now on (see ArtLoader), and turns up to `perFrame`
    // finished pictures into textures at each begin().
    void startArtWorkers(int threads, int perFrame);
    // Takes workers started before the canvas, with what they were asked
    // for; startArtWorkers() then keeps them.
    void useArtWorkers(std::unique_ptr<ArtLoader> loader);
    // Without workers (a page has one thread): held pictures are made one at
    // a time by makeOneAhead(), called in the idle time between frames, the
    // room on screen first, then the rooms ahead. A picture held at another
    // size keeps drawing until it is made again.
    void makeAheadWhenIdle() { idleMaking_ = true; }
    // Makes one held picture that is missing or of another size, of the room
    // on screen or, with `soon`, of the rooms ahead too; false when there is
    // none (or workers make them).
    bool makeOneAhead(bool soon);
    // The picture makeOneAhead() would make next, without making it: false
    // when there is none. A page that makes a large one in steps hands it
    // over with adoptAhead() once it is whole.
    bool nextAhead(bool soon, ArtKey& key) const;
    // Without workers, in the idle time between frames: opens the next font
    // not open yet, or makes the glyphs of up to `most` more of the
    // characters the game writes (the printable ASCII ones), so that a room's
    // first text does not make them in its frame. How much it did, in
    // glyphs, an opening counted as kFontOpenGlyphs; 0 once all are made.
    int warmFonts(int most);
    // True when warmFonts() has nothing left to do.
    bool fontsWarm() const;
    // What the next warmFonts() needs at least: kFontOpenGlyphs when it
    // opens a font, else a glyph.
    int nextWarmGlyphs() const;
    static constexpr int kFontOpenGlyphs = 40;
    // Takes a picture made for nextAhead() (the canvas owns it from now on);
    // one no longer held at that size, by a room change since, is let go.
    void adoptAhead(const ArtKey& key, SDL_Surface* surface);
    // Whether the picture is held at that size and not made at it yet.
    bool wantsAhead(const ArtKey& key) const;
    // Holds the frames of `now` (the room on screen) at the art scale and of
    // `soon` (the rooms it leads to) at most at the canvas's own size, and
    // lets every other picture go. Missing ones are made in the background
    // when workers run; whatever is drawn without being held is made on the
    // spot, and let go at the next call. Until the first call every picture
    // made is kept.
    // `grown`: pictures of `now` that the room draws larger than 1, made at
    // the largest scale each reaches (the rooms ahead stay at canvas size).
    // `frames`: pictures of which only those frames are held.
    // `soonWhole`: the rooms ahead are one room, the only way on, whose
    // backdrop is then held at the canvas's size, not smaller (see keySoon()).
    void holdArt(const std::vector<const Sprite*>& now, const std::vector<const Sprite*>& soon,
                 const std::vector<ArtGrowth>& grown = {},
                 const std::vector<ArtFrames>& frames = {}, bool soonWhole = false);
    // The same growth for a canvas that keeps every picture (holdArt() never
    // called): pictures made at another size are made again.
    void growArt(const std::vector<ArtGrowth>& grown);
    // Pixels per canvas pixel of the art and text made from now on. Held
    // pictures are made again at the new size in the background; the old
    // ones draw until then.
    void setArtScale(double scale);
    double artScale() const { return artScale_; }
    // Frames that have a texture now, and their bytes (4 per pixel).
    std::size_t heldFrames() const { return frames_.size(); }
    std::size_t heldBytes() const;
    // The texture's size in pixels, or {0, 0} when the frame has none.
    std::pair<int, int> heldSize(const Sprite& s, int frame) const;
    // True when no held picture is still to be made (always without workers).
    bool artSettled();
    // True when the drawing is a plain copy of its picture's pixels, neither
    // scaled by its own scale nor by the renderer's: SDL's software renderer
    // then gives the same pixels whether the copy is clipped to a patch or
    // not (a scaled copy rounds its first pixel from the clip's edge; a
    // turned or mirrored one is turned whole first, then copied).
    bool copiesOneToOne(const SpriteDraw& d);
    bool copiesOneToOne(const TextDraw& d) const;
    // The canvas area a text can touch, shadow and all (turned, it lies on
    // the other side of its anchor); false when it cannot be made.
    bool textPlace(const TextDraw& d, Rect& out);
    // Keeps a picture drawn larger or smaller as a copy made at that size in
    // whole pixels (SDL's software renderer scales a copy to whole pixels,
    // and scales it the same way whatever the position), so that drawing it
    // is a plain copy that a clip cuts exactly. The copy is scaled first and
    // blended when drawn, as SDL draws a scaled picture that crosses the
    // canvas's edge; inside the canvas SDL's own pixels differ from that by
    // up to 4 of 255 on the picture's soft edges. Only pictures up to 512 KB
    // at their drawn size are kept; the copies are let go when the room's
    // art is held anew, and the oldest first past 8 MB or 128 copies. A
    // larger picture is scaled in view (scalesInView()), which also cuts
    // exactly; its pictures are then streaming textures, readable.
    void keepScaledCopies(bool keep);
    // The pixel format of what the canvas draws onto (kCanvasFormat unless
    // told): the window's canvas texture may take the window's own format.
    void drawsOnto(Uint32 format) { targetFormat_ = format; }
    // The window's own surface, which the renderer draws on when it has no
    // target texture; the canvas lies in `area` of it (window pixels). A
    // frame's clear fills that area only, and a picture scaled in view
    // writes its rows straight into the surface's pixels there. Null: the
    // renderer's target is a texture or a surface of the canvas's own size.
    void drawsOntoWindow(SDL_Surface* surface, const SDL_Rect& area) {
        window_ = surface;
        windowArea_ = area;
    }
    std::size_t scaledCopies() const { return scaled_.size(); }
    std::size_t scaledCopyBytes() const { return scaledBytes_; }
    // True when drawing in canvas pixels is drawing in the target's pixels.
    bool drawsUnscaled() const;
    // True once since a picture already on screen was replaced by one made
    // anew (at a new art scale, or larger for the room on screen): a frame
    // that shows nothing new must still be drawn again to show it.
    bool takeRemade() { return std::exchange(remade_, false); }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    using FrameId = std::pair<const Sprite*, int>;
    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        // The columns of each row that are not wholly see-through, found
        // when the picture is first scaled in view.
        SeenColumns seen;
    };
    SDL_Texture* frameTexture(const Sprite& s, int frame);
    // The copy of `tex` (the frame's picture) at w x h, made when missing;
    // null when it is not kept (too large, or it cannot be made).
    SDL_Texture* scaledCopy(const Sprite& s, int frame, SDL_Texture* tex, int w, int h);
    bool keepsScaledCopy(int w, int h) const;
    Uint32 targetFormat_ = kCanvasFormat;
    SDL_Surface* window_ = nullptr;
    SDL_Rect windowArea_{0, 0, 0, 0};
    // True when this frame draws onto the window's surface (see drawsOntoWindow()).
    bool ontoWindow() const;
    // Whether a picture too large to keep a copy of is scaled in view: only
    // the part of it that lands inside the target and the clip is scaled, by
    // smoothScalePart() into a band texture, and blended from there by SDL,
    // as SDL blends the picture it scales whole (onto the window's surface,
    // untinted and unfaded, straight into its pixels). False when the picture's
    // texture cannot be read or the sizes are beyond it (SDL scales it then).
    bool scalesInView(const Sprite& s, int frame, float w, float h) const;
    static bool readableForScaling(SDL_Texture* tex);
    bool scaleInView(Picture& p, const SDL_Rect& at, const SpriteDraw& d);
    // The rows of `part` (in the canvas's pixels of the window) of a picture
    // scaled in view at `at`, straight into the window surface's pixels.
    bool scaleOntoWindow(Picture& p, SDL_Texture* tex, const SDL_Rect& at, const SDL_Rect& part,
                         bool blendHere);
    // The picture's pixels locked for reading as `src`, its seen columns found
    // the first time; unlock the texture after. False when it cannot be read.
    bool lockForScaling(Picture& p, SDL_Texture* tex, ScaleSource& src);
    // Rows of a picture scaled in view: blended by SDL (with their alpha), or
    // by our own pass (in the target's format, copied onto it as they are).
    struct Band {
        SDL_Texture* texture = nullptr;
        Uint32 format = 0;
        int width = 0;
    };
    Band sdlBand_, ownBand_;
    SDL_Texture* bandFor(Band& band, Uint32 format, int width);
    // What lies beneath the band `to` of a picture scaled in view (drawn at
    // `at`), read into the band where the picture does not hide it.
    bool readBeneath(const ScaleSource& src, const SDL_Rect& at, const SDL_Rect& inPicture,
                     const SDL_Rect& to, void* out, int outPitch);
    void forgetScaledCopies(const Sprite* s, int frame); // of one frame; all with s null
    // The size a frame is made at for the room on screen, or for the rooms ahead.
    ArtKey keyNow(const Sprite& s, int frame) const;
    ArtKey keySoon(const Sprite& s, int frame) const;
    // A backdrop ahead is made smaller from a sixth of the canvas up.
    static constexpr double kLargeSoonArea = double(kCanvasWidth) * kCanvasHeight / 6;
    void adopt(const ArtKey& key, SDL_Surface* surface);
    void settle();
    static void trimMemory();
    TTF_Font* font(int id);
    struct CachedText;
    CachedText* textTexture(int font, std::string_view text, Color colour);

    SDL_Renderer* renderer_;
    std::unique_ptr<ArtLoader> loader_;
    bool idleMaking_ = false;
    int texturesPerFrame_ = 0;
    double artScale_ = 1;
    int largestTexture_ = 0; // the renderer's largest texture side; 0: no limit
    std::map<const Sprite*, double> growth_;
    std::map<const Sprite*, std::vector<int>> someFrames_;
    // The frames of the sprite that are held: all, or those holdArt() named.
    std::vector<int> heldFramesOf(const Sprite& s) const;
    std::map<FrameId, Picture> frames_;
    // Held frames and the size each should have, the room on screen first;
    // empty with heldAll_ until holdArt() is called.
    bool heldAll_ = true;
    std::vector<const Sprite*> now_, soon_;
    bool soonWhole_ = false;
    std::vector<ArtKey> wanted_;
    std::map<FrameId, std::size_t> wantedIndex_;
    bool trimPending_ = false;
    bool remade_ = false;
    // Opened at the art scale's pixel size: a text's texture has the
    // window's pixels and is drawn at its size in canvas pixels.
    std::vector<TTF_Font*> fonts_;
    unsigned fontDpi_ = 72;
    // How far warmFonts() got: the font, and the characters of it made.
    std::size_t warmFont_ = 0, warmChars_ = 0;
    void closeFonts();
    struct CachedText {
        SDL_Texture* texture;
        int w, h;
        unsigned long lastUse;
    };
    std::map<std::tuple<int, std::string, std::uint32_t>, CachedText> texts_;
    unsigned long uses_ = 0;
    struct ScaledCopy {
        SDL_Texture* texture;
        std::size_t bytes;
        unsigned long lastUse;
    };
    bool keepScaled_ = false;
    // By sprite, frame, width and height in the target's pixels.
    std::map<std::tuple<const Sprite*, int, int, int>, ScaledCopy> scaled_;
    std::size_t scaledBytes_ = 0;
};

} // namespace rt

namespace rt {

// A canvas-sized surface drawn by SDL's software renderer: headless
// screenshots, render tests and render benchmarks all draw through it.
// The surface as the bytes of a PNG file; false with `error` set.
bool encodePng(SDL_Surface* surface, std::string& png, std::string& error);

// At a pixel scale above 1 the surface has that many pixels per canvas
// pixel, as a large window has, and the art is made to match.
class SoftwareCanvas {
  public:
    // `format`: a 32-bit format of SDL's; the window's canvas texture may
    // have the window's RGB888 instead of kCanvasFormat.
    explicit SoftwareCanvas(double pixelScale = 1, Uint32 format = kCanvasFormat);
    ~SoftwareCanvas();
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    SdlCanvas& canvas() { return *canvas_; }
    SDL_Surface* surface() const { return surface_; }
    // Finishes the frame drawn so far (the software renderer's present).
    void finish();
    // Writes the last finished frame as a PNG, whole or not at all; false,
    // with `error` one line that says why, when it cannot be written.
    bool savePng(const std::string& file, std::string& error);

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
};

} // namespace rt
