// The game in a browser page. The page (web/page/pawplay-page.js) turns its query
// parameters into these options, loads the saves from the browser's storage
// into /save and the input script into /input.txt, then calls main:
//   --room NAME  --seed N  --frames N  --input FILE  --trace -  --trace-text  --fast
//   --logic-from N  (a fast run's logic is timed from frame N on)
// The frame loop then runs on the browser's animation frames, at the room
// speed with the window's catch-up rule (see FramePacer); with --fast it
// steps as many frames as an animation frame has time for.

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/web/page.h"

#include "runtime/engine.h"
#include "runtime/frame_pacer.h"
#include "runtime/headless/input_script.h"
#include "runtime/idle_costs.h"
#include "runtime/ini_store.h"
#include "runtime/logic_times.h"
#include "runtime/mixer.h"
#include "runtime/numbers.h"
#include "runtime/quote.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/sdl/window.h"
#include "runtime/settings.h"
#include "runtime/web/svg_bands.h"
#include "runtime/world.h"

// web/library.js: brings in the helpers that SDL's JavaScript calls.
extern "C" void pawplay_sdl_helpers();

// web/library.js: keeps the browser's answer when SDL asks whether the
// canvas texture's framebuffer is complete (see there).
extern "C" void pawplay_keep_framebuffer_answers();

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSaveDir = "/save"; // the page keeps it in IndexedDB

// Leaves the browser time to draw and take input in each animation frame.
constexpr auto kFastBudget = std::chrono::milliseconds(12);

// Between frames the page makes the art and the sounds of the room on screen
// and of the rooms one step away, so that a room change finds them made: a
// piece at a time, each started only when what it is expected to take fits in
// the time left before the next frame may be stepped (see IdleCosts). A
// picture too large for any such slice (a backdrop at full size) is made a
// band of rows at a time, and turned into a texture in a slice of its own. The
// first guesses, in milliseconds per pixel and per sample, are learnt over as
// pieces are timed.
constexpr double kPictureGuess = 4e-5;
constexpr double kSoundGuess = 1e-4;
constexpr double kUploadGuess = 1e-5;
constexpr double kGlyphGuess = 0.1;
// The most time a slice between two frames at 30 a second is counted on to
// leave: a piece expected to take longer is made in bands, or (a sound)
// when it first plays.
constexpr double kLongestSliceMs = 18;
// A band has at least this many rows; reading a picture's SVG for its bands
// waits for a slice this long.
constexpr int kFewestBandRows = 8;
constexpr double kReadingSliceMs = 8;

struct Ahead {
    rt::IdleCosts costs{{kPictureGuess, kPictureGuess, kSoundGuess, kUploadGuess, kGlyphGuess}};
    std::unique_ptr<rt::SvgBands> bands;
};

struct Run {
    rt::GameDefinition game;
    // The logic of the frames that were not drawn (a fast run's), for the
    // page's figures: the same work as a native headless frame. They are
    // timed together, a hundred or so at once: the page's clock counts in
    // steps far longer than one such frame takes. The frames before
    // logicFrom are not timed.
    rt::LogicTimes logic;
    long logicFrom = 0;
    bool fast = false;
    long frames = -1;
    std::vector<rt::ScriptEvent> script;
    std::size_t next = 0;
    std::unique_ptr<rt::Trace> trace;
    std::unique_ptr<rt::Session> session;
    rt::Window window;
    long framesRun = 0;
    rt::FramePacer pacer; // when the frames at the room speed are stepped
    bool first = true;
    bool ended = false;       // finished, or stopped by an error
    bool aheadQueued = false; // makeAheadLater() is to run
    std::string saves;        // what the save folder held after the last frame
    // The game's save calls counted when the folder was last looked at: the
    // folder is read again only after one.
    std::uint64_t touchesSeen = ~std::uint64_t{0};
    Ahead ahead;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "pawplay: %s\n", message.c_str());
    EM_ASM(
        {
            if (Module.pawplayFailed) Module.pawplayFailed(UTF8ToString($0));
        },
        message.c_str());
    return 2;
}

// What the save folder holds: each file's name, size, time and, for a file
// of a save's size, its bytes (the times count whole seconds here, and a
// reload can save again within one). When it changes, the page writes the
// folder back to the browser's storage. A save replaces a file by renaming a
// finished one over it, so every file seen here is whole.
std::string saveState() {
    constexpr std::uintmax_t kCompared = 64 * 1024;
    std::string s;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kSaveDir, ec)) {
        std::error_code ec2;
        const std::uintmax_t size = e.file_size(ec2);
        s += e.path().filename().string() + ':' +
             std::to_string(static_cast<unsigned long long>(size)) + ':' +
             std::to_string(
                 static_cast<long long>(e.last_write_time(ec2).time_since_epoch().count())) +
             ':';
        if (!ec2 && size <= kCompared) {
            std::ifstream in(e.path(), std::ios::binary);
            s.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        s += '\n';
    }
    return s;
}

// Hands the save folder to the page for the browser's storage when a save changed it.
void storeSaves(Run& run) {
    if (rt::IniStorage::folderTouches() == run.touchesSeen) return;
    run.touchesSeen = rt::IniStorage::folderTouches();
    if (std::string saves = saveState(); saves != run.saves) {
        run.saves = std::move(saves);
        EM_ASM({
            if (Module.pawplaySaved) Module.pawplaySaved();
        });
    }
}

void finish(Run& run) {
    run.ended = true;
    run.session->traceEnd();
    std::fflush(stdout);
    EM_ASM(
        {
            if (Module.pawplayEnded) Module.pawplayEnded($0, $1, $2, UTF8ToString($3));
        },
        static_cast<double>(run.framesRun), run.logic.ms(), static_cast<double>(run.logic.frames()),
        run.logic.stretches().c_str());
}

void stepOnce(Run& run, bool last) {
    rt::World& world = run.session->world();
    while (run.next < run.script.size() && run.script[run.next].frame <= world.frame() + 1)
        world.input().queue(run.script[run.next++].event);
    world.step();
    if (last) {
        run.window.drawFrame(world);
    } else {
        rt::NullCanvas none;
        world.draw(none);
    }
    world.endFrame();
    ++run.framesRun;
}

double msUntil(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - Clock::now()).count();
}

// The page's clock (performance.now()) as a time of Clock, which counts the same.
Clock::time_point pageTime(double ms) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)));
}

double pageMs(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// One held picture: whole when it fits in the time left, else in bands when
// it is too large for any slice. False when it waits for a longer slice.
bool makePicture(Run& run, rt::SdlCanvas& canvas, const rt::ArtKey& key, double leftMs) {
    Ahead& a = run.ahead;
    const double pixels = double(key.w) * key.h;
    if (a.costs.fits(rt::IdleCosts::Picture, pixels, leftMs)) {
        const auto start = Clock::now();
        canvas.adoptAhead(key, rt::ArtLoader::rasterise(key));
        a.costs.timed(rt::IdleCosts::Picture, pixels, -msUntil(start));
        return true;
    }
    if (a.costs.fits(rt::IdleCosts::Picture, pixels, kLongestSliceMs) || leftMs < kReadingSliceMs)
        return false;
    a.bands = std::make_unique<rt::SvgBands>(key);
    return true;
}

// The work stops this much short of the refresh that is to step the next
// frame: the time the browser takes to start its animation frame after a
// long task.
constexpr auto kAheadStop = std::chrono::milliseconds(3);

void makeAhead(Run& run) {
    rt::SdlCanvas* canvas = run.window.canvas();
    if (!canvas) return;
    Ahead& a = run.ahead;
    rt::Mixer& mixer = run.session->mixer();
    const double tick = 1000.0 / run.session->world().roomSpeed();
    const auto until = pageTime(run.pacer.nextStepMs(tick)) - kAheadStop;
    for (;;) {
        const double left = msUntil(until);
        if (left <= rt::IdleCosts::kSpareMs) return;
        if (a.bands) {
            // Given up when a room change no longer holds it at that size.
            if (!canvas->wantsAhead(a.bands->key())) {
                a.bands.reset();
                continue;
            }
            const int width = std::max(a.bands->width(), 1);
            // Whole: it becomes a texture (a copy to the graphics card) as a
            // piece of its own.
            if (a.bands->rowsLeft() == 0) {
                const double pixels = double(width) * (a.bands->key().h);
                if (!a.costs.fits(rt::IdleCosts::Upload, pixels, left)) return;
                const auto start = Clock::now();
                canvas->adoptAhead(a.bands->key(), a.bands->take());
                a.costs.timed(rt::IdleCosts::Upload, pixels, -msUntil(start));
                a.bands.reset();
                continue;
            }
            const int rows =
                std::min(a.bands->rowsLeft(),
                         static_cast<int>(a.costs.unitsThatFit(rt::IdleCosts::Band, left) / width));
            if (rows < std::min(kFewestBandRows, a.bands->rowsLeft())) return;
            const auto start = Clock::now();
            a.bands->step(rows);
            a.costs.timed(rt::IdleCosts::Band, double(rows) * width, -msUntil(start));
            continue;
        }
        // The room on screen's pictures, the fonts' glyphs, the sounds of
        // the room and of the rooms ahead, then the pictures of the rooms
        // ahead.
        rt::ArtKey key;
        if (canvas->nextAhead(false, key)) {
            if (!makePicture(run, *canvas, key, left)) return;
            continue;
        }
        // A font's opening or glyphs that do not fit wait for a longer
        // slice; the sounds and the rooms ahead go on meanwhile.
        if (const double glyphs = a.costs.unitsThatFit(rt::IdleCosts::Glyph, left);
            !canvas->fontsWarm() && glyphs >= canvas->nextWarmGlyphs()) {
            const auto start = Clock::now();
            const int made = canvas->warmFonts(static_cast<int>(std::min(glyphs, 1000.0)));
            a.costs.timed(rt::IdleCosts::Glyph, made, -msUntil(start));
            continue;
        }
        if (const int id = mixer.nextHeld(); id >= 0) {
            const double samples = mixer.lengthOf(id);
            if (a.costs.fits(rt::IdleCosts::Sound, samples, left)) {
                const auto start = Clock::now();
                mixer.makeOneHeld();
                a.costs.timed(rt::IdleCosts::Sound, samples, -msUntil(start));
            } else if (!a.costs.fits(rt::IdleCosts::Sound, samples, kLongestSliceMs)) {
                mixer.skipNextHeld();
            } else {
                return;
            }
            continue;
        }
        if (canvas->nextAhead(true, key)) {
            if (!makePicture(run, *canvas, key, left)) return;
            continue;
        }
        return;
    }
}

// Work between frames after a frame that was stepped waits for a task of
// its own: the browser takes the frame's picture only once the animation
// frame's callback returns.
void makeAheadLater(void* arg) {
    Run& run = *static_cast<Run*>(arg);
    run.aheadQueued = false;
    if (run.ended) return;
    try {
        makeAhead(run);
    } catch (const std::exception& e) {
        run.ended = true;
        fail(rt::oneLine(e.what()));
    }
}

// `atMs`: the moment of the screen refresh this animation frame is for.
void frame(void* arg, double atMs) {
    Run& run = *static_cast<Run*>(arg);
    rt::World& world = run.session->world();
    if (!run.window.pump([&](const rt::RawEvent& e) { world.input().queue(e); })) return;
    const bool limited = run.frames >= 0;
    const auto tick = [&] { return 1000.0 / world.roomSpeed(); };
    int steps = 0;
    const auto now = Clock::now();
    if (run.fast) {
        // As many frames as fit; only the last one is drawn, and not timed.
        // The clock is read every 128 frames (in a browser each reading is a
        // call out to the page that costs about as much as a light frame's
        // logic: at every 32nd frame the readings made 3 to 5 % of the
        // frames' time), at whole multiples of them, so at every border of
        // the logic's stretches too.
        constexpr int kFramesPerReading = 128;
        static_assert(rt::LogicTimes::kStretch % kFramesPerReading == 0);
        auto at = now;
        run.logic.start(run.framesRun, now);
        while (!(limited && run.framesRun >= run.frames)) {
            const bool last =
                at - now + std::chrono::duration<double, std::milli>(tick() / 4) >= kFastBudget ||
                (limited && run.framesRun + 1 >= run.frames);
            if (last) run.logic.lap(run.framesRun, Clock::now());
            stepOnce(run, last);
            ++steps;
            if (last) break;
            if (run.framesRun % kFramesPerReading == 0) {
                at = Clock::now();
                run.logic.lap(run.framesRun, at);
            }
        }
    } else {
        // The window's rule: the frames that are due, at most four at once,
        // only the last of a catch-up drawn; timed by the refresh's moment.
        run.pacer.refresh(atMs);
        while (run.pacer.due(tick(), steps)) {
            const bool last =
                run.pacer.last(tick(), steps) || (limited && run.framesRun + 1 >= run.frames);
            stepOnce(run, last);
            ++steps;
            run.pacer.stepped(tick());
            if (last) break;
        }
        run.pacer.settle(pageMs(Clock::now()), tick());
    }
    // Stored before the picture is made: making a room's art can take a while.
    storeSaves(run);
    if (steps > 0) {
        run.window.present();
        EM_ASM({
            if (Module.pawplayPresented) Module.pawplayPresented();
        });
    }
    if (run.first && steps > 0) {
        run.first = false;
        run.window.attachAudio(run.session->mixer());
        EM_ASM({
            if (Module.pawplayFirstFrame) Module.pawplayFirstFrame();
        });
    }
    if (limited && run.framesRun >= run.frames) {
        finish(run);
        return;
    }
    if (!run.fast && steps == 0) makeAhead(run);
    if (!run.fast && steps > 0 && !run.aheadQueued) {
        run.aheadQueued = true;
        emscripten_async_call(makeAheadLater, &run, 0);
    }
}

// A game that cannot go on (art or a font that cannot be made) says why,
// once, and stops, as the desktop program does. The animation frames go on
// for as long as the game does.
EM_BOOL frameOrStop(double atMs, void* arg) {
    Run& run = *static_cast<Run*>(arg);
    if (run.ended) return EM_FALSE;
    // A browser that gives its refreshes moments on another clock (none
    // should) is timed by the page's own.
    const double now = pageMs(Clock::now());
    if (!std::isfinite(atMs) || std::abs(atMs - now) > 1000) atMs = now;
    try {
        frame(arg, atMs);
    } catch (const std::exception& e) {
        run.ended = true;
        fail(rt::oneLine(e.what()));
    }
    return run.ended ? EM_FALSE : EM_TRUE;
}

} // namespace

namespace rt {

int runPage(const GameDefinition& game, int argc, char** argv) {
    pawplay_sdl_helpers();
    CLI::App app{"Pawplay in a browser page"};
    std::string room, seed, frames, input, logicFrom;
    bool traceOn = false, text = false, fast = false;
    app.add_option("--room", room);
    const CLI::Option* seedGiven = app.add_option("--seed", seed);
    const CLI::Option* framesGiven = app.add_option("--frames", frames);
    app.add_option("--input", input);
    app.add_flag("--trace", traceOn);
    app.add_flag("--trace-text", text);
    app.add_flag("--fast", fast);
    const CLI::Option* logicFromGiven = app.add_option("--logic-from", logicFrom);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return fail(rt::oneLine(e.what()));
    }

    auto run = std::make_unique<Run>();
    run->game = game;
    run->fast = fast;
    // A parameter given empty ("seed=") is refused, not taken as absent.
    if (framesGiven->count() > 0 && !rt::readWhole(frames, run->frames, 0))
        return fail("frames wants a whole number of 0 or more, not " + rt::quoted(frames));
    if (logicFromGiven->count() > 0 && !rt::readWhole(logicFrom, run->logicFrom, 0))
        return fail("logicfrom wants a whole number of 0 or more, not " + rt::quoted(logicFrom));
    run->logic = rt::LogicTimes(run->logicFrom);
    std::uint64_t seedValue =
        static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) ^ 0x5DEECE66Dull;
    if (seedGiven->count() > 0) {
        unsigned long long value = 0;
        if (!rt::readUnsigned(seed, value))
            return fail("seed wants a whole number of 0 or more, not " + rt::quoted(seed));
        seedValue = value;
    }
    if (!input.empty()) {
        std::ifstream in(input);
        if (!in) return fail("cannot open the input script " + rt::quoted(input, 200));
        try {
            run->script = rt::parseInputScript(in);
        } catch (const rt::ScriptError& e) {
            return fail("input:" + std::to_string(e.line) + ": " + rt::oneLine(e.what()));
        }
    }
    // Each trace line goes to the console as one line, as the native trace file holds it.
    if (traceOn) run->trace = std::make_unique<rt::Trace>(stdout, text);

    run->session = std::make_unique<rt::Session>(run->game, kSaveDir, seedValue, rt::Settings{},
                                                 run->trace.get());
    rt::World& world = run->session->world();
    int startRoom = 0;
    if (!room.empty()) {
        startRoom = world.findRoom(room);
        if (startRoom < 0) return fail("there is no room called " + rt::quoted(room));
        if (run->game.directStart) run->game.directStart(world);
    }
    rt::ArtSets firstArt;
    if (run->game.art)
        firstArt =
            rt::artFor(*run->game.art, world.rooms().at(static_cast<std::size_t>(startRoom)).name);
    try {
        if (!run->window.open(run->game.name, run->game.art ? &firstArt : nullptr))
            return fail("cannot draw in the page");
    } catch (const std::exception& e) {
        return fail(rt::oneLine(e.what()));
    }
    pawplay_keep_framebuffer_answers();
    // The store page opens in a new tab; the game neither waits nor reads a result.
    world.web().opener = [](const std::string& url) {
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    };
    // Taken before the launch room starts: the intro counts the launch in its first moment.
    run->saves = saveState();
    world.start(startRoom);
    storeSaves(*run);
    // Played at the room speed, the art is made ahead between frames; a fast
    // run has no time between frames, and makes each picture as it is drawn.
    if (!fast) run->window.canvas()->makeAheadWhenIdle();
    run->window.loadArt(world, run->game.art, run->game.sounds);
    // Runs for as long as the page is open: the run is never freed.
    emscripten_request_animation_frame_loop(frameOrStop, run.release());
    return 0;
}

} // namespace rt
