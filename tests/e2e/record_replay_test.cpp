// Recorded runs of the program replay exactly: random scripts are played with
// --record, the recording is played back, and both runs leave the same trace.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/headless/input_script.h"
#include "support/game_fixture.h"

namespace {

using rt::RawEvent;
using rt::ScriptEvent;
using testing_support::TempDir;

// Runs the program; its exit status, with standard error in `err`.
int runGame(const std::string& args, const TempDir& dir, std::string& err) {
    const std::string errFile = (dir.path() / "stderr.txt").string();
    const std::string cmd = std::string(PAWPLAY_BINARY) + " " + args + " >/dev/null 2>" + errFile;
    const int raw = std::system(cmd.c_str());
    std::ifstream e(errFile);
    err.assign(std::istreambuf_iterator<char>(e), {});
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string number(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Mostly positions on the canvas with every digit a double has, now and then
// one far off it or a tiny one.
double coordinate(std::mt19937_64& rng, double size) {
    switch (rng() % 10) {
    case 0:
        return std::uniform_real_distribution<double>(-1e300, 1e300)(rng);
    case 1:
        return std::bit_cast<double>(rng() & 0x800fffffffffffffULL); // subnormal
    default:
        return std::uniform_real_distribution<double>(-20, size + 20)(rng);
    }
}

// A script of taps, drags and corner keys with odd blanks and comments.
std::string randomScript(std::mt19937_64& rng, long frames) {
    std::string s = "# random input\n";
    const int events = 20 + static_cast<int>(rng() % 40);
    for (int i = 0; i < events; ++i) {
        const long frame = static_cast<long>(rng() % static_cast<unsigned long>(frames + 10));
        const std::string gap = rng() % 5 == 0 ? " \t\f" : " ";
        const std::string f = std::to_string(frame) + gap;
        const int point = static_cast<int>(rng() % rt::kTouchPoints);
        switch (rng() % 6) {
        case 0:
        case 1:
            s += f + "down" + gap + std::to_string(point) + gap + number(coordinate(rng, 1024)) +
                 gap + number(coordinate(rng, 768));
            break;
        case 2:
            s += f + "move" + gap + std::to_string(point) + gap + number(coordinate(rng, 1024)) +
                 gap + number(coordinate(rng, 768));
            break;
        case 3:
        case 4:
            s += f + "up" + gap + std::to_string(point);
            break;
        default:
            s += f + "key" + gap + "UIOP"[rng() % 4] + gap + (rng() % 2 ? "down" : "up");
            break;
        }
        s += rng() % 4 == 0 ? "\r\n" : "\n";
        if (rng() % 8 == 0) s += "\n# a note\n";
    }
    return s;
}

std::vector<ScriptEvent> parseFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return rt::parseInputScript(in);
}

bool sameEvent(const ScriptEvent& a, const ScriptEvent& b) {
    return a.frame == b.frame && a.event.type == b.event.type && a.event.point == b.event.point &&
           std::bit_cast<std::uint64_t>(a.event.x) == std::bit_cast<std::uint64_t>(b.event.x) &&
           std::bit_cast<std::uint64_t>(a.event.y) == std::bit_cast<std::uint64_t>(b.event.y);
}

TEST(RecordReplay, RandomScriptsReplayToTheSameTrace) {
    const struct {
        const char* room; // empty: launch as a player would
        long frames;
        unsigned seed;
    } runs[] = {
        {"", 140, 5},           {"rmSelect", 90, 17},
        {"rmGame1", 120, 23},   {"rmGame4lvl1", 120, 31},
        {"rmFootball", 90, 43},
    };
    std::mt19937_64 rng(2024);
    for (const auto& r : runs) {
        SCOPED_TRACE(std::string("room ") + r.room + ", seed " + std::to_string(r.seed));
        TempDir dir;
        const auto script = dir.path() / "script.txt";
        const auto rec = dir.path() / "rec.txt";
        {
            std::ofstream s(script, std::ios::binary);
            s << randomScript(rng, r.frames);
        }
        std::string common = "--headless --frames " + std::to_string(r.frames) + " --seed " +
                             std::to_string(r.seed) + " --save-dir " +
                             (dir.path() / "save").string();
        if (*r.room) common += std::string(" --room ") + r.room;
        std::string err;
        ASSERT_EQ(runGame(common + " --input " + script.string() + " --record " + rec.string() +
                              " --trace " + (dir.path() / "t1").string(),
                          dir, err),
                  0)
            << err;
        // The second run starts from the same (empty) save folder.
        std::filesystem::remove_all(dir.path() / "save");
        ASSERT_EQ(runGame(common + " --input " + rec.string() + " --trace " +
                              (dir.path() / "t2").string(),
                          dir, err),
                  0)
            << err;
        const std::string first = slurp(dir.path() / "t1");
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == slurp(dir.path() / "t2")) << "the replay's trace differs";

        // The recording holds the script's events exactly, each at the frame it
        // was applied in (those of frame 0 land before frame 1).
        std::vector<ScriptEvent> want;
        for (ScriptEvent e : parseFile(script)) {
            if (e.frame > r.frames) continue;
            e.frame = std::max(e.frame, 1L);
            want.push_back(e);
        }
        const auto got = parseFile(rec);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(sameEvent(got[i], want[i]))
                << "event " << i << ": " << rt::formatScriptEvent(got[i].frame, got[i].event)
                << " recorded for " << rt::formatScriptEvent(want[i].frame, want[i].event);
        }
    }
}

// The record's first line names the seed the run used, given or drawn
// fresh, so that --seed with that number replays the session exactly.
TEST(RecordReplay, TheRecordNamesTheSeedTheRunUsed) {
    const struct {
        const char* seed; // empty: none given, the run draws its own
        const char* header;
    } cases[] = {
        {"12345", "# seed 12345"},
        {"0", "# seed 0"},
        {"18446744073709551615", "# seed 18446744073709551615"},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--seed ") + (*c.seed ? c.seed : "not given"));
        TempDir dir;
        const auto rec = dir.path() / "rec.txt";
        // Whack the gnome: when the first target comes, and which, is the seed's.
        const std::string common = "--headless --frames 150 --room rmHandGrab --save-dir " +
                                   (dir.path() / "save").string();
        std::string err;
        ASSERT_EQ(runGame(common + (*c.seed ? std::string(" --seed ") + c.seed : "") +
                              " --record " + rec.string() + " --trace " +
                              (dir.path() / "t1").string(),
                          dir, err),
                  0)
            << err;
        std::ifstream in(rec);
        std::string header;
        std::getline(in, header);
        if (c.header) {
            EXPECT_EQ(header, c.header);
        }
        const std::string prefix = "# seed ";
        ASSERT_EQ(header.rfind(prefix, 0), 0u) << header;
        const std::string used = header.substr(prefix.size());
        ASSERT_EQ(runGame(common + " --seed " + used + " --input " + rec.string() + " --trace " +
                              (dir.path() / "t2").string(),
                          dir, err),
                  0)
            << err;
        EXPECT_TRUE(slurp(dir.path() / "t1") == slurp(dir.path() / "t2"))
            << "--seed " << used << " does not replay the run";
    }
}

} // namespace
