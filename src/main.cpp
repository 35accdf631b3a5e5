// pawplay: the game in a window, or headless for tests, replays and reports.

#include <CLI/CLI.hpp>
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Why a number the user gave was refused: digits only, then it can only be
// too large; anything else is not a whole number at all.
std::string refusedNumber(const char* option, const std::string& text) {
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    return std::string(option) + " wants a whole number of 0 or more, and " + rt::quoted(text) +
           (digits ? " is too large" : " is not one");
}

// An input the run reads: "-" is standard input; anything else must be there,
// not be a folder, and open for reading (a pipe or /dev/stdin does).
std::string unreadableInput(const char* option, const std::string& file) {
    if (file == "-") return {};
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return std::string(option) + ": there is no file " + rt::quoted(file, 200);
    if (std::filesystem::is_directory(file, ec))
        return std::string(option) + ": " + rt::quoted(file, 200) + " is a folder, not a file";
    // Not blocking: a pipe with no writer yet must not hang the check.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::string(option) + ": cannot read " + rt::quoted(file, 200) + ": " +
               std::strerror(errno);
    ::close(fd);
    return {};
}

// An output the run writes: "-" is standard output, a device or pipe is
// written in place, anything else goes into a folder that takes files.
bool writableOutput(const std::string& file) {
    if (file == "-") return true;
    const std::filesystem::path path(file);
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(st)) return false;
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) return true;
    return writableFolder(path.parent_path(), false);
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
    std::printf("wrote %zu sounds to %s\n", content::soundTable().size(),
                rt::quoted(dir, 200).c_str());
    return 0;
}

// Without a display the game still shows itself: a short headless run that
// walks through the select screen and writes screenshots. Its files go into a
// folder made fresh for this run (mkdtemp: ours alone, mode 0700), never into
// a fixed shared name another user of the machine could make first and fill
// with links.
int demo(const rt::GameDefinition& game, const rt::EngineOptions& given) {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    const std::filesystem::path base = ec ? std::filesystem::path("/tmp") : tmp;
    std::string made = (base / "pawplay-demo-XXXXXX").string();
    if (::mkdtemp(made.data()) == nullptr)
        return usageError("cannot make a folder for the demo in " + rt::quoted(base.string(), 200) +
                          ": " + std::strerror(errno));
    const std::filesystem::path dir = made;
    const std::filesystem::path script = dir / "demo-input.txt";
    {
        // O_EXCL: the folder is new, so anything already there is not ours.
        const int fd =
            ::open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        const std::string_view text = "# the demo taps the mouse-chase icon, then home\n"
                                      "130 down 0 212 250\n132 up 0\n"
                                      "170 down 0 72 72\n172 up 0\n"
                                      "200 down 0 812 530\n202 up 0\n";
        const bool written =
            fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        if (!written)
            return usageError("cannot write the demo's script into " +
                              rt::quoted(dir.string(), 200));
    }
    rt::EngineOptions opt = given;
    opt.headless = true;
    opt.frames = 240;
    opt.inputFile = script.string();
    opt.saveDir = (dir / "save").string();
    const std::pair<long, const char*> shots[] = {
        {45, "intro.png"}, {120, "select.png"}, {160, "mouse-menu.png"}, {230, "party-menu.png"}};
    for (const auto& [frame, name] : shots)
        opt.screenshots.emplace_back(frame, (dir / name).string());
    const int status = rt::runEngine(game, opt);
    if (status == 0)
        std::printf("pawplay: demo screenshots are in %s\n", rt::quoted(dir.string(), 200).c_str());
    return status;
}

} // namespace

// Lays a paragraph out in lines of at most `width` characters, so that the
// help reads well in an ordinary terminal.
std::string wrapped(const std::string& text, std::size_t width = 78) {
    std::string out, line;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(' ', start);
        const std::string word =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line + "\n";
}

std::string helpFooter() {
    std::string rooms = "Rooms for --room NAME:";
    for (const rt::RoomDef& r : game::roomTable()) rooms += " " + r.name;
    return wrapped(rooms) + "\n" +
           wrapped("Saves: high scores and unlocked levels are kept in game.ini and level.ini "
                   "in ~/.local/share/pawplay/pawplay/ ($XDG_DATA_HOME/pawplay/pawplay/ when "
                   "XDG_DATA_HOME is set), or in --save-dir DIR.") +
           "\n" +
           wrapped("Exit status: 0 when the run did what was asked; 2 when the command line "
                   "or an input file is wrong or an output cannot be written; 1 when the "
                   "game cannot run at all (no window can be opened).");
}

int main(int argc, char** argv) {
    // A closed standard stream would be taken by the first file the run
    // opens, and its messages would land in the trace: hold them on /dev/null.
    const bool stdoutClosed = ::fcntl(STDOUT_FILENO, F_GETFD) == -1;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    // Named here, so that the help says "pawplay" and not the path it was started by.
    CLI::App app{"Pawplay: games for cats and for people around one tablet", "pawplay"};
    app.footer(helpFooter());
    rt::EngineOptions opt;
    std::string frames, seed, positions, scale, logicFrom;
    std::vector<std::string> shots;
    app.add_flag("--headless", opt.headless, "run without a window (needs --frames)");
    const CLI::Option* framesGiven =
        app.add_option("--frames", frames, "stop after N frames")->type_name("N");
    app.add_option("--room", opt.room, "start in this room (listed below) instead of the intro")
        ->type_name("NAME");
    app.add_option("--save-dir", opt.saveDir, "folder of game.ini and level.ini (below)")
        ->type_name("DIR");
    const CLI::Option* seedGiven =
        app.add_option("--seed", seed, "seed of the random generator")->type_name("N");
    app.add_option("--settings", opt.settingsFile, "settings file ('-' for standard input)")
        ->type_name("FILE");
    app.add_option("--input", opt.inputFile, "input script ('-' for standard input)")
        ->type_name("FILE");
    app.add_option("--trace", opt.traceFile, "trace file ('-' for standard output)")
        ->type_name("FILE");
    app.add_flag("--trace-text", opt.traceText, "also trace the texts drawn");
    app.add_option("--trace-positions", positions,
                   "every N frames, trace each instance's kind, x and y")
        ->type_name("N");
    app.add_option("--screenshot", shots, "a PNG screenshot after that frame (repeatable)")
        ->type_name("FRAME:FILE");
    app.add_option("--scale", scale, "screenshots at this many pixels per canvas pixel, 1 to 4 (1)")
        ->type_name("X");
    app.add_flag("--stats", opt.stats,
                 "print frames, time, instances, memory and the window's renderer at exit");
    const CLI::Option* logicFromGiven =
        app.add_option("--logic-from", logicFrom,
                       "headless with --stats: also time the frames after frame N alone")
            ->type_name("N");
    std::string renderer = "auto";
    app.add_option("--renderer", renderer,
                   "the window's renderer: auto (the graphics card's, unless its OpenGL draws "
                   "on the processor: then software), gl or software (auto)")
        ->check(CLI::IsMember({"auto", "gl", "software"}))
        ->type_name("WHICH");
    app.add_option("--record", opt.recordFile,
                   "write the run's input as an input script ('-' for standard output)")
        ->type_name("FILE");
    app.add_option("--export-sounds", opt.exportSounds, "write every sound as a WAV file and exit")
        ->type_name("DIR");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usageError(rt::oneLine(e.what()) + " (see pawplay --help)");
    }

    // Every number the user gave goes through the one checked reader; an
    // empty count is refused, or a window asked to stop would never stop.
    if (framesGiven->count() > 0 && !rt::readWhole(frames, opt.frames, 0))
        return usageError(refusedNumber("--frames", frames));
    // An empty seed is refused too: a run that was asked for a seed must not
    // quietly draw a fresh one.
    if (seedGiven->count() > 0) {
        unsigned long long value = 0;
        if (!rt::readUnsigned(seed, value)) return usageError(refusedNumber("--seed", seed));
        opt.seed = value;
    }
    if (!positions.empty()) {
        long any = 0;
        const bool tooLarge = !rt::readWhole(positions, any, 0) &&
                              positions.find_first_not_of("0123456789") == std::string::npos;
        if (!rt::readWhole(positions, opt.tracePositions, 1))
            return usageError("--trace-positions wants a whole number of frames of 1 or more, " +
                              (tooLarge ? rt::quoted(positions) + " is too large"
                                        : "not " + rt::quoted(positions)));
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
            !rt::readWhole(std::string_view(s).substr(0, colon), frame, 0)) {
            const bool digits = colon != std::string::npos && colon > 0 &&
                                s.find_first_not_of("0123456789") == colon;
            if (digits)
                return usageError("--screenshot: the frame " + rt::quoted(s.substr(0, colon)) +
                                  " is too large");
            return usageError("--screenshot wants FRAME:FILE.png with a whole frame of 0 or more, "
                              "not " +
                              rt::quoted(s));
        }
        opt.screenshots.emplace_back(frame, s.substr(colon + 1));
    }
    opt.renderer = renderer == "gl"         ? rt::RendererChoice::Gl
                   : renderer == "software" ? rt::RendererChoice::Software
                                            : rt::RendererChoice::Automatic;
    if (!opt.exportSounds.empty()) return exportSounds(opt.exportSounds);

    if (opt.headless && frames.empty())
        return usageError("--headless needs --frames N: how many frames to run");
    if (logicFromGiven->count() > 0) {
        if (!rt::readWhole(logicFrom, opt.logicFrom, 0))
            return usageError(refusedNumber("--logic-from", logicFrom));
        if (!opt.headless || !opt.stats)
            return usageError("--logic-from times headless frames for --stats: it needs both");
        if (opt.logicFrom >= opt.frames)
            return usageError("--logic-from " + std::to_string(opt.logicFrom) +
                              " leaves no frame to time of the " + std::to_string(opt.frames));
    }
    for (const auto& [frame, file] : opt.screenshots) {
        if (opt.frames >= 0 && frame > opt.frames)
            return usageError("the screenshot at frame " + std::to_string(frame) +
                              " comes after the last frame (" + std::to_string(opt.frames) + ")");
        if (!writableOutput(file))
            return usageError("cannot write the screenshot " + rt::quoted(file, 200));
    }
    // Standard output holds one output, standard input one input.
    int toStdout = opt.traceFile == "-" ? 1 : 0;
    toStdout += opt.recordFile == "-" ? 1 : 0;
    for (const auto& [frame, file] : opt.screenshots) toStdout += file == "-" ? 1 : 0;
    if (toStdout > 1) return usageError("only one output can go to standard output ('-')");
    if (opt.settingsFile == "-" && opt.inputFile == "-")
        return usageError("--settings and --input cannot both read standard input ('-')");
    if (toStdout > 0 && stdoutClosed)
        return usageError("cannot write to standard output ('-'): it is closed");
    for (const auto& [name, file] :
         {std::pair{"--settings", &opt.settingsFile}, std::pair{"--input", &opt.inputFile}}) {
        if (file->empty()) continue;
        if (const std::string why = unreadableInput(name, *file); !why.empty())
            return usageError(why);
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
