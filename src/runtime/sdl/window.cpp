#include "runtime/sdl/window.h"

#include <SDL_opengl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "runtime/mixer.h"
#include "runtime/output_file.h"
#include "runtime/quote.h"
#include "runtime/room_art.h"
#include "runtime/room_sounds.h"
#include "runtime/sdl/audio_device.h"
#include "runtime/sdl/frame_diff.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/world.h"

namespace rt {

Window::Window() = default;

Window::~Window() {
    audio_.reset();
    canvas_.reset();
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

namespace {
// The art scale for a canvas letterboxed into w × h pixels: in steps of an
// eighth, so that dragging a window edge does not make it again at every pixel.
double artScaleFor(int w, int h) {
    const double scale = std::min(double(w) / kCanvasWidth, double(h) / kCanvasHeight);
    return std::clamp(std::ceil(scale * 8 - 1e-6) / 8, 0.25, 4.0);
}

int artThreads() {
#ifdef __EMSCRIPTEN__
    // A page has one thread: art is rasterised on the spot, when first drawn.
    return 0;
#endif
    // Leaves a core to the game.
    const int cores = SDL_GetCPUCount();
    return cores > 2 ? std::min(cores - 1, 4) : 1;
}
} // namespace

bool Window::open(const std::string& title, const ArtSets* first, RendererChoice choice) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pawplay: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    // Touches arrive as touches; the mouse stays the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL's software renderer (SDL_RENDER_DRIVER=software) shows its frames
    // straight on the window, not through a texture of a hidden OpenGL
    // renderer: that detour costs more than the drawing itself.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kCanvasWidth, kCanvasHeight,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        std::fprintf(stderr, "pawplay: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    // Making the renderer takes tens of milliseconds; the first room's
    // pictures are rasterised meanwhile, at the window's pixel scale.
    std::unique_ptr<ArtLoader> early;
    if (first && !first->now.empty() && artThreads() > 0) {
        int pw = 0, ph = 0;
        SDL_GetWindowSizeInPixels(window_, &pw, &ph);
        const double scale = pw > 0 && ph > 0 ? artScaleFor(pw, ph) : 1;
        std::vector<ArtKey> keys;
        for (const Sprite* s : first->now) {
            double growth = 1;
            for (const ArtGrowth& g : first->grown)
                if (g.sprite == s) growth = std::max(g.largest, 1.0);
            const ArtFrames* some = nullptr;
            for (const ArtFrames& f : first->frames)
                if (f.sprite == s) some = &f;
            for (int f = 0; s && f < s->frames; ++f)
                if (!some ||
                    std::find(some->frames.begin(), some->frames.end(), f) != some->frames.end())
                    keys.push_back(artKey(*s, f, scale * growth));
        }
        early = std::make_unique<ArtLoader>(artThreads());
        early->request(keys);
    }
    if (!makeRenderer(choice)) {
        std::fprintf(stderr, "pawplay: cannot draw in the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_RenderSetLogicalSize(renderer_, kCanvasWidth, kCanvasHeight);
    canvas_ = std::make_unique<SdlCanvas>(renderer_);
    if (early) canvas_->useArtWorkers(std::move(early));
    frames_ = std::make_unique<FrameRecorder>();
    // Its scaled and turned blits may round differently when clipped to a patch;
    // a picture drawn larger or smaller is kept at that size, a plain copy then.
    wholeFrames_ = rendererName_ == "software";
    canvas_->keepScaledCopies(wholeFrames_);
    fitToWindow();
    return target_ != nullptr;
}

bool isSoftwareRasteriser(const char* glRenderer) {
    if (glRenderer == nullptr) return false;
    std::string name(glRenderer);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Mesa's, Google's, Apple's and Windows' own fallbacks.
    for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "swiftshader",
                                   "software rasterizer", "software renderer", "gdi generic"})
        if (name.find(rasteriser) != std::string::npos) return true;
    return false;
}

namespace {
int driverIndex(std::string_view name) {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && name == info.name) return i;
    }
    return -1;
}

std::string rendererNameOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

// What the current OpenGL context calls itself (GL_RENDERER), or null.
const char* glRendererString() {
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    return getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
}
} // namespace

bool Window::makeRenderer(RendererChoice choice) {
    const Uint32 software = SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE;
    const Uint32 card =
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
    auto useSoftware = [&](std::string why) {
        renderer_ = SDL_CreateRenderer(window_, driverIndex("software"), software);
        rendererReason_ = std::move(why);
    };
    const char* hinted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (choice == RendererChoice::Software) {
        useSoftware("asked for with --renderer software");
    } else if (choice == RendererChoice::Automatic && hinted && *hinted) {
        // SDL's own way of choosing is kept as it was: SDL takes the named one.
        renderer_ = SDL_CreateRenderer(window_, -1, card);
        rendererReason_ = std::string("asked for with SDL_RENDER_DRIVER=") + oneLine(hinted, 40);
    } else {
        renderer_ = SDL_CreateRenderer(window_, -1, card);
        const std::string made = renderer_ ? rendererNameOf(renderer_) : "";
        const bool gl = made.rfind("opengl", 0) == 0;
        const char* glName = gl ? glRendererString() : nullptr;
        const std::string drawnBy = glName ? oneLine(glName, 80) : made;
        if (choice == RendererChoice::Gl) {
            rendererReason_ = "asked for with --renderer gl; drawn by " + drawnBy;
        } else if (gl && isSoftwareRasteriser(glName)) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            useSoftware("OpenGL here is " + drawnBy +
                        ", which draws on the processor: the software renderer is faster");
        } else if (renderer_) {
            rendererReason_ = "the graphics card's, drawn by " + drawnBy;
        }
    }
    if (!renderer_) {
        // Whatever SDL can make: the game runs on any renderer.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
        rendererReason_ = "the only one that could be made";
    }
    if (!renderer_) return false;
    rendererName_ = rendererNameOf(renderer_);
    return true;
}

// The canvas texture takes the pixels that the letterboxed canvas covers in
// the window, and the art is made at that scale (in steps of an eighth, so
// that dragging a window edge does not make it again at every pixel).
void Window::fitToWindow() {
    resized_ = false;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
        w = kCanvasWidth;
        h = kCanvasHeight;
    }
    const double scale = std::min(double(w) / kCanvasWidth, double(h) / kCanvasHeight);
    const int tw = std::max(1, int(std::lround(kCanvasWidth * scale)));
    const int th = std::max(1, int(std::lround(kCanvasHeight * scale)));
    if (!target_ || tw != targetW_ || th != targetH_) {
        // On the software renderer the canvas texture takes the window's own
        // 32-bit RGB format, so that copying it onto the window is a copy of
        // memory, not a conversion pixel by pixel: the window shows no alpha,
        // and SDL blends the same colours onto either.
        Uint32 format = kCanvasFormat;
        if (wholeFrames_ && SDL_GetWindowPixelFormat(window_) == SDL_PIXELFORMAT_RGB888)
            format = SDL_PIXELFORMAT_RGB888;
        SDL_Texture* t = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, tw, th);
        if (t || !target_) {
            if (target_) SDL_DestroyTexture(target_);
            target_ = t;
            targetW_ = tw;
            targetH_ = th;
            if (t) canvas_->drawsOnto(format);
            // A new texture holds no picture yet.
            if (frames_) frames_->redrawAll();
            presentAgain_ = true;
        }
        if (!target_) {
            std::fprintf(stderr, "pawplay: cannot draw in the window: %s\n", SDL_GetError());
            return;
        }
    }
    canvas_->setArtScale(artScaleFor(w, h));
}

void Window::bindTarget() {
    SDL_SetRenderTarget(renderer_, target_);
    // Drawing stays in canvas pixels.
    SDL_RenderSetScale(renderer_, float(targetW_) / kCanvasWidth, float(targetH_) / kCanvasHeight);
}

void Window::loadArt(World& world, const ArtPlan* plan, const SoundPlan* sounds) {
    if (!sprites().find(kReplayPaw)) sprites().add(SpriteDef{kReplayPaw, 1, 96, 96});
    // The room's art is asked for first, so that what the workers started
    // with the window is kept, not dropped by a request for nothing.
    plan_ = plan;
    sounds_ = sounds;
    holdRoomArt(world);
    if (artThreads() > 0) canvas_->startArtWorkers(artThreads(), 4);
}

void Window::holdRoomArt(World& world) {
    heldRoom_ = world.room();
    if (sounds_) {
        Mixer& mixer = world.sound().mixer();
        std::vector<int> ids = soundsFor(*sounds_, world.roomDef().name, mixer);
        // A page makes its sounds ahead itself, one at a time between frames:
        // those of the rooms one step away too, so that a room change finds
        // them made. A room with one way on holds that room's sounds too,
        // whatever it runs on: the next room's song starts with it.
        if (plan_)
            if (const RoomArt* here = findRoomArt(*plan_, world.roomDef().name))
                if (artThreads() == 0 || here->leadsTo.size() == 1)
                    for (const char* next : here->leadsTo)
                        for (const int id : soundsFor(*sounds_, next, mixer)) ids.push_back(id);
        mixer.holdSounds(ids);
    }
    if (!plan_) return;
    ArtSets sets = artFor(*plan_, world.roomDef().name);
    sets.now.push_back(&sprites().get(kReplayPaw));
    canvas_->holdArt(sets.now, sets.soon, sets.grown, sets.frames, sets.soonWhole);
}

void Window::attachAudio(Mixer& mixer) {
    audio_ = std::make_unique<AudioDevice>();
    audio_->open(mixer);
}

void Window::toLogical(float nx, float ny, double& x, double& y) const {
    // SDL's renderer has already turned the touch into a fraction of the
    // letterboxed canvas, clamped at its edges (a touch on the margin beside
    // the canvas lies on the canvas's edge); mapping it through the window a
    // second time would push every touch away from the canvas's middle in a
    // window that is not 4:3. Kept finite and on the canvas: a recorded
    // script must read every position back.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    x = double(unit(nx)) * kCanvasWidth;
    y = double(unit(ny)) * kCanvasHeight;
}

// A finger keeps its touch point until it lifts; a new finger takes the
// lowest free point.
int Window::touchPointFor(SDL_FingerID finger, bool allocate) {
    for (int i = 0; i < kTouchPoints; ++i)
        if (fingerUsed_[i] && fingers_[i] == finger) return i;
    if (!allocate) return -1;
    for (int i = 0; i < kTouchPoints; ++i)
        if (!fingerUsed_[i] && !(i == 0 && mouseDown_)) {
            fingerUsed_[i] = true;
            fingers_[i] = finger;
            return i;
        }
    return -1;
}

bool Window::pump(const std::function<void(const RawEvent&)>& deliver) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized_ = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                presentAgain_ = true;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            // The canvas texture's picture is gone: make it anew, whole.
            resized_ = true;
            frames_->redrawAll();
            presentAgain_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 &&
                !e.key.repeat) {
                const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                break;
            }
            if (e.key.repeat) break;
            int key = -1;
            switch (e.key.keysym.scancode) {
            case SDL_SCANCODE_U:
                key = 0;
                break;
            case SDL_SCANCODE_I:
                key = 1;
                break;
            case SDL_SCANCODE_O:
                key = 2;
                break;
            case SDL_SCANCODE_P:
                key = 3;
                break;
            case SDL_SCANCODE_ESCAPE:
                key = static_cast<int>(Key::Escape);
                break;
            default:
                break;
            }
            if (key >= 0)
                deliver({e.type == SDL_KEYDOWN ? RawEvent::KeyDown : RawEvent::KeyUp, key, 0, 0});
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Synthesised from a touch: the touch itself is already counted.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (fingerUsed_[0]) break;
                mouseDown_ = true;
                deliver({RawEvent::Down, 0, double(e.button.x), double(e.button.y)});
            } else if (mouseDown_) {
                mouseDown_ = false;
                deliver({RawEvent::Move, 0, double(e.button.x), double(e.button.y)});
                deliver({RawEvent::Up, 0, 0, 0});
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || fingerUsed_[0]) break;
            deliver({RawEvent::Move, 0, double(e.motion.x), double(e.motion.y)});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int p = touchPointFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (p < 0) break;
            double x = 0, y = 0;
            toLogical(e.tfinger.x, e.tfinger.y, x, y);
            if (e.type == SDL_FINGERUP) {
                deliver({RawEvent::Move, p, x, y});
                deliver({RawEvent::Up, p, 0, 0});
                fingerUsed_[p] = false;
            } else {
                deliver({e.type == SDL_FINGERDOWN ? RawEvent::Down : RawEvent::Move, p, x, y});
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void Window::drawFrame(World& world) {
    drawStart_ = std::chrono::steady_clock::now();
    if (resized_) fitToWindow();
    if (world.room() != heldRoom_) {
        holdRoomArt(world);
        roomFrames_.push_back({world.roomDef().name});
        roomFrames_.back().entered = drawStart_;
    }
    if (roomFrames_.empty()) {
        roomFrames_.push_back({world.roomDef().name});
        roomFrames_.back().entered = drawStart_;
    }
    world.draw(*frames_);
}

void Window::drawPaws(const std::vector<std::pair<double, double>>& points) {
    if (points.empty()) return;
    const Sprite* paw = sprites().find(kReplayPaw);
    if (!paw) return;
    for (const auto& [x, y] : points) frames_->sprite({paw, 0, x, y, 1, 1, 0, kWhite, 0.6});
}

// The canvas texture read back as the frame's picture, at the window's pixel scale.
void Window::writeShots() {
    std::string why;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, targetW_, targetH_, 32, kCanvasFormat);
    std::string png;
    if (!surface) {
        why = std::string("cannot make a screenshot: ") + oneLine(SDL_GetError());
    } else if (SDL_RenderReadPixels(renderer_, nullptr, kCanvasFormat, surface->pixels,
                                    surface->pitch) != 0) {
        why = std::string("cannot read the window's picture: ") + oneLine(SDL_GetError());
    } else if (encodePng(surface, png, why)) {
        for (const std::string& file : shots_) {
            std::string failed;
            if (!writeWholeOutput(file, "screenshot", png, failed) && why.empty()) why = failed;
        }
    }
    if (surface) SDL_FreeSurface(surface);
    if (!why.empty() && shotError_.empty()) shotError_ = why;
    shots_.clear();
}

void Window::present() {
    bindTarget();
    // Patches are whole canvas pixels; at a scale that is not a whole number
    // their edges would fall between the window's pixels, so draw it all.
    const bool wholeScale = targetW_ % kCanvasWidth == 0 && targetH_ % kCanvasHeight == 0;
    frames_->patchOnlyCopies(wholeFrames_ || !wholeScale);
    const bool changed = frames_->draw(*canvas_);
    const bool shot = !shots_.empty();
    if (shot) writeShots();
    SDL_SetRenderTarget(renderer_, nullptr);
    if (!changed && !presentAgain_) return;
    // The software renderer's window keeps the picture it was given last (a
    // graphics card's back buffer does not): a frame drawn in patches is
    // copied onto it in those patches only.
    const bool inPatches = wholeFrames_ && wholeScale && !presentAgain_ && !frames_->drewWhole() &&
                           !frames_->patches().empty();
    presentAgain_ = false;
    if (inPatches) {
        const int kx = targetW_ / kCanvasWidth, ky = targetH_ / kCanvasHeight;
        for (const SDL_Rect& p : frames_->patches()) {
            const SDL_Rect from{p.x * kx, p.y * ky, p.w * kx, p.h * ky};
            SDL_RenderCopy(renderer_, target_, &from, &p);
        }
    } else {
        // The margins beside a letterboxed canvas are cleared; a canvas that
        // fills the window covers every pixel of it.
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow != targetW_ ||
            oh != targetH_) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
    if (roomFrames_.empty()) return;
    RoomFrames& r = roomFrames_.back();
    const auto now = std::chrono::steady_clock::now();
    if (r.readyMs < 0 && canvas_->artSettled())
        r.readyMs = std::chrono::duration<double, std::milli>(now - r.entered).count();
    // A frame that wrote a screenshot waited for the tester, not the player.
    if (r.frames >= kTimedFrames || shot) return;
    const double ms = std::chrono::duration<double, std::milli>(now - drawStart_).count();
    if (r.frames++ == 0) r.firstMs = ms;
    r.longestMs = std::max(r.longestMs, ms);
    r.totalMs += ms;
    r.heldMb = canvas_->heldBytes() / (1024.0 * 1024.0);
}

long Window::pixelsNotShown() {
    int w = 0, h = 0;
    if (!target_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w != targetW_ ||
        h != targetH_)
        return -1;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    std::vector<Uint32> shown(n), drawn(n);
    SDL_SetRenderTarget(renderer_, nullptr);
    const SDL_Rect all{0, 0, w, h};
    const bool read =
        SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGB888, shown.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, target_);
    const bool readTarget =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, drawn.data(), w * 4) == 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    if (!read || !readTarget) return -1;
    long differing = 0;
    for (std::size_t i = 0; i < n; ++i) differing += (shown[i] & 0xFFFFFF) != (drawn[i] & 0xFFFFFF);
    return differing;
}

void Window::reportArt(std::FILE* out) const {
    for (const RoomFrames& r : roomFrames_)
        std::fprintf(out,
                     "stats: room %s: first frame %.1f ms, of the first %d slowest %.1f ms, "
                     "mean %.1f ms; art held %.1f MB, all made after %.0f ms\n",
                     r.room.c_str(), r.firstMs, r.frames, r.longestMs,
                     r.frames ? r.totalMs / r.frames : 0.0, r.heldMb, r.readyMs);
}

} // namespace rt
