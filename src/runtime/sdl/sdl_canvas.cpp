#include "runtime/sdl/sdl_canvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "runtime/font.h"
#include "runtime/output_file.h"
#include "runtime/quote.h"
#include "runtime/sdl/smooth_scale.h"
#include "runtime/sprite.h"

namespace rt {
namespace {
constexpr std::size_t kTextCacheLimit = 256;
// A pulsing button or a sign growing in steps needs a few dozen sizes. A
// large picture that grows and shrinks all the time (the party's cat) would
// need a copy at each of a hundred sizes, several MB each: only the part of
// it in view is scaled as it is drawn, band by band (see smooth_scale.h).
constexpr std::size_t kScaledCopiesBytes = 8u << 20;
constexpr std::size_t kScaledCopiesLimit = 128;
constexpr std::size_t kLargestScaledCopy = 512u << 10;
// Rows of a picture scaled in view per band: a band is blended onto the
// canvas while it is still in the cache, and the scratch stays small.
constexpr int kScaleBandRows = 32;

std::uint8_t byteAlpha(double a) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
}
} // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start the font renderer: ") + TTF_GetError());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // A grown picture at a large window's scale can pass what a graphics
    // card takes in one texture.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        largestTexture_ = std::min(info.max_texture_width, info.max_texture_height);
}

SdlCanvas::~SdlCanvas() {
    loader_.reset();
    forgetScaledCopies(nullptr, 0);
    for (Band* band : {&sdlBand_, &ownBand_})
        if (band->texture) SDL_DestroyTexture(band->texture);
    for (auto& [key, p] : frames_) SDL_DestroyTexture(p.texture);
    closeFonts();
}

void SdlCanvas::closeFonts() {
    for (auto& [key, t] : texts_) SDL_DestroyTexture(t.texture);
    texts_.clear();
    for (TTF_Font*& f : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    warmFont_ = warmChars_ = 0;
}

namespace {
constexpr std::string_view kPrintable =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
} // namespace

bool SdlCanvas::fontsWarm() const {
    if (loader_ || !idleMaking_) return true;
    const std::size_t count = fonts().all().size();
    return warmFont_ >= count || (warmFont_ + 1 == count && warmChars_ >= kPrintable.size());
}

int SdlCanvas::nextWarmGlyphs() const {
    const std::size_t next = warmChars_ >= kPrintable.size() ? warmFont_ + 1 : warmFont_;
    return next < fonts_.size() && fonts_[next] ? 1 : kFontOpenGlyphs;
}

int SdlCanvas::warmFonts(int most) {
    if (fontsWarm() || most < nextWarmGlyphs()) return 0;
    if (warmChars_ >= kPrintable.size()) {
        ++warmFont_;
        warmChars_ = 0;
    }
    if (fonts_.size() <= warmFont_ || !fonts_[warmFont_]) {
        font(static_cast<int>(warmFont_));
        return kFontOpenGlyphs;
    }
    // SDL_ttf keeps each glyph it renders: these come from there from now on.
    const std::size_t n = std::min(static_cast<std::size_t>(most), kPrintable.size() - warmChars_);
    const std::string some(kPrintable.substr(warmChars_, n));
    if (SDL_Surface* s =
            TTF_RenderUTF8_Blended(fonts_[warmFont_], some.c_str(), SDL_Color{255, 255, 255, 255}))
        SDL_FreeSurface(s);
    warmChars_ += n;
    return static_cast<int>(n);
}

void SdlCanvas::begin(Color bg) {
    beginCovered(bg);
    if (ontoWindow()) {
        // SDL's clear fills the whole window, margins and all: the canvas's
        // area is filled instead, with the same pixel the clear would write.
        // The renderer leaves the surface clipped to where it drew last.
        SDL_RenderFlush(renderer_);
        SDL_SetClipRect(window_, nullptr);
        SDL_FillRect(window_, &windowArea_, SDL_MapRGBA(window_->format, bg.r, bg.g, bg.b, 255));
        return;
    }
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
}

bool SdlCanvas::ontoWindow() const {
    // A scaled copy being made draws onto its own texture meanwhile.
    return window_ && window_->format->BytesPerPixel == 4 && !SDL_GetRenderTarget(renderer_);
}

void SdlCanvas::beginCovered(Color) {
    // Finished pictures become textures a few at a time, between frames.
    if (!loader_) return;
    const std::vector<ArtLoader::Finished> finished = loader_->ready(texturesPerFrame_);
    if (!finished.empty()) trimPending_ = true;
    for (const ArtLoader::Finished& f : finished) {
        const FrameId id{f.key.sprite, f.key.frame};
        const auto want = wantedIndex_.find(id);
        const bool wanted =
            heldAll_ || (want != wantedIndex_.end() && wanted_[want->second] == f.key);
        const auto have = frames_.find(id);
        if (!wanted ||
            (have != frames_.end() && have->second.w == f.key.w && have->second.h == f.key.h)) {
            SDL_FreeSurface(f.surface);
            continue;
        }
        if (have != frames_.end()) remade_ = true;
        adopt(f.key, f.surface);
    }
    // The workers' scratch memory and the surfaces that became textures go
    // back to the system once the batch is done.
    if (trimPending_ && finished.empty() && loader_->idle()) {
        trimPending_ = false;
        trimMemory();
    }
}

void SdlCanvas::trimMemory() {
#ifdef __GLIBC__
    // glibc keeps freed pages of a picture's size in each thread's arena.
    malloc_trim(0);
#endif
}

void SdlCanvas::adopt(const ArtKey& key, SDL_Surface* surface) {
    const Sprite& s = *key.sprite;
    // The pictures come in the SVG reader's byte order; converted once to the
    // canvas's own, no blit has to convert them again pixel by pixel.
    if (surface && surface->format->format != kCanvasFormat) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, kCanvasFormat, 0);
        if (converted) {
            SDL_FreeSurface(surface);
            surface = converted;
        }
    }
    SDL_Texture* tex = nullptr;
    // On the software renderer a picture is scaled in view by our own code,
    // which reads its pixels: a streaming texture lends them (the same
    // surface as a static one, drawn the same). A picture drawn without
    // blending takes the target's format when that is 32-bit RGB (the same
    // bytes, its alpha unread), so that drawing it is a copy of memory.
    if (keepScaled_ && surface && surface->format->format == kCanvasFormat) {
        const Uint32 format =
            s.opaque && targetFormat_ == SDL_PIXELFORMAT_RGB888 ? targetFormat_ : kCanvasFormat;
        tex = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, surface->w,
                                surface->h);
        if (tex && SDL_UpdateTexture(tex, nullptr, surface->pixels, surface->pitch) != 0) {
            SDL_DestroyTexture(tex);
            tex = nullptr;
        }
    }
    if (!tex) tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!tex)
        throw std::runtime_error("cannot make a texture of " + s.name + ": " + SDL_GetError());
    SDL_SetTextureBlendMode(tex, s.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Picture& p = frames_[{key.sprite, key.frame}];
    if (p.texture) {
        forgetScaledCopies(key.sprite, key.frame);
        SDL_DestroyTexture(p.texture);
    }
    p = Picture{tex, key.w, key.h, {}};
}

ArtKey SdlCanvas::keyNow(const Sprite& s, int frame) const {
    const auto grown = growth_.find(&s);
    const double growth = grown == growth_.end() ? 1.0 : grown->second;
    return artKey(s, frame, artScale_ * growth, largestTexture_);
}

ArtKey SdlCanvas::keySoon(const Sprite& s, int frame) const {
    // The rooms one step away are made no larger than the canvas: they are
    // many, and the room on screen is made again at full size when it comes.
    // Their backdrops are made at half that, a quarter of the memory: soft
    // for the moment it takes to make them again, which on a smooth backdrop
    // is hard to see, while sprites, whose edges would show it, stay sharp.
    // A room with one way on holds that room's backdrop whole: it is sure to
    // come, and then shows sharp from its first frame with nothing to make.
    const double backdrop =
        !soonWhole_ && s.opaque && double(s.width) * s.height >= kLargeSoonArea ? 0.5 : 1.0;
    return artKey(s, frame, std::min(artScale_, 1.0) * backdrop, largestTexture_);
}

SDL_Texture* SdlCanvas::frameTexture(const Sprite& s, int frame) {
    if (auto it = frames_.find({&s, frame}); it != frames_.end()) return it->second.texture;
    // Not made yet: at the size it is held at, else as the room on screen needs it.
    ArtKey key = keyNow(s, frame);
    if (const auto want = wantedIndex_.find({&s, frame}); want != wantedIndex_.end())
        key = wanted_[want->second];
    adopt(key, loader_ ? loader_->take(key) : ArtLoader::rasterise(key));
    return frames_[{&s, frame}].texture;
}

void SdlCanvas::useArtWorkers(std::unique_ptr<ArtLoader> loader) {
    if (!loader_) loader_ = std::move(loader);
}

void SdlCanvas::startArtWorkers(int threads, int perFrame) {
    if (!loader_) loader_ = std::make_unique<ArtLoader>(threads);
    texturesPerFrame_ = perFrame;
    settle();
}

std::vector<int> SdlCanvas::heldFramesOf(const Sprite& s) const {
    if (const auto some = someFrames_.find(&s); some != someFrames_.end()) return some->second;
    std::vector<int> all(static_cast<std::size_t>(std::max(s.frames, 0)));
    for (int f = 0; f < s.frames; ++f) all[static_cast<std::size_t>(f)] = f;
    return all;
}

void SdlCanvas::holdArt(const std::vector<const Sprite*>& now,
                        const std::vector<const Sprite*>& soon, const std::vector<ArtGrowth>& grown,
                        const std::vector<ArtFrames>& frames, bool soonWhole) {
    heldAll_ = false;
    now_ = now;
    soon_ = soon;
    soonWhole_ = soonWhole;
    someFrames_.clear();
    for (const ArtFrames& f : frames) {
        std::vector<int>& held = someFrames_[f.sprite];
        for (const int frame : f.frames)
            if (frame >= 0 && frame < f.sprite->frames) held.push_back(frame);
    }
    growth_.clear();
    for (const ArtGrowth& g : grown) growth_[g.sprite] = std::max(g.largest, 1.0);
    // A new room: the sizes the last one drew its pictures at are of no more use.
    forgetScaledCopies(nullptr, 0);
    settle();
}

void SdlCanvas::growArt(const std::vector<ArtGrowth>& grown) {
    std::map<const Sprite*, double> growth;
    for (const ArtGrowth& g : grown) growth[g.sprite] = std::max(g.largest, 1.0);
    if (growth == growth_) return;
    growth_ = std::move(growth);
    settle();
}

void SdlCanvas::setArtScale(double scale) {
    if (scale == artScale_) return;
    artScale_ = scale;
    forgetScaledCopies(nullptr, 0);
    // Text is rendered anew at the new scale's pixel size.
    closeFonts();
    fontDpi_ = static_cast<unsigned>(std::lround(72 * scale));
    settle();
}

void SdlCanvas::settle() {
    wanted_.clear();
    wantedIndex_.clear();
    auto hold = [this](const ArtKey& key) {
        if (wantedIndex_.emplace(FrameId{key.sprite, key.frame}, wanted_.size()).second)
            wanted_.push_back(key);
    };
    if (heldAll_) {
        for (const auto& [id, p] : frames_) hold(keyNow(*id.first, id.second));
    } else {
        for (const Sprite* s : now_)
            for (const int f : heldFramesOf(*s)) hold(keyNow(*s, f));
        // A room just left is made smaller again in the background.
        for (const Sprite* s : soon_)
            for (const int f : heldFramesOf(*s)) hold(keySoon(*s, f));
        bool released = false;
        for (auto it = frames_.begin(); it != frames_.end();) {
            if (wantedIndex_.count(it->first)) {
                ++it;
                continue;
            }
            forgetScaledCopies(it->first.first, it->first.second);
            SDL_DestroyTexture(it->second.texture);
            it = frames_.erase(it);
            released = true;
        }
        if (released) trimMemory();
    }
    // Made ahead in idle time: every picture held keeps drawing, at whatever
    // size it has, until makeOneAhead() makes it again.
    if (!loader_ && idleMaking_) return;
    // Without workers nothing is made ahead: a picture of another size is
    // let go, and made again at the size wanted when it is next drawn.
    if (!loader_) {
        for (auto it = frames_.begin(); it != frames_.end();) {
            const ArtKey& k = wanted_[wantedIndex_.at(it->first)];
            if (it->second.w == k.w && it->second.h == k.h) {
                ++it;
                continue;
            }
            forgetScaledCopies(it->first.first, it->first.second);
            SDL_DestroyTexture(it->second.texture);
            it = frames_.erase(it);
        }
        return;
    }
    // Keeping every picture and holding none yet: nothing to ask for, and
    // nothing to call off of what the workers were given before.
    if (heldAll_ && wanted_.empty()) return;
    std::vector<ArtKey> missing;
    for (const ArtKey& k : wanted_) {
        const auto have = frames_.find({k.sprite, k.frame});
        if (have == frames_.end() || have->second.w != k.w || have->second.h != k.h)
            missing.push_back(k);
    }
    loader_->request(missing);
}

bool SdlCanvas::makeOneAhead(bool soon) {
    ArtKey key;
    if (!nextAhead(soon, key)) return false;
    adoptAhead(key, ArtLoader::rasterise(key));
    return true;
}

bool SdlCanvas::nextAhead(bool soon, ArtKey& key) const {
    if (loader_ || !idleMaking_) return false;
    // The room on screen's pictures come first in the list.
    std::size_t own = 0;
    for (const Sprite* s : now_) own += heldFramesOf(*s).size();
    for (std::size_t i = 0; i < wanted_.size() && (soon || i < own); ++i) {
        const ArtKey& k = wanted_[i];
        const auto have = frames_.find({k.sprite, k.frame});
        if (have != frames_.end() && have->second.w == k.w && have->second.h == k.h) continue;
        key = k;
        return true;
    }
    return false;
}

bool SdlCanvas::wantsAhead(const ArtKey& key) const {
    const auto want = wantedIndex_.find({key.sprite, key.frame});
    if (want == wantedIndex_.end() || !(wanted_[want->second] == key)) return false;
    const auto have = frames_.find({key.sprite, key.frame});
    return have == frames_.end() || have->second.w != key.w || have->second.h != key.h;
}

void SdlCanvas::adoptAhead(const ArtKey& key, SDL_Surface* surface) {
    if (!wantsAhead(key)) {
        SDL_FreeSurface(surface);
        return;
    }
    if (frames_.count({key.sprite, key.frame})) remade_ = true;
    adopt(key, surface);
}

bool SdlCanvas::artSettled() {
    if (loader_ && !loader_->idle()) return false;
    for (const ArtKey& k : wanted_) {
        const auto have = frames_.find({k.sprite, k.frame});
        if (loader_ && (have == frames_.end() || have->second.w != k.w || have->second.h != k.h))
            return false;
    }
    return true;
}

std::size_t SdlCanvas::heldBytes() const {
    std::size_t bytes = 0;
    for (const auto& [id, p] : frames_) bytes += std::size_t(p.w) * std::size_t(p.h) * 4;
    return bytes;
}

std::pair<int, int> SdlCanvas::heldSize(const Sprite& s, int frame) const {
    const auto it = frames_.find({&s, frame});
    return it == frames_.end() ? std::pair{0, 0} : std::pair{it->second.w, it->second.h};
}

bool SdlCanvas::drawsUnscaled() const {
    float sx = 0, sy = 0;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    return sx == 1 && sy == 1;
}

bool SdlCanvas::copiesOneToOne(const SpriteDraw& d) {
    if (d.sprite == nullptr || !drawsUnscaled()) return false;
    const Sprite& s = *d.sprite;
    // Neither turned nor mirrored, it is drawn from a copy at its size, or
    // scaled in view, each pixel the same however the patch cuts it.
    if (keepScaled_ && d.angle == 0 && d.xscale > 0 && d.yscale > 0) {
        const float w = float(s.width * d.xscale), h = float(s.height * d.yscale);
        if (std::isfinite(w) && std::isfinite(h) && keepsScaledCopy(int(w), int(h))) return true;
        if (std::isfinite(w) && std::isfinite(h) && scalesInView(s, d.frame, w, h)) return true;
    }
    if (std::abs(d.xscale) != 1 || std::abs(d.yscale) != 1) return false;
    // The picture as it is held, or as it would be made when first drawn.
    auto [w, h] = heldSize(s, d.frame);
    if (w == 0) {
        ArtKey key = keyNow(s, d.frame);
        if (const auto want = wantedIndex_.find({&s, d.frame}); want != wantedIndex_.end())
            key = wanted_[want->second];
        w = key.w;
        h = key.h;
    }
    return w == s.width && h == s.height;
}

bool SdlCanvas::copiesOneToOne(const TextDraw& d) const {
    return fontDpi_ == 72 && d.scale == 1 && drawsUnscaled();
}

TTF_Font* SdlCanvas::font(int id) {
    if (id < 0 || id >= static_cast<int>(fonts().all().size()))
        throw std::out_of_range("no font number " + std::to_string(id));
    if (fonts_.size() < fonts().all().size()) fonts_.resize(fonts().all().size(), nullptr);
    TTF_Font*& f = fonts_[static_cast<std::size_t>(id)];
    if (!f) {
        const FontDef& def = fonts().all()[static_cast<std::size_t>(id)];
        const std::string file = assetDir() + "/fonts/" + def.file;
        f = TTF_OpenFontDPI(file.c_str(), def.size, fontDpi_, fontDpi_);
        if (!f) throw std::runtime_error("missing font: " + file + ": " + TTF_GetError());
    }
    return f;
}

void SdlCanvas::preloadAll(const std::function<bool(const Sprite&)>& which) {
    for (const Sprite& s : sprites().all())
        if (!which || which(s))
            for (int i = 0; i < s.frames; ++i) frameTexture(s, i);
    for (std::size_t i = 0; i < fonts().all().size(); ++i) font(static_cast<int>(i));
}

void SdlCanvas::sprite(const SpriteDraw& d) {
    const Sprite& s = *d.sprite;
    SDL_Texture* tex = frameTexture(s, d.frame);
    SDL_SetTextureColorMod(tex, d.tint.r, d.tint.g, d.tint.b);
    SDL_SetTextureAlphaMod(tex, byteAlpha(d.alpha));
    const double w = s.width * std::abs(d.xscale), h = s.height * std::abs(d.yscale);
    const double ox = s.originX * std::abs(d.xscale), oy = s.originY * std::abs(d.yscale);
    int flip = SDL_FLIP_NONE;
    if (d.xscale < 0) flip |= SDL_FLIP_HORIZONTAL;
    if (d.yscale < 0) flip |= SDL_FLIP_VERTICAL;
    // A flipped picture turns about its mirrored origin.
    const double cx = d.xscale < 0 ? w - ox : ox, cy = d.yscale < 0 ? h - oy : oy;
    const SDL_FRect dst{float(d.x - cx), float(d.y - cy), float(w), float(h)};
    if (d.angle == 0 && flip == SDL_FLIP_NONE) {
        int tw = 0, th = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
        // The software renderer draws at whole pixels, cutting off the fractions.
        if (keepScaled_ && std::isfinite(dst.x) && std::isfinite(dst.y) && std::isfinite(dst.w) &&
            std::isfinite(dst.h) && std::abs(dst.x) < 1e6f && std::abs(dst.y) < 1e6f &&
            (int(dst.w) != tw || int(dst.h) != th) && drawsUnscaled()) {
            const SDL_Rect at{int(dst.x), int(dst.y), int(dst.w), int(dst.h)};
            if (SDL_Texture* copy = scaledCopy(s, d.frame, tex, at.w, at.h)) {
                SDL_SetTextureColorMod(copy, d.tint.r, d.tint.g, d.tint.b);
                SDL_SetTextureAlphaMod(copy, byteAlpha(d.alpha));
                SDL_RenderCopy(renderer_, copy, nullptr, &at);
                return;
            }
            if (scaleInView(frames_[{&s, d.frame}], at, d)) return;
        }
        SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
        return;
    }
    const SDL_FPoint centre{float(cx), float(cy)};
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, -d.angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
}

bool SdlCanvas::scalesInView(const Sprite& s, int frame, float w, float h) const {
    if (!(w < 32768 && h < 32768)) return false;
    // The picture as it is held: a streaming texture of two pixels or more a
    // side. One not made yet is made so when keepScaled_ is on.
    const auto it = frames_.find({&s, frame});
    if (it == frames_.end()) {
        ArtKey key = keyNow(s, frame);
        if (const auto want = wantedIndex_.find({&s, frame}); want != wantedIndex_.end())
            key = wanted_[want->second];
        return key.w >= 2 && key.h >= 2;
    }
    return readableForScaling(it->second.texture);
}

bool SdlCanvas::readableForScaling(SDL_Texture* tex) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    return SDL_QueryTexture(tex, &format, &access, &w, &h) == 0 &&
           (format == kCanvasFormat || format == SDL_PIXELFORMAT_RGB888) &&
           access == SDL_TEXTUREACCESS_STREAMING && w >= 2 && h >= 2 && w < 32768 && h < 32768 &&
           SDL_GetTextureScaleMode(tex, &mode) == 0 && mode == SDL_ScaleModeLinear;
}

bool SdlCanvas::scaleInView(Picture& p, const SDL_Rect& at, const SpriteDraw& d) {
    SDL_Texture* tex = p.texture;
    if (!tex || !readableForScaling(tex) || at.w <= 0 || at.h <= 0 || at.w >= 32768 ||
        at.h >= 32768)
        return false;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &blend);
    const Uint8 alpha = byteAlpha(d.alpha);
    // Untinted and unfaded, the band is blended (or copied) by our own pass
    // onto the target's own pixels, read in its own format (the colours are
    // the same in either of the two it may have), and copied back as it is;
    // otherwise SDL blends the scaled band with the tint and alpha, as it
    // would the whole picture scaled. Added or multiplied: SDL's own way.
    const bool plain = d.tint == kWhite && alpha == 255;
    if (plain && blend != SDL_BLENDMODE_BLEND && blend != SDL_BLENDMODE_NONE) return false;
    if (plain && targetFormat_ != kCanvasFormat && targetFormat_ != SDL_PIXELFORMAT_RGB888)
        return false;
    const bool blendHere = plain && blend == SDL_BLENDMODE_BLEND;
    // On the window's surface the scaled rows go straight into its pixels,
    // blended onto what lies there or written over it.
    const bool direct = plain && ontoWindow() && window_->format->format == targetFormat_;
    // What SDL would show of it: the part inside the target and the clip.
    SDL_Rect view{0, 0, 0, 0};
    if (ontoWindow()) {
        view.w = windowArea_.w;
        view.h = windowArea_.h;
    } else if (SDL_GetRendererOutputSize(renderer_, &view.w, &view.h) != 0) {
        return false;
    }
    if (SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE) {
        SDL_Rect clip{};
        SDL_RenderGetClipRect(renderer_, &clip);
        if (!SDL_IntersectRect(&view, &clip, &view)) return true;
    }
    SDL_Rect part{};
    if (!SDL_IntersectRect(&view, &at, &part)) return true;
    if (direct) return scaleOntoWindow(p, tex, at, part, blendHere);
    SDL_Texture* band =
        plain ? bandFor(ownBand_, targetFormat_, part.w) : bandFor(sdlBand_, kCanvasFormat, part.w);
    if (!band) return false;
    if (plain) {
        SDL_SetTextureBlendMode(band, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(band, 255, 255, 255);
        SDL_SetTextureAlphaMod(band, 255);
    } else {
        SDL_SetTextureBlendMode(band, blend);
        SDL_SetTextureColorMod(band, d.tint.r, d.tint.g, d.tint.b);
        SDL_SetTextureAlphaMod(band, alpha);
    }
    ScaleSource src;
    if (!lockForScaling(p, tex, src)) return false;
    bool drawn = true;
    for (int y = 0; y < part.h; y += kScaleBandRows) {
        SDL_Rect inPicture{part.x - at.x, part.y - at.y + y, part.w,
                           std::min(kScaleBandRows, part.h - y)};
        // Blended, only where the picture shows anything: its clear corners
        // leave the target as it is.
        if (blendHere && !seenPart(src, at.w, at.h, inPicture)) continue;
        const SDL_Rect rows{0, 0, inPicture.w, inPicture.h};
        const SDL_Rect to{at.x + inPicture.x, at.y + inPicture.y, rows.w, rows.h};
        // Locking the band first draws the band queued before from it.
        void* out = nullptr;
        int outPitch = 0;
        if (SDL_LockTexture(band, &rows, &out, &outPitch) != 0 ||
            (blendHere && !readBeneath(src, at, inPicture, to, out, outPitch))) {
            drawn = y > 0;
            break;
        }
        const bool scaled =
            smoothScalePart(src, at.w, at.h, inPicture, static_cast<std::uint32_t*>(out), outPitch,
                            blendHere ? ScaleOnto::Blend : ScaleOnto::Replace);
        SDL_UnlockTexture(band);
        if (!scaled) {
            drawn = y > 0;
            break;
        }
        SDL_RenderCopy(renderer_, band, &rows, &to);
    }
    SDL_UnlockTexture(tex);
    // A band that fails after the first leaves the rest undrawn, rather than
    // SDL drawing the whole picture again over the part blended already.
    return drawn;
}

bool SdlCanvas::lockForScaling(Picture& p, SDL_Texture* tex, ScaleSource& src) {
    void* pixels = nullptr;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &src.w, &src.h) != 0 ||
        SDL_LockTexture(tex, nullptr, &pixels, &src.pitch) != 0)
        return false;
    src.pixels = static_cast<const std::uint32_t*>(pixels);
    if (!p.seen.fits(src.h)) findSeenColumns(src.pixels, src.w, src.h, src.pitch, p.seen);
    src.seen = &p.seen;
    return true;
}

bool SdlCanvas::scaleOntoWindow(Picture& p, SDL_Texture* tex, const SDL_Rect& at,
                                const SDL_Rect& part, bool blendHere) {
    ScaleSource src;
    if (!lockForScaling(p, tex, src)) return false;
    // Whatever was drawn before the picture is on the surface first.
    SDL_RenderFlush(renderer_);
    auto* origin = static_cast<std::uint8_t*>(window_->pixels) +
                   std::ptrdiff_t(windowArea_.y) * window_->pitch +
                   std::ptrdiff_t(windowArea_.x) * 4;
    bool drawn = true;
    for (int y = 0; y < part.h; y += kScaleBandRows) {
        SDL_Rect inPicture{part.x - at.x, part.y - at.y + y, part.w,
                           std::min(kScaleBandRows, part.h - y)};
        if (blendHere && !seenPart(src, at.w, at.h, inPicture)) continue;
        const int toX = at.x + inPicture.x, toY = at.y + inPicture.y;
        auto* out = reinterpret_cast<std::uint32_t*>(origin + std::ptrdiff_t(toY) * window_->pitch +
                                                     std::ptrdiff_t(toX) * 4);
        if (!smoothScalePart(src, at.w, at.h, inPicture, out, window_->pitch,
                             blendHere ? ScaleOnto::Blend : ScaleOnto::Replace)) {
            drawn = y > 0;
            break;
        }
    }
    SDL_UnlockTexture(tex);
    return drawn;
}

bool SdlCanvas::readBeneath(const ScaleSource& src, const SDL_Rect& at, const SDL_Rect& inPicture,
                            const SDL_Rect& to, void* out, int outPitch) {
    // Where the scaled picture is opaque across the whole band it hides the
    // target: only the columns either side of that are read.
    int begin = 0, end = 0;
    if (!opaquePart(src, at.w, at.h, inPicture, begin, end))
        return SDL_RenderReadPixels(renderer_, &to, targetFormat_, out, outPitch) == 0;
    auto* bytes = static_cast<std::uint8_t*>(out);
    const SDL_Rect left{to.x, to.y, begin, to.h}, right{to.x + end, to.y, to.w - end, to.h};
    return (left.w == 0 ||
            SDL_RenderReadPixels(renderer_, &left, targetFormat_, bytes, outPitch) == 0) &&
           (right.w == 0 || SDL_RenderReadPixels(renderer_, &right, targetFormat_,
                                                 bytes + std::size_t(end) * 4, outPitch) == 0);
}

SDL_Texture* SdlCanvas::bandFor(Band& band, Uint32 format, int width) {
    if (band.texture && band.format == format && band.width >= width) return band.texture;
    if (band.texture) SDL_DestroyTexture(band.texture);
    const int w = std::max(width, kCanvasWidth);
    band.texture =
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, kScaleBandRows);
    band.format = format;
    band.width = band.texture ? w : 0;
    return band.texture;
}

void SdlCanvas::keepScaledCopies(bool keep) {
    keepScaled_ = keep;
    if (!keep) forgetScaledCopies(nullptr, 0);
}

bool SdlCanvas::keepsScaledCopy(int w, int h) const {
    return w > 0 && h > 0 && std::size_t(w) * std::size_t(h) * 4 <= kLargestScaledCopy;
}

void SdlCanvas::forgetScaledCopies(const Sprite* s, int frame) {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (s && (std::get<0>(it->first) != s || std::get<1>(it->first) != frame)) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.texture);
        scaledBytes_ -= it->second.bytes;
        it = scaled_.erase(it);
    }
}

SDL_Texture* SdlCanvas::scaledCopy(const Sprite& s, int frame, SDL_Texture* tex, int w, int h) {
    const auto key = std::make_tuple(&s, frame, w, h);
    if (auto it = scaled_.find(key); it != scaled_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    if (!keepsScaledCopy(w, h)) return nullptr;
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
    while (!scaled_.empty() &&
           (scaledBytes_ + bytes > kScaledCopiesBytes || scaled_.size() >= kScaledCopiesLimit)) {
        auto oldest = scaled_.begin();
        for (auto i = scaled_.begin(); i != scaled_.end(); ++i)
            if (i->second.lastUse < oldest->second.lastUse) oldest = i;
        SDL_DestroyTexture(oldest->second.texture);
        scaledBytes_ -= oldest->second.bytes;
        scaled_.erase(oldest);
    }
    SDL_Texture* copy = SDL_CreateTexture(renderer_, kCanvasFormat, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!copy) return nullptr;
    // Scaled as the renderer scales a copy it draws whole: raw pixels, alpha
    // and all, from the whole picture onto the whole copy; tint, alpha and
    // blending are the copy's when it is drawn.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect clip{};
    const bool clipped = SDL_RenderIsClipEnabled(renderer_) == SDL_TRUE;
    SDL_RenderGetClipRect(renderer_, &clip);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(tex, &blend);
    bool made = SDL_SetRenderTarget(renderer_, copy) == 0;
    if (made) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        const SDL_Rect all{0, 0, w, h};
        made = SDL_RenderCopy(renderer_, tex, nullptr, &all) == 0;
        SDL_SetTextureBlendMode(tex, blend);
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetScale(renderer_, sx, sy);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (!made) {
        SDL_DestroyTexture(copy);
        return nullptr;
    }
    SDL_SetTextureBlendMode(copy, blend);
    scaled_.emplace(key, ScaledCopy{copy, bytes, ++uses_});
    scaledBytes_ += bytes;
    return copy;
}

SdlCanvas::CachedText* SdlCanvas::textTexture(int fontId, std::string_view text, Color c) {
    const std::uint32_t colour =
        (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | std::uint32_t(c.b);
    const auto key = std::make_tuple(fontId, std::string(text), colour);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (texts_.size() >= kTextCacheLimit) {
            auto oldest = texts_.begin();
            for (auto i = texts_.begin(); i != texts_.end(); ++i)
                if (i->second.lastUse < oldest->second.lastUse) oldest = i;
            SDL_DestroyTexture(oldest->second.texture);
            texts_.erase(oldest);
        }
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font(fontId), std::get<1>(key).c_str(),
                                                      SDL_Color{c.r, c.g, c.b, 255});
        if (!surface) return nullptr;
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
        const int w = surface->w, h = surface->h;
        SDL_FreeSurface(surface);
        if (!tex) return nullptr;
        it = texts_.emplace(key, CachedText{tex, w, h, 0}).first;
    }
    it->second.lastUse = ++uses_;
    return &it->second;
}

bool SdlCanvas::textPlace(const TextDraw& d, Rect& out) {
    if (d.text.empty()) {
        out = Rect{d.x, d.y, d.x, d.y};
        return true;
    }
    const CachedText* t = textTexture(d.font, d.text, d.color);
    if (!t) return false;
    // As text() places it.
    const double unit = 72.0 / fontDpi_;
    const double w = t->w * unit * d.scale, h = t->h * unit * d.scale;
    const double ax = d.halign == HAlign::Left ? 0 : (d.halign == HAlign::Center ? w / 2 : w);
    const double ay = d.valign == VAlign::Top ? 0 : (d.valign == VAlign::Middle ? h / 2 : h);
    // Either way up, its shadow 2 pixels off, and a pixel more for where a
    // turned copy is rounded to.
    const double rx = std::max(ax, w - ax) + 3, ry = std::max(ay, h - ay) + 3;
    out = Rect{d.x - rx, d.y - ry, d.x + rx, d.y + ry};
    return true;
}

void SdlCanvas::text(const TextDraw& d) {
    if (d.text.empty()) return;
    CachedText* t = textTexture(d.font, d.text, d.color);
    if (!t) return;
    // Canvas pixels per pixel of the text's texture.
    const double unit = 72.0 / fontDpi_;
    const double w = t->w * unit * d.scale, h = t->h * unit * d.scale;
    const double ax = d.halign == HAlign::Left ? 0 : (d.halign == HAlign::Center ? w / 2 : w);
    const double ay = d.valign == VAlign::Top ? 0 : (d.valign == VAlign::Middle ? h / 2 : h);
    auto blit = [&](SDL_Texture* tex, double dx, double dy, double alpha) {
        SDL_SetTextureAlphaMod(tex, byteAlpha(alpha));
        const SDL_FRect dst{float(d.x - ax + dx), float(d.y - ay + dy), float(w), float(h)};
        if (!d.turned) {
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
            return;
        }
        // Turned by 180 degrees about the anchor point, for the far side of the table.
        const SDL_FPoint anchor{float(ax), float(ay)};
        SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 180.0, &anchor, SDL_FLIP_NONE);
    };
    // Light text gets a soft dark shadow, so that it stays readable on pale floors.
    if (int(d.color.r) + d.color.g + d.color.b > 600) {
        if (CachedText* shadow = textTexture(d.font, d.text, Color{40, 28, 20})) {
            const double off = d.turned ? -2 : 2;
            blit(shadow->texture, off, off, d.alpha * 0.45);
        }
    }
    blit(t->texture, 0, 0, d.alpha);
}

void SdlCanvas::rect(const Rect& r, Color c, double alpha, bool filled) {
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, byteAlpha(alpha));
    const SDL_FRect fr{float(r.left), float(r.top), float(r.right - r.left),
                       float(r.bottom - r.top)};
    if (filled)
        SDL_RenderFillRectF(renderer_, &fr);
    else
        SDL_RenderDrawRectF(renderer_, &fr);
}

} // namespace rt

namespace rt {

SoftwareCanvas::SoftwareCanvas(double pixelScale, Uint32 format) {
    const int w = std::max(1, int(std::lround(kCanvasWidth * pixelScale)));
    const int h = std::max(1, int(std::lround(kCanvasHeight * pixelScale)));
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) {
        if (surface_) SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    }
    // Drawing stays in canvas pixels.
    SDL_RenderSetScale(renderer_, float(w) / kCanvasWidth, float(h) / kCanvasHeight);
    canvas_ = std::make_unique<SdlCanvas>(renderer_);
    canvas_->drawsOnto(format);
    canvas_->setArtScale(pixelScale);
}

SoftwareCanvas::~SoftwareCanvas() {
    canvas_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void SoftwareCanvas::finish() {
    SDL_RenderPresent(renderer_);
}

namespace {

// SDL_image writes through an SDL_RWops; this one appends to a string, so
// the picture is only put on disk once it is whole.
std::size_t appendToString(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count) {
    auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    return count;
}

Sint64 stringSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<std::string*>(rw->hidden.unknown.data1)->size());
}

Sint64 stringSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    // Only asked where the end is; the encoder never moves back.
    return offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END) ? stringSize(rw) : -1;
}

int stringClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

} // namespace

bool encodePng(SDL_Surface* surface, std::string& png, std::string& error) {
    png.clear();
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        error = std::string("cannot encode a screenshot: ") + oneLine(SDL_GetError());
        return false;
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    rw->write = appendToString;
    rw->size = stringSize;
    rw->seek = stringSeek;
    rw->read = [](SDL_RWops*, void*, std::size_t, std::size_t) -> std::size_t { return 0; };
    rw->close = stringClose;
    if (IMG_SavePNG_RW(surface, rw, 1) != 0 || png.empty()) {
        error = std::string("cannot encode a screenshot: ") + oneLine(SDL_GetError());
        return false;
    }
    return true;
}

bool SoftwareCanvas::savePng(const std::string& file, std::string& error) {
    std::string png;
    return encodePng(surface_, png, error) && writeWholeOutput(file, "screenshot", png, error);
}

} // namespace rt
