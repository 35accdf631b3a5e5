// pawplay: the game in a window, or headless for tests, replays and reports.

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/sounds.h"
#include "pawplay.h"
#include "runtime/engine.h"
#include "runtime/mixer.h"
#include "runtime/wav.h"

namespace {

int exportSounds(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (const content::SoundRecipe& r : content::soundTable()) {
        const auto file = std::filesystem::path(dir) / (std::string(r.name) + ".wav");
        if (!rt::writeWav(file, content::renderSound(r, rt::Mixer::kSampleRate),
                          rt::Mixer::kSampleRate)) {
            std::fprintf(stderr, "pawplay: cannot write %s\n", file.c_str());
            ++failures;
        }
    }
    if (failures == 0)
        std::printf("wrote %zu sounds to %s\n", content::soundTable().size(), dir.c_str());
    return failures == 0 ? 0 : 1;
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

int main(int argc, char** argv) {
    CLI::App app{"Pawplay: games for cats and for people around one tablet"};
    rt::EngineOptions opt;
    std::vector<std::string> shots;
    std::uint64_t seed = 0;
    app.add_flag("--headless", opt.headless, "run without a window");
    app.add_option("--frames", opt.frames, "stop after N frames")->check(CLI::NonNegativeNumber);
    app.add_option("--room", opt.room, "start in this room instead of the first one");
    app.add_option("--save-dir", opt.saveDir, "folder of game.ini and level.ini");
    auto* seedOption = app.add_option("--seed", seed, "seed of the random generator");
    app.add_option("--settings", opt.settingsFile, "settings file")->check(CLI::ExistingFile);
    app.add_option("--input", opt.inputFile, "input script")->check(CLI::ExistingFile);
    app.add_option("--trace", opt.traceFile, "trace file ('-' for standard output)");
    app.add_flag("--trace-text", opt.traceText, "also trace the texts drawn");
    app.add_option("--screenshot", shots, "FRAME:FILE.png, a screenshot after that frame")
        ->check([](const std::string& s) -> std::string {
            const auto colon = s.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == s.size())
                return "expected FRAME:FILE.png";
            for (std::size_t i = 0; i < colon; ++i)
                if (s[i] < '0' || s[i] > '9') return "the frame must be a whole number";
            return {};
        });
    app.add_flag("--stats", opt.stats, "print frames, time, instances and memory at exit");
    app.add_option("--record", opt.recordFile, "write the run's input as an input script");
    app.add_option("--export-sounds", opt.exportSounds, "write every sound as a WAV file and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pawplay: %s (see pawplay --help)\n", e.what());
        return 2;
    }
    if (seedOption->count() > 0) opt.seed = seed;
    for (const std::string& s : shots) {
        const auto colon = s.find(':');
        opt.screenshots.emplace_back(std::stol(s.substr(0, colon)), s.substr(colon + 1));
    }
    if (!opt.exportSounds.empty()) return exportSounds(opt.exportSounds);

    const rt::GameDefinition game = game::pawplay();
    try {
        if (!opt.headless && !rt::displayAvailable()) {
            std::printf("pawplay: no display here, so a short headless demo runs instead\n");
            return demo(game, opt);
        }
        return rt::runEngine(game, opt);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pawplay: %s\n", e.what());
        return 1;
    }
}
