#include "runtime/engine.h"

#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "runtime/headless/input_script.h"
#include "runtime/ini_store.h"
#include "runtime/logic_times.h"
#include "runtime/mixer.h"
#include "runtime/output_file.h"
#include "runtime/quote.h"
#include "runtime/sdl/sdl_canvas.h"
#include "runtime/sdl/window.h"
#include "runtime/settings.h"
#include "runtime/world.h"

namespace rt {
namespace {

using Clock = std::chrono::steady_clock;

// The program's start, as near as it can see it: taken while the program is
// loaded, before main runs, so that "first frame" counts all the player waits.
__attribute__((init_priority(101))) const Clock::time_point processStart = Clock::now();

// The input script's events as the frames reach them. A script in a file
// whose events come in frame order (a recorded one's do) is read again as
// the run goes, so that a script of any size takes little memory; standard
// input, a pipe, or a script out of order is held whole and sorted.
class ScriptFeed {
  public:
    // Checks the whole script first: a bad line stops the run before it starts.
    // Returns false when the file cannot be opened.
    bool open(const std::string& name) {
        if (name == "-") {
            held_ = parseInputScript(std::cin);
            return true;
        }
        std::error_code ec;
        const bool regular = std::filesystem::is_regular_file(name, ec);
        file_.open(name, std::ios::binary);
        if (!file_) return false;
        if (!regular || !checkInputScript(file_)) {
            if (regular) rewind();
            if (!file_) return false;
            held_ = parseInputScript(file_);
            return true;
        }
        rewind();
        if (!file_) return false;
        reader_.emplace(file_);
        return true;
    }

    // The next event, or null when the script has no more.
    const ScriptEvent* peek() {
        if (!reader_) return next_ < held_.size() ? &held_[next_] : nullptr;
        if (!ahead_) {
            ScriptEvent e;
            if (reader_->next(e)) ahead_ = e;
        }
        return ahead_ ? &*ahead_ : nullptr;
    }
    void pop() {
        if (reader_)
            ahead_.reset();
        else
            ++next_;
    }

  private:
    void rewind() {
        file_.clear();
        file_.seekg(0);
    }

    std::ifstream file_;
    std::optional<ScriptReader> reader_;
    std::optional<ScriptEvent> ahead_;
    std::vector<ScriptEvent> held_;
    std::size_t next_ = 0;
};

double peakMemoryMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The window's frames that kept the player waiting: from taking in the input
// to the picture on screen, the time of every frame shown.
class SlowFrames {
  public:
    // A frame longer than this misses the next one's turn at 30 frames a second.
    static constexpr double kLongMs = 40;

    // A frame that wrote a screenshot is shown but not timed: the writing is
    // the tester's wait, not the player's.
    void count(Clock::duration took, const World& world, bool timed) {
        const double ms = std::chrono::duration<double, std::milli>(took).count();
        ++shown_;
        if (!timed) return;
        if (ms > kLongMs) ++long_;
        if (ms > slowestMs_) {
            slowestMs_ = ms;
            slowestFrame_ = world.frame();
            slowestRoom_ = world.roomDef().name;
        }
    }
    void report(std::FILE* out) const {
        std::fprintf(out,
                     "stats: frames shown %ld, slowest %.1f ms (frame %ld, %s), over %.0f ms %ld\n",
                     shown_, slowestMs_, slowestFrame_, slowestRoom_.c_str(), kLongMs, long_);
    }

  private:
    long shown_ = 0, long_ = 0;
    double slowestMs_ = 0;
    long slowestFrame_ = 0;
    std::string slowestRoom_ = "-";
};

// Sleeps until `when`. On Linux the steady clock is CLOCK_MONOTONIC: one
// absolute sleep on it loses nothing between reading the clock and sleeping.
void sleepUntil(Clock::time_point when) {
#if defined(__linux__)
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
    const timespec at{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(when);
#endif
}

std::uint64_t freshSeed() {
    return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()) ^ 0x5DEECE66Dull;
}

} // namespace

Session::Session(const GameDefinition& game, const std::string& saveDir, std::uint64_t seed,
                 const Settings& settings, Trace* trace)
    : ini_(std::make_unique<IniStorage>(saveDir)), mixer_(std::make_unique<Mixer>(30)) {
    if (game.registerContent) game.registerContent();
    if (game.registerSounds) game.registerSounds(*mixer_);
    world_ = std::make_unique<World>(WorldServices{*mixer_, *ini_, trace}, game.rooms());
    World& world = *world_;
    ini_->setWriteListener([&world](const std::string& file, const std::string& section,
                                    const std::string& key, double value) {
        if (Trace* t = world.trace()) {
            TraceEvent e = t->event(world.frame(), "ini");
            e["action"] = "write";
            e["file"] = file;
            e["section"] = section;
            e["key"] = key;
            e["value"] = value;
            t->write(e);
        }
    });
    world.random().seed_all(seed);
    if (game.attach) game.attach(world, settings);
}

Session::~Session() {
    world_.reset();
    ini_->setWriteListener({});
}

void Session::traceEnd() {
    World& world = *world_;
    Trace* t = world.trace();
    if (!t) return;
    TraceEvent e = t->event(world.frame(), "end");
    e["room"] = world.roomDef().name;
    std::map<std::string, int> counts;
    for (const Instance* in : world.instances()) ++counts[in->kindName()];
    e["instances"] = counts;
    TraceEvent globals = TraceEvent::object();
    if (const GameState* state = world.state())
        state->forEachGlobal([&](const char* name, double value) { globals[name] = value; });
    e["globals"] = globals;
    t->write(e);
    t->flush();
}

std::string defaultSaveDir(const std::string& game) {
    if (char* p = SDL_GetPrefPath("pawplay", game.c_str())) {
        std::string dir = p;
        SDL_free(p);
        return dir;
    }
    return ".";
}

int runEngine(const GameDefinition& game, const EngineOptions& opt) {
    // Everything the user named is checked before the game starts.
    ScriptFeed script;
    if (!opt.inputFile.empty()) {
        try {
            if (!script.open(opt.inputFile)) {
                std::fprintf(stderr, "pawplay: cannot open input script %s\n",
                             rt::quoted(opt.inputFile, 200).c_str());
                return 2;
            }
        } catch (const ScriptError& e) {
            // The script's message quotes its text escaped already; escaping it
            // again would show a NUL as \x5cx00.
            std::fprintf(stderr, "pawplay: %s:%d: %s\n", rt::oneLine(opt.inputFile, 200).c_str(),
                         e.line, e.what());
            return 2;
        }
    }
    // Outputs are made before the first frame, so that one that cannot be
    // made stops the run before it starts, and put under their names at the end.
    OutputFile traceFile, record;
    for (const auto& [out, name, what] : {std::tuple{&traceFile, &opt.traceFile, "trace"},
                                          std::tuple{&record, &opt.recordFile, "record"}}) {
        if (!name->empty() && !out->open(*name, what)) {
            std::fprintf(stderr, "pawplay: %s\n", out->error().c_str());
            return 2;
        }
    }
    Settings settings;
    if (!opt.settingsFile.empty()) {
        std::vector<std::string> warnings;
        settings = loadSettings(opt.settingsFile, warnings);
        for (const std::string& w : warnings) std::fprintf(stderr, "pawplay: %s\n", w.c_str());
    }

    std::unique_ptr<Trace> trace;
    if (traceFile.isOpen()) {
        trace = std::make_unique<Trace>(traceFile.file(), opt.traceText);
        trace->setPositionsEvery(opt.tracePositions);
    }

    const std::uint64_t seed = opt.seed ? *opt.seed : freshSeed();
    if (record.isOpen())
        record.write("# seed " + std::to_string(static_cast<unsigned long long>(seed)) + "\n");
    Session session(game, opt.saveDir.empty() ? defaultSaveDir(game.name) : opt.saveDir, seed,
                    settings, trace.get());
    World& world = session.world();
    Mixer& mixer = session.mixer();

    int startRoom = 0;
    if (!opt.room.empty()) {
        startRoom = world.findRoom(opt.room);
        if (startRoom < 0) {
            std::fprintf(stderr, "pawplay: there is no room called %s\n",
                         rt::quoted(opt.room).c_str());
            return 2;
        }
        if (game.directStart) game.directStart(world);
    }

    auto recordEvent = [&](long frame, const RawEvent& e) {
        if (record.isOpen()) record.write(formatScriptEvent(frame, e) + "\n");
    };

    long framesRun = 0;
    double firstFrameMs = 0;
    LogicTimes logic(opt.logicFrom); // the frames after opt.logicFrom, timed alone
    std::string unwritten;           // why the first output that failed did
    const auto loopStart = Clock::now();
    if (opt.headless) {
        std::map<long, std::vector<std::string>> shots;
        for (const auto& [f, file] : opt.screenshots) shots[f].push_back(file);
        // Screenshots draw with SDL's software renderer, made on the first one.
        std::unique_ptr<SoftwareCanvas> snap;
        auto shoot = [&](long frame) {
            const auto it = shots.find(frame);
            if (it == shots.end()) return false;
            if (!snap) snap = std::make_unique<SoftwareCanvas>(opt.screenshotScale);
            // A picture the room draws larger is made for its largest size, as in a window.
            if (game.art) snap->canvas().growArt(artFor(*game.art, world.roomDef().name).grown);
            world.draw(snap->canvas());
            snap->finish();
            for (const std::string& file : it->second) {
                std::string why;
                if (!snap->savePng(file, why) && unwritten.empty()) unwritten = why;
            }
            return true;
        };
        world.start(startRoom);
        shoot(0);
        firstFrameMs =
            std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
        const long total = opt.frames < 0 ? 0 : opt.frames;
        for (long f = 1; f <= total; ++f) {
            // The clock is read at the first frame timed and at each stretch's border.
            if (framesRun == opt.logicFrom)
                logic.start(framesRun, Clock::now());
            else if (framesRun > opt.logicFrom && opt.logicFrom >= 0 &&
                     framesRun % LogicTimes::kStretch == 0)
                logic.lap(framesRun, Clock::now());
            // Script events of frame 0 and earlier frames all land before frame 1.
            for (const ScriptEvent* e; (e = script.peek()) && e->frame <= f; script.pop()) {
                world.input().queue(e->event);
                recordEvent(f, e->event);
            }
            world.step();
            if (!shoot(f)) {
                NullCanvas none;
                world.draw(none);
            }
            world.endFrame();
            ++framesRun;
        }
    } else {
        Window window;
        // The launch room's own pictures start rasterising with the window.
        ArtSets firstArt;
        if (game.art)
            firstArt =
                artFor(*game.art, world.rooms().at(static_cast<std::size_t>(startRoom)).name);
        if (!window.open(game.title, game.art ? &firstArt : nullptr, opt.renderer)) return 1;
        world.web().opener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
        world.start(startRoom);
        window.loadArt(world, game.art, game.sounds);
        // Screenshots in a window are the window's own picture of that frame.
        std::map<long, std::vector<std::string>> shots;
        for (const auto& [f, file] : opt.screenshots) shots[f].push_back(file);
        if (const auto it = shots.find(0); it != shots.end()) {
            window.drawFrame(world);
            window.shootNextFrame(it->second);
            window.present();
        }
        // Where the replayed script holds its touch points down, shown as paw
        // prints so that a recorded session can be watched; live input shows none.
        std::array<std::optional<std::pair<double, double>>, kTouchPoints> replayed{};
        auto replay = [&](const RawEvent& e) {
            if (e.point < 0 || e.point >= kTouchPoints) return;
            auto& p = replayed[static_cast<std::size_t>(e.point)];
            if (e.type == RawEvent::Down || (e.type == RawEvent::Move && p)) p = {{e.x, e.y}};
            if (e.type == RawEvent::Up) p.reset();
        };
#if defined(__linux__)
        // The kernel may let a sleep run 50 µs long by default, to wake
        // sleepers together; a frame clock wants its wake on time.
        prctl(PR_SET_TIMERSLACK, 1UL);
#endif
        auto tick = std::chrono::duration<double>(1.0 / world.roomSpeed());
        auto due = Clock::now();
        bool first = true;
        SlowFrames slowest;
        Clock::time_point frameStart;
        while ((frameStart = Clock::now(), window.pump([&](const RawEvent& e) {
            world.input().queue(e);
            recordEvent(world.frame() + 1, e);
        }))) {
            int steps = 0;
            bool shotTaken = false;
            const auto now = Clock::now();
            while (now >= due && steps < 4) {
                for (const ScriptEvent* e; (e = script.peek()) && e->frame <= world.frame() + 1;
                     script.pop()) {
                    // A record of a replay holds the script's events as well as the live ones.
                    replay(e->event);
                    recordEvent(world.frame() + 1, e->event);
                    world.input().queue(e->event);
                }
                world.step();
                // Only the last frame of a catch-up is seen; the others draw
                // nowhere. A frame with a screenshot is drawn and shown at once.
                const auto shot = shots.find(framesRun + 1);
                const bool last = now < due + tick || steps == 3 ||
                                  (opt.frames >= 0 && framesRun + 1 >= opt.frames) ||
                                  shot != shots.end();
                if (last) {
                    window.drawFrame(world);
                    if (shot != shots.end()) {
                        window.shootNextFrame(shot->second);
                        shotTaken = true;
                    }
                    std::vector<std::pair<double, double>> paws;
                    for (const auto& p : replayed)
                        if (p) paws.push_back(*p);
                    window.drawPaws(paws);
                } else {
                    NullCanvas none;
                    world.draw(none);
                }
                world.endFrame();
                ++framesRun;
                ++steps;
                tick = std::chrono::duration<double>(1.0 / world.roomSpeed());
                due += std::chrono::duration_cast<Clock::duration>(tick);
                if (opt.frames >= 0 && framesRun >= opt.frames) break;
                if (shot != shots.end()) break;
            }
            // After a long stall, catch up no further than a few frames.
            if (Clock::now() > due + 4 * std::chrono::duration_cast<Clock::duration>(tick))
                due = Clock::now();
            if (steps > 0) {
                window.present(); // only a frame that was stepped
                slowest.count(Clock::now() - frameStart, world, !shotTaken);
            }
            if (first && steps > 0) {
                firstFrameMs =
                    std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
                first = false;
                // The sound device opens after the first picture is on screen,
                // off its path: probing for a device can take a tenth of a
                // second. The mixer's clock runs on frames, so no sound is lost.
                window.attachAudio(mixer);
            }
            if (opt.frames >= 0 && framesRun >= opt.frames) break;
            // Rest until the next frame is due, in one sleep: the kernel wakes
            // the game within a tenth of a millisecond of it, so there is
            // nothing to gain by waking early and polling the window.
            if (Clock::now() < due) sleepUntil(due);
        }
        if (opt.stats) {
            std::fprintf(stderr, "stats: renderer %s: %s\n", window.rendererName().c_str(),
                         window.rendererReason().c_str());
            window.reportArt(stderr);
            slowest.report(stderr);
        }
        if (unwritten.empty()) unwritten = window.shotError();
    }
    if (opt.headless && opt.logicFrom >= 0) logic.lap(framesRun, Clock::now());
    const double wall = std::chrono::duration<double>(Clock::now() - loopStart).count();
    session.traceEnd();
    if (trace && trace->writeError() != 0) traceFile.failedWith(trace->writeError());
    // Each output that is whole is kept, whatever became of the others; the
    // first that is not is the one line said about it.
    for (OutputFile* out : {&traceFile, &record}) {
        if (out->isOpen() && !out->commit() && unwritten.empty()) unwritten = out->error();
    }
    if (!unwritten.empty()) {
        std::fprintf(stderr, "pawplay: %s\n", unwritten.c_str());
        return 2;
    }
    if (opt.stats) {
        std::fprintf(stderr,
                     "stats: frames %ld, wall %.3f s, %.0f frames/s, first frame %.1f ms, peak "
                     "instances %d, peak memory %.1f MB\n",
                     framesRun, wall, wall > 0 ? framesRun / wall : 0.0, firstFrameMs,
                     world.peakInstances(), peakMemoryMb());
        // The frames after the first ones alone: what starting the room and
        // the program costs stays out, as when the page times a fast run.
        if (opt.headless && opt.logicFrom >= 0 && logic.frames() > 0) {
            std::fprintf(stderr,
                         "stats: logic after frame %ld: %ld frames, %.3f ms, %.4f us a frame\n",
                         opt.logicFrom, logic.frames(), logic.ms(),
                         1000 * logic.ms() / static_cast<double>(logic.frames()));
            std::fprintf(stderr, "stats: logic by stretches of %ld frames: %s\n",
                         LogicTimes::kStretch, logic.stretches().c_str());
        }
    }
    return 0;
}

bool displayAvailable() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a display server there is nothing to probe; asking SDL would only
    // have it fall back to its offscreen driver.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if ((!driver || !*driver) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return false;
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string name = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool ok = SDL_GetNumVideoDisplays() > 0 && name != "offscreen" && name != "dummy";
    // The window opens next: starting the video again after a stop would connect to the
    // display a second time, tens of milliseconds before the first frame.
    if (!ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

} // namespace rt
