// pawplay: the game in a window, or headless for tests, replays and reports.

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/sounds.h"
#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/mixer.h"
#include "runtime/numbers.h"
#include "runtime/quote.h"
#include "runtime/wav.h"

namespace {

int usageError(const std::string& message) {
    std::fprintf(stderr, "pawplay: %s\n", message.c_str());
    return 2;
}

// The folder must exist (or be made, when `make` says so) and take files.
bool writableFolder(const std::filesystem::path& dir, bool make) {
    std::error_code ec;
    if (make && !dir.empty()) std::filesystem::create_directories(dir, ec);
    const std::filesystem::path d = dir.empty() ? "." : dir;
    return std::filesystem::is_directory(d, ec) && ::access(d.c_str(), W_OK) == 0;
}

int exportSounds(const std::string& dir) {
    if (!writableFolder(dir, true))
        return usageError("cannot write sounds into the folder " + rt::quoted(dir, 200));
    for (const content::SoundRecipe& r : content::soundTable()) {
        const auto file = std::filesystem::path(dir) / (std::string(r.name) + ".wav");
        if (!rt::writeWav(file, content::renderSound(r, rt::Mixer::kSampleRate),
                          rt::Mixer::kSampleRate))
            return usageError("cannot write " + rt::quoted(file.string(), 200));
    }
    std::printf("wrote %zu sounds to %s\n", content::soundTable().size(), dir.c_str());
    return 0;
}

// Without a display the game still shows itself: a short headless run that
// walks through the select screen and writes screenshots.
int demo(const rt::GameDefinition& game, const rt::EngineOptions& base) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pawplay-demo";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path script = dir / "demo-input.txt";
    {
        std::ofstream s(script);
        s << "# the demo taps the mouse-chase icon, then home\n"
             "130 down 0 212 250\n132 up 0\n"
             "170 down 0 72 72\n172 up 0\n"
             "200 down 0 812 530\n202 up 0\n";
    }
    rt::EngineOptions opt = base;
    opt.headless = true;
    opt.frames = 240;
    opt.inputFile = script.string();
    opt.saveDir = (dir / "save").string();
    const std::pair<long, const char*> shots[] = {
        {45, "intro.png"}, {120, "select.png"}, {160, "mouse-menu.png"}, {230, "party-menu.png"}};
    for (const auto& [frame, name] : shots)
        opt.screenshots.emplace_back(frame, (dir / name).string());
    const int status = rt::runEngine(game, opt);
    if (status == 0) std::printf("pawplay: demo screenshots are in %s\n", dir.c_str());
    return status;
}

} // namespace

constexpr const char* kStatuses =
    "Exit status: 0 when the run did what was asked; 2 when the command line "
    "or an input file is wrong or an output cannot be written; 1 when the "
    "game cannot run at all (no window can be opened).\n";

int main(int argc, char** argv) {
    CLI::App app{"Pawplay: games for cats and for people around one tablet"};
    app.footer(kStatuses);
    rt::EngineOptions opt;
    std::string frames, seed, positions, scale;
    std::vector<std::string> shots;
    app.add_flag("--headless", opt.headless, "run without a window (needs --frames)");
    app.add_option("--frames", frames, "stop after N frames");
    app.add_option("--room", opt.room, "start in this room instead of the first one");
    app.add_option("--save-dir", opt.saveDir, "folder of game.ini and level.ini");
    const CLI::Option* seedGiven = app.add_option("--seed", seed, "seed of the random generator");
    app.add_option("--settings", opt.settingsFile, "settings file");
    app.add_option("--input", opt.inputFile, "input script");
    app.add_option("--trace", opt.traceFile, "trace file ('-' for standard output)");
    app.add_flag("--trace-text", opt.traceText, "also trace the texts drawn");
    app.add_option("--trace-positions", positions,
                   "every N frames, trace each instance's kind, x and y");
    app.add_option("--screenshot", shots, "FRAME:FILE.png, a screenshot after that frame");
    app.add_option("--scale", scale,
                   "screenshots at this many pixels per canvas pixel, 1 to 4 (1)");
    app.add_flag("--stats", opt.stats, "print frames, time, instances and memory at exit");
    app.add_option("--record", opt.recordFile, "write the run's input as an input script");
    app.add_option("--export-sounds", opt.exportSounds, "write every sound as a WAV file and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(rt::oneLine(e.what()) + " (see pawplay --help)");
    }

    // Every number the user gave goes through the one checked reader.
    if (!frames.empty() && !rt::readWhole(frames, opt.frames, 0))
        return usageError("--frames wants a whole number of 0 or more, not " + rt::quoted(frames));
    // An empty seed is refused too: a run that was asked for a seed must not
    // quietly draw a fresh one.
    if (seedGiven->count() > 0) {
        unsigned long long value = 0;
        if (!rt::readUnsigned(seed, value))
            return usageError("--seed wants a whole number of 0 or more, not " + rt::quoted(seed));
        opt.seed = value;
    }
    if (!positions.empty()) {
        if (!rt::readWhole(positions, opt.tracePositions, 1))
            return usageError("--trace-positions wants a whole number of frames of 1 or more, "
                              "not " +
                              rt::quoted(positions));
        if (opt.traceFile.empty())
            return usageError("--trace-positions needs --trace FILE to write its events to");
    }
    if (!scale.empty() && (!rt::readReal(scale, opt.screenshotScale) || opt.screenshotScale < 1 ||
                           opt.screenshotScale > 4))
        return usageError("--scale wants a number from 1 to 4, not " + rt::quoted(scale));
    for (const std::string& s : shots) {
        const auto colon = s.find(':');
        long frame = 0;
        if (colon == std::string::npos || colon + 1 == s.size() ||
            !rt::readWhole(std::string_view(s).substr(0, colon), frame, 0))
            return usageError("--screenshot wants FRAME:FILE.png with a whole frame of 0 or more, "
                              "not " +
                              rt::quoted(s));
        opt.screenshots.emplace_back(frame, s.substr(colon + 1));
    }
    if (!opt.exportSounds.empty()) return exportSounds(opt.exportSounds);

    if (opt.headless && frames.empty())
        return usageError("--headless needs --frames N: how many frames to run");
    for (const auto& [frame, file] : opt.screenshots) {
        if (opt.frames >= 0 && frame > opt.frames)
            return usageError("the screenshot at frame " + std::to_string(frame) +
                              " comes after the last frame (" + std::to_string(opt.frames) + ")");
        const std::filesystem::path path(file);
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec) || !writableFolder(path.parent_path(), false))
            return usageError("cannot write the screenshot " + rt::quoted(file, 200));
    }
    for (const auto& [name, file] :
         {std::pair{"--settings", &opt.settingsFile}, std::pair{"--input", &opt.inputFile}}) {
        std::error_code ec;
        if (!file->empty() && !std::filesystem::is_regular_file(*file, ec))
            return usageError(std::string(name) + ": there is no file " + rt::quoted(*file, 200));
    }

    const rt::GameDefinition game = game::pawplay();
    try {
        if (!opt.headless && !rt::displayAvailable()) {
            std::printf("pawplay: no display here, so a short headless demo runs instead\n");
            return demo(game, opt);
        }
        return rt::runEngine(game, opt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pawplay: %s\n", rt::oneLine(e.what()).c_str());
        return 1;
    }
}
