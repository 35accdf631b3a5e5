// The program itself, run as a user or a script would run it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/game_fixture.h"

namespace {

using testing_support::TempDir;

// Runs the built program through a shell and judges it by its exit status, its two output streams
// and the files it leaves. run gathers the status and streams here, and lines turns a trace from
// standard output into one JSON object a line, which the tests search by event and frame. Scripts,
// screenshots and error output live in a temporary folder for each run or pair of runs. A script
// has to be closed before the program starts, so it is written in an inner block or scope that
// ends before run is called.
struct Outcome {
    int status;
    std::string out, err;
};

// The arguments are one string that the shell splits at spaces, so paths and values must contain
// no spaces or shell characters. popen hands back standard output only, which is why standard
// error goes through a file.
Outcome run(const std::string& args, const TempDir& dir) {
    const std::string errFile = (dir.path() / "stderr.txt").string();
    const std::string cmd = std::string(PAWPLAY_BINARY) + " " + args + " 2>" + errFile;
    Outcome r{};
    std::FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // The pipe has been read to its end by now, so the program cannot be stuck writing to it.
    // pclose waits for the exit, and only then is the error file complete.
    const int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

// Parses every line, so anything on standard output that is not JSON, even a blank line, throws
// and fails the test. A closing newline adds no entry, and a last line without one is still
// parsed.
std::vector<nlohmann::json> lines(const std::string& text) {
    std::vector<nlohmann::json> v;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        // Without a newline the length comes out huge, and substr cuts it to what is left.
        v.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return v;
}

TEST(Cli, FirstLaunchTraceOnStandardOutput) {
    TempDir dir;
    const Outcome r =
        run("--headless --frames 120 --trace - --seed 3 --save-dir " + dir.str(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = lines(r.out);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front().value("event", ""), "room");
    EXPECT_EQ(trace.front().value("room", ""), "rmIntro");
    // Each flag is assigned, not accumulated, so the last matching event decides. For write that
    // means that the last ini event of the run must be the rating with value 1.
    bool select = false, write = false, init = false, miaow = false;
    for (const auto& e : trace) {
        ASSERT_TRUE(e.contains("frame") && e.contains("event"));
        const std::string event = e["event"];
        if (event == "room" && e.value("room", "") == "rmSelect") select = e["frame"] == 90;
        if (event == "ini") write = e.value("value", -1.0) == 1 && e.value("key", "") == "rating";
        // A missing test field counts as true, so the flag is set only if the trace says outright
        // that the ads are not in test mode.
        if (event == "ad" && e.value("action", "") == "init") init = !e.value("test", true);
        if (event == "sound" && e.value("sound", "") == "sfxMiauw") miaow = e["frame"] == 30;
        if (event == "create") {
            EXPECT_TRUE(e.contains("kind") && e.contains("sprite") && e.contains("image"));
        }
    }
    EXPECT_TRUE(select && write && init && miaow);
    EXPECT_EQ(trace.back().value("event", ""), "end");
    using Pointer = nlohmann::json::json_pointer;
    EXPECT_EQ(trace.back().value("room", ""), "rmSelect");
    // The pointers reach into nested objects, and the default of -1 makes a missing entry fail the
    // comparison.
    EXPECT_EQ(trace.back().value(Pointer("/globals/playtime"), -1.0), 2);
    EXPECT_EQ(trace.back().value(Pointer("/instances/objGame1"), -1), 1);
}

TEST(Cli, ScriptedTapsAndTextTrace) {
    TempDir dir;
    {
        std::ofstream s(dir.path() / "in.txt");
        // The comment and the blank line are there to be skipped by the script reader. The menu
        // opens in frame 6, on the release and not on the press.
        s << "# tap the mouse-chase icon\n\n5 down 0 212 250\n6 up 0\n";
    }
    const Outcome r = run("--headless --room rmSelect --frames 10 --trace - --input " +
                              (dir.path() / "in.txt").string() + " --save-dir " + dir.str(),
                          dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = lines(r.out);
    bool menu = false;
    for (const auto& e : trace)
        if (e.value("event", "") == "room" && e.value("room", "") == "rmGame1menu")
            menu = e.value("frame", -1) == 6;
    EXPECT_TRUE(menu) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "game.ini"))
        << "--room leaves the counter alone";
}

TEST(Cli, ADownAndUpInOneScriptFrameAreAQuickTap) {
    // Down in frame 5 and up in frame 6, or both in frame 5 as a tap quicker
    // than a frame: either way the press is in frame 5, the release in frame 6.
    const char* scripts[] = {"5 down 0 212 250\n6 up 0\n", "5 down 0 212 250\n5 up 0\n"};
    // Whole traces are kept, because the two scripts must agree in every event and not only in the
    // frame of the menu. The runs use separate folders, so nothing that depends on the folder may
    // appear in a trace.
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(scripts[i]);
        TempDir dir;
        {
            std::ofstream s(dir.path() / "in.txt");
            s << scripts[i];
        }
        const Outcome r = run("--headless --room rmSelect --frames 10 --seed 4 --trace - --input " +
                                  (dir.path() / "in.txt").string() + " --save-dir " + dir.str(),
                              dir);
        ASSERT_EQ(r.status, 0) << r.err;
        // Stays -1 if the menu is never entered.
        long menu = -1;
        for (const auto& e : lines(r.out))
            if (e.value("event", "") == "room" && e.value("room", "") == "rmGame1menu")
                menu = e.value("frame", -1L);
        EXPECT_EQ(menu, 6);
        traces[i] = r.out;
    }
    EXPECT_EQ(traces[0], traces[1]);
}

// The first run reads a script and records what it received; the second takes the recording as its
// script. With the same seed, room and length, both traces must be equal byte for byte.
TEST(Cli, RecordedRunsReplayExactly) {
    TempDir dir;
    {
        std::ofstream s(dir.path() / "in.txt");
        s << "3 down 0 812 530\n4 up 0\n20 down 0 300 410\n21 up 0\n";
    }
    const std::string rec = (dir.path() / "rec.txt").string();
    const Outcome a =
        run("--headless --room rmSelect --frames 40 --seed 11 --trace - --record " + rec +
                " --input " + (dir.path() / "in.txt").string() + " --save-dir " + dir.str(),
            dir);
    ASSERT_EQ(a.status, 0) << a.err;
    std::ifstream recorded(rec);
    std::string first;
    std::getline(recorded, first);
    // The seed stands in a comment line, which the script reader skips, so the replay has to be
    // given --seed itself.
    EXPECT_EQ(first, "# seed 11");
    const Outcome b = run("--headless --room rmSelect --frames 40 --seed 11 --trace - --input " +
                              rec + " --save-dir " + dir.str(),
                          dir);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
}

// A command line, a script or both, with a piece of text that the error message must contain.
struct BadRun {
    const char* name;
    std::string script; // empty: no script
    std::string args;
    std::string mustSay;
};

TEST(Cli, BadInputGivesAClearMessageAndStatusTwo) {
    // Script errors are reported as file and line, and blank and comment lines count: the jump
    // after an empty line is at in.txt:3. Timing from frame 5 of a run of 5 leaves no frame to
    // time and is refused as well.
    const BadRun cases[] = {
        {"unknown option", "", "--bogus", "bogus"},
        {"frames not a number", "", "--frames many", "frames"},
        {"missing input file", "", "--input /nonexistent/in.txt", "in.txt"},
        {"unknown room", "", "--room rmNowhere", "rmNowhere"},
        {"bad screenshot", "", "--screenshot shot.png", "FRAME:FILE.png"},
        {"unknown renderer", "", "--renderer vulkan", "vulkan"},
        {"trace cannot open", "", "--trace /nonexistent/dir/t.json", "/nonexistent/dir/t.json"},
        {"unknown event", "1 down 0 5 5\n\n2 jump 0\n", "", "in.txt:3"},
        {"bad point", "4 down 7 5 5\n", "", "in.txt:1"},
        {"bad number", "# ok\n4 move 0 5 y\n", "", "in.txt:2"},
        {"bad key", "4 key Q down\n", "", "in.txt:1"},
        {"missing frame", "down 0 1 1\n", "", "in.txt:1"},
        {"logic timed without stats", "", "--logic-from 2", "--stats"},
        {"logic from the last frame", "", "--stats --logic-from 5", "no frame to time"},
        {"logic from no number", "", "--stats --logic-from soon", "--logic-from"},
    };
    for (const BadRun& c : cases) {
        TempDir dir;
        // The row's own arguments come last, so a row such as --frames many is given after a valid
        // --frames 5.
        std::string args = "--headless --frames 5 --save-dir " + dir.str() + " " + c.args;
        if (!c.script.empty()) {
            // The stream closes at the end of this block, before the program is started.
            std::ofstream s(dir.path() / "in.txt");
            s << c.script;
            args += " --input " + (dir.path() / "in.txt").string();
        }
        const Outcome r = run(args, dir);
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_NE(r.err.find(c.mustSay), std::string::npos) << c.name << ": " << r.err;
        // Exactly one newline means one line of message, with no usage text or second complaint
        // after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    }
}

// Where each instance stands, every N frames: kick-off at frame 30, where
// the cats, their keys up, turn once by 7 degrees clockwise; player 1 holds
// U from frame 31, and its cat runs along its facing, 7 degrees clockwise
// from straight down the screen.
TEST(Cli, PositionsEveryNFramesFollowTheBallAndTheCats) {
    TempDir dir;
    {
        std::ofstream s(dir.path() / "in.txt");
        // The key is never released, so the cat runs from frame 31 to the end of the run.
        s << "31 key U down\n";
    }
    const Outcome r = run("--headless --room rmFootball --frames 40 --seed 5 --trace - "
                          "--trace-positions 8 --input " +
                              (dir.path() / "in.txt").string() + " --save-dir " + dir.str(),
                          dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto trace = lines(r.out);
    std::vector<long> frames;
    // Positions by frame, then by kind; a kind can have several instances.
    std::map<long, std::map<std::string, std::vector<std::pair<double, double>>>> at;
    for (const auto& e : trace) {
        if (e.value("event", "") != "positions") continue;
        const long f = e["frame"];
        frames.push_back(f);
        for (const auto& one : e["instances"])
            at[f][one["kind"].get<std::string>()].push_back({one["x"], one["y"]});
    }
    // Samples fall on the multiples of 8, the last frame included, and there is none for frame 0.
    EXPECT_EQ(frames, (std::vector<long>{8, 16, 24, 32, 40}));
    using Spots = std::vector<std::pair<double, double>>;
    for (const long f : frames) {
        // A missing kind gives an empty list here, so it shows up as a failed comparison. The ball
        // rests at the centre, with the cats 96 pixels to either side of it.
        EXPECT_EQ(at[f]["objFootballPixel"], (Spots{{512, 384}})) << f;
        EXPECT_EQ(at[f]["objFootball2"], (Spots{{608, 384}})) << "its key is up: it spins, " << f;
    }
    EXPECT_EQ(at[24]["objFootball1"], (Spots{{416, 384}})) << "before the kick-off";
    // This has to hold before the first element is read below.
    ASSERT_EQ(at[40]["objFootball1"].size(), 1u);
    const auto [x, y] = at[40]["objFootball1"][0];
    EXPECT_GT(y, 384 + 60) << "ten frames of running";
    // Clockwise from straight down leans to the left, so x falls as y grows. After 60 pixels down
    // the shift is 60 times tan 7 degrees, about 7.4, which puts x near 408.6.
    EXPECT_NEAR(x, 416 - (y - 384) * std::tan(7 * std::numbers::pi / 180), 2);
    // Every live instance is listed: the last sample agrees with the end's count.
    ASSERT_EQ(trace.back().value("event", ""), "end");
    std::map<std::string, int> listed;
    // Reduces the positions to a count for each kind, the form in which the end event reports its
    // instances.
    for (const auto& [kind, spots] : at[40]) listed[kind] = static_cast<int>(spots.size());
    EXPECT_EQ(listed, trace.back()["instances"].get<decltype(listed)>());
}

TEST(Cli, ScreenshotsAndStats) {
    TempDir dir;
    const std::string shot = (dir.path() / "select.png").string();
    const Outcome r = run("--headless --room rmSelect --frames 3 --stats --screenshot 2:" + shot +
                              " --save-dir " + dir.str(),
                          dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream png(shot, std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    // A PNG file starts with a byte that is not a letter, followed by the three letters, so the
    // comparison begins at the second byte. The buffer starts as zeros, so a missing or cut file
    // fails.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    // The figures go to standard error, which leaves standard output free for a trace.
    EXPECT_NE(r.err.find("stats: frames 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("peak memory"), std::string::npos);
}

// The frames after the first ones timed alone: as many as are left, and the
// time a frame they took.
TEST(Cli, StatsTimeTheFramesAfterLogicFromAlone) {
    TempDir dir;
    const Outcome r = run(
        "--headless --room rmSelect --frames 30 --stats --logic-from 20 --save-dir " + dir.str(),
        dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("stats: frames 30"), std::string::npos) << r.err;
    // Thirty frames less the first twenty leave ten. The position found is where the scan below
    // starts reading.
    const auto at = r.err.find("stats: logic after frame 20: 10 frames, ");
    ASSERT_NE(at, std::string::npos) << r.err;
    // A negative start value makes the last check fail if no number is read.
    double ms = -1;
    EXPECT_EQ(
        std::sscanf(r.err.c_str() + at, "stats: logic after frame 20: 10 frames, %lf ms", &ms), 1);
    EXPECT_GT(ms, 0);
}

// The size a PNG file says it has, from its header.
std::pair<int, int> pngSize(const std::string& file) {
    std::ifstream png(file, std::ios::binary);
    // Unsigned bytes keep a value above 0x7f from turning negative and spoiling the shifts. The
    // zeros make an unreadable file come out as 0 by 0.
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    // Joins four bytes, highest first, as PNG stores its numbers: 0, 0, 4, 0 gives 1024. Width
    // starts at byte 16 and height at 20, after the 8-byte signature and the length and name of
    // the first chunk.
    auto word = [&head](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    return {word(16), word(20)};
}

TEST(Cli, ScreenshotsAtAPixelScaleHaveAsManyPixelsAsSuchAWindow) {
    const struct {
        const char* scale;
        int w, h;
    } cases[] = {{"", 1024, 768}, {"2", 2048, 1536}, {"1.5", 1536, 1152}};
    for (const auto& c : cases) {
        TempDir dir;
        const std::string shot = (dir.path() / "select.png").string();
        // An empty scale leaves the option out, so the first case checks the default size of 1024
        // by 768. At 1.5 that becomes 1536 by 1152.
        const std::string scale = *c.scale ? std::string(" --scale ") + c.scale : "";
        const Outcome r = run("--headless --room rmSelect --frames 2 --screenshot 2:" + shot +
                                  scale + " --save-dir " + dir.str(),
                              dir);
        ASSERT_EQ(r.status, 0) << c.scale << ": " << r.err;
        EXPECT_EQ(pngSize(shot), std::make_pair(c.w, c.h)) << c.scale;
    }
}

// The target folder does not exist beforehand. Two of the files, looked up by sound name, stand
// for the whole export.
TEST(Cli, ExportsEverySoundAsWav) {
    TempDir dir;
    const Outcome r = run("--export-sounds " + (dir.path() / "wav").string(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "wav" / "sfxMiauw.wav"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "wav" / "sfxSelectSong.wav"));
}

} // namespace

// What a newcomer reads first: the program's own name, the kind of value each
// option takes, every room --room accepts, where the saves are, and a footer
// that fits an ordinary terminal.
TEST(Cli, HelpNamesTheProgramItsValuesRoomsAndSaveFolder) {
    TempDir dir;
    const Outcome r = run("--help", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Usage: pawplay "), std::string::npos) << r.out;
    // The usage line must carry the plain program name, although the program was started by its
    // full build path.
    EXPECT_EQ(r.out.find(PAWPLAY_BINARY), std::string::npos) << "the help names a build path";
    // Each option is searched for together with the placeholder of its value, so an option listed
    // without one fails.
    for (const char* option :
         {"--frames N", "--room NAME", "--save-dir DIR", "--seed N", "--settings FILE",
          "--input FILE", "--trace FILE", "--trace-positions N", "--screenshot FRAME:FILE",
          "--scale X", "--record FILE", "--export-sounds DIR", "--renderer WHICH"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    const auto listed = r.out.find("Rooms for --room NAME:");
    ASSERT_NE(listed, std::string::npos) << r.out;
    const std::string tail = r.out.substr(listed);
    // Written out by hand as an independent check on the help, so a room that is added, renamed or
    // moved has to be changed here too.
    const std::vector<std::string> rooms = {
        "rmIntro",      "rmSelect",       "rmSoundMenu", "rmGame1menu", "rmGame1",
        "rmGame2",      "rmGame3menu",    "rmGame3",     "rmGame3big",  "rmGame4Select",
        "rmGame4lvl1",  "rmGame4lvl2",    "rmGame4lvl3", "rmGame4lvl4", "rmGame4lvl5",
        "rmGameSelect", "rmFootballMenu", "rmFootball",  "rmHandMenu",  "rmHandGrab",
        "rmCatParty"};
    // The paragraph names exactly the game's rooms, in their order.
    std::istringstream words(tail.substr(0, tail.find("\n\n")));
    // Only words starting with a lower-case rm are kept, which drops the heading. Comparing whole
    // lists catches a missing room, an extra one and a wrong order alike.
    std::vector<std::string> listedRooms;
    for (std::string w; words >> w;)
        if (w.starts_with("rm")) listedRooms.push_back(w);
    EXPECT_EQ(listedRooms, rooms);
    EXPECT_NE(r.out.find("~/.local/share/pawplay/pawplay/"), std::string::npos);
    EXPECT_NE(r.out.find("XDG_DATA_HOME"), std::string::npos);
    // Line lengths are measured from the room list to the end of the help; the option table above
    // it is not covered. The limit of 80 leaves out the newline, and a last line without one is
    // measured to the end of the text.
    std::size_t start = r.out.find("Rooms for");
    while (start < r.out.size()) {
        const auto end = r.out.find('\n', start);
        EXPECT_LE((end == std::string::npos ? r.out.size() : end) - start, 80u)
            << r.out.substr(start, end - start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}
