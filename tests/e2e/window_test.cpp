// The program in a real window, on a virtual X screen (xvfb-run): what it
// writes and how it ends. Skipped where xvfb-run is missing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/game_fixture.h"

namespace {

using testing_support::TempDir;

bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// Runs a shell line on its own X screen, with the sanitizers' leak check
// told about the system libraries' own leaks; returns the exit status.
int inWindow(const std::string& line, const TempDir& dir) {
    const std::string cmd =
        "cd " + dir.str() +
        " && SDL_AUDIODRIVER=dummy LSAN_OPTIONS=suppressions=" + PAWPLAY_LSAN_SUPPRESSIONS +
        " timeout 120 xvfb-run -a sh -c '" + line + "' >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

unsigned bigEndian(const std::string& s, std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

TEST(InAWindow, ScreenshotIsThePictureOfThatFrame) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status = inWindow(std::string(PAWPLAY_BINARY) +
                                    " --room rmSelect --frames 40 --save-dir save"
                                    " --screenshot 0:first.png --screenshot 30:select.png",
                                dir);
    ASSERT_EQ(status, 0) << slurp(dir.path() / "err.txt");
    for (const char* name : {"first.png", "select.png"}) {
        const std::string png = slurp(dir.path() / name);
        ASSERT_GT(png.size(), 24u) << name << " was not written";
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
        // The window's canvas keeps the game's 4 : 3 shape at any size.
        const unsigned w = bigEndian(png, 16), h = bigEndian(png, 20);
        EXPECT_GE(w, 1024u) << name;
        EXPECT_EQ(w * 3, h * 4) << name << " is " << w << " x " << h;
    }
    // The select screen has drawn its life by frame 30: not one flat colour,
    // so its picture is far larger than a blank one of that size.
    EXPECT_GT(slurp(dir.path() / "select.png").size(), 20000u);
}

TEST(InAWindow, ScreenshotThatCannotBeWrittenFailsTheRun) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status =
        inWindow(std::string(PAWPLAY_BINARY) + " --room rmSelect --frames 20 --save-dir save"
                                               " --screenshot 10:/dev/full",
                 dir);
    EXPECT_EQ(status, 2) << slurp(dir.path() / "err.txt");
}

// A virtual X screen has no graphics card: its OpenGL is Mesa's llvmpipe (or
// none at all), so the game left to itself draws with the software renderer,
// and says so; either renderer can still be asked for.
TEST(InAWindow, StatsNameTheRendererAndWhyWithoutAGraphicsCardSoftwareIsChosen) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        const char* option;
        const char* renderer; // the start of the line --stats writes
    };
    const Case cases[] = {
        {"", "stats: renderer software: "},
        {" --renderer auto", "stats: renderer software: "},
        {" --renderer software", "stats: renderer software: asked for with --renderer software"},
        {" --renderer gl", "stats: renderer opengl: asked for with --renderer gl"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const int status =
            inWindow(std::string(PAWPLAY_BINARY) +
                         " --room rmSelect --frames 20 --save-dir save --stats" + c.option,
                     dir);
        const std::string err = slurp(dir.path() / "err.txt");
        ASSERT_EQ(status, 0) << c.option << "\n" << err;
        const auto line = err.find("stats: renderer ");
        ASSERT_NE(line, std::string::npos) << c.option << "\n" << err;
        const std::string said = err.substr(line, err.find('\n', line) - line);
        // A screen whose OpenGL cannot be made at all gets what SDL can make.
        if (said.find("the only one that could be made") != std::string::npos) continue;
        EXPECT_EQ(said.rfind(c.renderer, 0), 0u) << c.option << ": " << said;
        if (c.option[0] == '\0') {
            EXPECT_NE(said.find("draws on the processor"), std::string::npos) << said;
        }
        EXPECT_NE(err.find("stats: frames shown "), std::string::npos) << c.option << "\n" << err;
    }
}

// Writing a screenshot (a PNG of the whole canvas) is the slowest thing a
// window frame can do; it is the tester's wait, so --stats leaves it out of
// the frames it times.
TEST(InAWindow, StatsTimeNoFrameThatWroteAScreenshot) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status = inWindow(std::string(PAWPLAY_BINARY) +
                                    " --room rmSelect --frames 40 --save-dir save --stats"
                                    " --screenshot 20:a.png --screenshot 30:b.png",
                                dir);
    const std::string err = slurp(dir.path() / "err.txt");
    ASSERT_EQ(status, 0) << err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.png")) << err;
    const auto at = err.find("stats: frames shown ");
    ASSERT_NE(at, std::string::npos) << err;
    const std::string line = err.substr(at, err.find('\n', at) - at);
    EXPECT_EQ(line.find("(frame 20,"), std::string::npos) << line;
    EXPECT_EQ(line.find("(frame 30,"), std::string::npos) << line;
}

// Closing the game (as the window manager or a terminal's kill asks it to) ends it with status
// 0, under the sanitizers too: no leak of ours, and the system's own are known.
TEST(InAWindow, ClosedWindowExitsCleanly) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    TempDir dir;
    const int status =
        inWindow(std::string(PAWPLAY_BINARY) + " --room rmSelect --save-dir save & p=$!; sleep 4; "
                                               "kill -TERM $p; wait $p",
                 dir);
    EXPECT_EQ(status, 0) << slurp(dir.path() / "err.txt");
}

} // namespace
