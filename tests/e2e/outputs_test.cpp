// What the program writes and reads for the user: an output is whole under
// its name or the run says it is not (status 2, one line); '-' is standard
// input or output wherever a file is named; names and input shown in
// messages are escaped once; the demo writes only into a folder of its own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Runs the real program as a child process and checks its exit status, its two output streams and
// the files it leaves. A test describes a run in a Launch, run() forks, executes it and waits for
// it, and the Outcome that comes back goes to helpers such as expectOneSafeLine or to checks in
// the test itself. Most tests loop over a local table of cases that share one TempDir, so files
// from one case are still there for the next. Each run truncates the same stderr.txt in that
// folder, so runs in one folder must follow one another.
enum class Stdout { Kept, Closed, Full };

// Some callers fill this by position, as in {args, std::nullopt, c.out, {}, {}, {}}. A new field
// belongs at the end, or those lists have to change with it.
struct Launch {
    std::vector<std::string> args;
    // Unset connects the child to /dev/null. Set but empty still makes a pipe, one that reaches
    // end of file at once.
    std::optional<std::string> stdinText; // fed through a pipe when set
    Stdout out = Stdout::Kept;
    // Applied in the child after the fork, on top of the inherited environment, so the test
    // process keeps its own variables.
    std::vector<std::pair<std::string, std::optional<std::string>>> env; // set, or unset
    // The same number serves as group id and user id. Switching to another user needs root, so
    // callers check geteuid() first.
    std::optional<uid_t> asUser;
    // The first word must be a path, since execv does not search PATH.
    std::vector<std::string> wrapper; // a program that runs ours, such as time
};

Launch plain(std::vector<std::string> args) {
    Launch r;
    r.args = std::move(args);
    return r;
}

struct Outcome {
    // Stays -1 when the run could not be set up or the child was ended by a signal. 126 means the
    // user switch failed and 127 that execv failed.
    int status = -1;
    std::string out, err;
};

// Runs the program with these arguments exactly as given (no shell between).
Outcome run(const Launch& r, const TempDir& dir) {
    // Standard error goes to a file, not a second pipe, so the parent has a single stream to drain
    // and the child cannot block on a full error pipe.
    const std::string errFile = (dir.path() / "stderr.txt").string();
    // Opened before the fork, so a child that changes user can still write to it. O_CLOEXEC closes
    // the original descriptors at exec while the dup2 copies on 0, 1 and 2 stay open. Without it
    // the child would hold the write end of its own input pipe and never see end of file.
    const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    int in[2], out[2];
    if (errFd < 0 || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return {};
    std::vector<std::string> all = r.wrapper;
    all.push_back(PAWPLAY_BINARY);
    all.insert(all.end(), r.args.begin(), r.args.end());
    // These pointers lead into the strings of `all`, which must not grow or change until execv has
    // used them. The closing null ends the list for execv.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(r.stdinText ? in[0] : ::open("/dev/null", O_RDONLY), 0);
        // Closed leaves the child with no descriptor 1 at all. Full gives it one that opens
        // normally but fails each write with "no space left", so the two reach different error
        // paths.
        if (r.out == Stdout::Closed)
            ::close(1);
        else if (r.out == Stdout::Full)
            ::dup2(::open("/dev/full", O_WRONLY), 1);
        else
            ::dup2(out[1], 1);
        ::dup2(errFd, 2);
        for (const auto& [name, value] : r.env) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        // The group has to change first: once setuid has given up root, setgid would be refused.
        if (r.asUser && (::setgid(*r.asUser) != 0 || ::setuid(*r.asUser) != 0)) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(errFd);
    // All input is sent before any output is read. Keep both texts small: if the child blocked on
    // a full output pipe while this loop blocked on a full input pipe, neither would move on.
    if (r.stdinText) {
        const std::string& t = *r.stdinText;
        for (std::size_t done = 0; done < t.size();) {
            // A write to a pipe may take only part of the text, so `done` moves on by what was
            // accepted. Empty text never enters the loop.
            const ssize_t n = ::write(in[1], t.data() + done, t.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(in[1]);
    Outcome o;
    std::array<char, 4096> buf{};
    ssize_t n;
    // Reading ends when the last write end is closed, which is why the parent closed its own copy
    // above. Draining comes before waitpid because a child stuck on a full pipe would never exit.
    while ((n = ::read(out[0], buf.data(), buf.size())) > 0)
        o.out.append(buf.data(), static_cast<std::size_t>(n));
    ::close(out[0]);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    // A crash by signal becomes -1, so it cannot pass for status 0 or 2.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Read only after waitpid, when the child has written all it is going to write.
    std::ifstream e(errFile);
    o.err.assign(std::istreambuf_iterator<char>(e), {});
    return o;
}

// Newlines pass here because callers count them separately. Bytes from 0x80 up also pass, so UTF-8
// text is not taken for control codes.
bool hasRawControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        // Where char is signed, a byte such as 0xc3 is -61 and would count as below 0x20 without
        // this cast.
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\n') || u == 0x7f;
    });
}

// Uses EXPECT checks throughout, so one bad case reports all its failures and the caller's loop
// goes on to the next case.
void expectOneSafeLine(const Outcome& o, const std::string& mustSay, const std::string& name) {
    EXPECT_EQ(o.status, 2) << name << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << name << ": " << o.err;
    EXPECT_FALSE(hasRawControl(o.err)) << name << ": " << o.err;
    // \x5c is the escaped form of a backslash. An escape byte shown once is \x1b; escaping that
    // text again would give \x5cx1b.
    EXPECT_EQ(o.err.find("\\x5c"), std::string::npos) << name << " escaped twice: " << o.err;
    EXPECT_NE(o.err.find(mustSay), std::string::npos) << name << ": " << o.err;
}

// Directory order is unspecified, so names are sorted and the lists they are compared with must be
// in sorted order too. Hidden files are included, which lets a leftover temporary file show up.
std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A file that is missing or cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A script that touches and lifts a point every frame: its record is long.
std::string busyScript(int frames) {
    // For 400 frames, f runs 1, 3, ... 399 and gives 200 pairs, the last lift at frame 400. An odd
    // count puts the last lift one frame past the end: 3 frames end with "4 up 0".
    std::string s;
    for (int f = 1; f <= frames; f += 2)
        s += std::to_string(f) + " down 0 500 400\n" + std::to_string(f + 1) + " up 0\n";
    return s;
}

TEST(Outputs, AnOutputThatCannotBeWrittenGivesOneLineAndStatusTwo) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Stdout out;
        std::string mustSay;
    };
    // /dev/full can be opened, so the failure comes only when data is written. The pictures are
    // asked for at frame 5, well within the 20 frames run.
    const Case cases[] = {
        {"trace on a full device", {"--trace", "/dev/full"}, Stdout::Kept, "trace"},
        {"record on a full device", {"--record", "/dev/full"}, Stdout::Kept, "record"},
        {"screenshot on a full device",
         {"--screenshot", "5:/dev/full"},
         Stdout::Kept,
         "screenshot"},
        {"trace to a closed standard output", {"--trace", "-"}, Stdout::Closed, "standard output"},
        {"trace to a full standard output", {"--trace", "-"}, Stdout::Full, "standard output"},
        {"record to a full standard output", {"--record", "-"}, Stdout::Full, "record"},
        {"screenshot to a full standard output",
         {"--screenshot", "5:-"},
         Stdout::Full,
         "screenshot"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--frames",   "20",     "--seed",
                                      "1",          "--save-dir", dir.str()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = run({args, std::nullopt, c.out, {}, {}, {}}, dir);
        expectOneSafeLine(o, c.mustSay, c.name);
    }
}

TEST(Outputs, WrittenBesideAndRenamedSoNoTempIsLeftAndAnOldFileKeepsItsMode) {
    TempDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    const fs::path trace = out / "run.json";
    std::ofstream(trace) << "old\n";
    // Mode 0640 differs from the 0644 a new file gets under the common umask 022, so finding it
    // afterwards shows that the old mode was carried over.
    fs::permissions(trace, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The save folder and stderr.txt lie outside `out`, so the listing below sees the three
    // outputs and nothing else the run is meant to make.
    const Outcome o =
        run(plain({"--headless", "--frames", "20", "--seed", "1", "--save-dir",
                   (dir.path() / "save").string(), "--trace", trace.string(), "--record",
                   (out / "rec.txt").string(), "--screenshot", "5:" + (out / "a.png").string()}),
            dir);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(listDir(out), (std::vector<std::string>{"a.png", "rec.txt", "run.json"}));
    const std::string text = readFile(trace);
    // rfind with position 0 tests only the start of the text, so this also shows that the "old"
    // line is gone.
    EXPECT_EQ(text.rfind("{\"frame\":0,", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\"event\":\"end\""), std::string::npos);
    EXPECT_EQ(fs::status(trace).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string png = readFile(out / "a.png");
    // Stops the test on a short file, where size() - 8 below would wrap around.
    ASSERT_GT(png.size(), 12u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The last chunk is 12 bytes: a 4-byte length of zero, the 4-byte type and a 4-byte checksum.
    // The type therefore starts 8 bytes before the end.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << "a PNG ends with its IEND chunk";
}

// A tmpfs of a few pages with most of it taken: outputs start and run out
// of room part way. Mounting needs root; elsewhere the case is skipped.
TEST(Outputs, OnAFullDiskNothingCutIsLeftUnderTheName) {
    TempDir dir;
    const fs::path small = dir.path() / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    // Declared after `dir`, so it is destroyed first and the mount is gone before the folder
    // around it is dealt with, on a failed check as well. MNT_DETACH unhooks the mount even if
    // something still has it open.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small.string()};
    // tmpfs hands out whole pages. With 4096-byte pages, 16k is four of them: the filler takes
    // three and kept.json below takes the last.
    std::ofstream(small / "filler", std::ios::binary) << std::string(3 * 4096, 'f');
    const std::string old = "the trace of an earlier run\n";
    std::ofstream(small / "kept.json") << old;
    // Kept outside the small mount, like the save folder, so that only the output under test meets
    // the full disk.
    std::ofstream(dir.path() / "busy.txt") << busyScript(400);

    struct Case {
        const char* name;
        std::string option, file;
    };
    const Case cases[] = {
        {"trace", "--trace", "trace.json"},
        {"trace over an older one", "--trace", "kept.json"},
        {"record", "--record", "rec.txt"},
        {"screenshot", "--screenshot", "shot.png"},
    };
    for (const Case& c : cases) {
        const fs::path file = small / c.file;
        // A screenshot value carries its frame in front of the name; 100 lies within the 400
        // frames run.
        const std::string value =
            c.option == "--screenshot" ? "100:" + file.string() : file.string();
        const Outcome o = run(plain({"--headless", "--frames", "400", "--seed", "1", "--trace-text",
                                     "--save-dir", (dir.path() / "save").string(), "--input",
                                     (dir.path() / "busy.txt").string(), c.option, value}),
                              dir);
        expectOneSafeLine(o, "No space left", c.name);
        // Checked after each case, because a leftover file would also change the room the next
        // case starts with.
        EXPECT_EQ(listDir(small), (std::vector<std::string>{"filler", "kept.json"})) << c.name;
        EXPECT_EQ(readFile(small / "kept.json"), old) << c.name;
    }
}

TEST(Statuses, DashAndUnreadableFilesAndLargeNumbersMeanOneThingEverywhere) {
    TempDir dir;
    const std::string save = (dir.path() / "save").string();
    const std::string script = "3 down 0 100 100\n5 up 0\n";
    const std::string folder = (dir.path() / "a-folder").string();
    fs::create_directories(folder);
    const std::string locked = (dir.path() / "locked.ini").string();
    std::ofstream(locked) << "[ads]\ngame_id = x\n";
    // With no permission bits even the owner is refused, unless the owner is root.
    fs::permissions(locked, fs::perms::none);
    // Root reads any file: the unreadable case runs as another user then.
    const std::optional<uid_t> reader =
        ::geteuid() == 0 ? std::optional<uid_t>(65534) : std::nullopt;
    // Lets the other user enter this folder and create the save folder in it.
    fs::permissions(dir.path(), fs::perms::all);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<std::string> stdinText;
        int status;
        std::string mustSay; // on standard error, or on standard output for status 0
        std::optional<uid_t> user = std::nullopt;
    };
    // 9223372036854775808 is 2^63, one past the largest signed 64-bit number, and
    // 18446744073709551616 is 2^64, one past the largest unsigned one. So the seed is expected to
    // use the full unsigned range, the frame numbers only the signed one.
    const Case cases[] = {
        {"--input - reads standard input",
         {"--input", "-", "--record", "-"},
         script,
         0,
         "3 down 0 100 100\n5 up 0\n"},
        {"--input /dev/stdin reads a pipe",
         {"--input", "/dev/stdin", "--record", "-"},
         script,
         0,
         "3 down 0 100 100\n5 up 0\n"},
        {"--record - writes standard output", {"--record", "-"}, std::nullopt, 0, "# seed 5\n"},
        {"--trace - writes standard output",
         {"--trace", "-"},
         std::nullopt,
         0,
         "{\"frame\":0,\"event\":\"room\""},
        {"--settings - reads standard input",
         {"--settings", "-", "--trace", "-"},
         "[ads]\ngame_id = from-stdin\n",
         0,
         "\"id\":\"from-stdin\""},
        {"an unreadable settings file",
         {"--settings", locked},
         std::nullopt,
         2,
         "cannot read",
         reader},
        {"a settings folder", {"--settings", folder}, std::nullopt, 2, "folder"},
        {"an input folder", {"--input", folder}, std::nullopt, 2, "folder"},
        {"a missing input", {"--input", folder + "/none.txt"}, std::nullopt, 2, "no file"},
        {"two outputs on standard output",
         {"--trace", "-", "--record", "-"},
         std::nullopt,
         2,
         "standard output"},
        {"two inputs on standard input",
         {"--input", "-", "--settings", "-"},
         "",
         2,
         "standard input"},
        {"frames one past the largest",
         {"--frames", "9223372036854775808"},
         std::nullopt,
         2,
         "too large"},
        {"a seed one past the largest",
         {"--seed", "18446744073709551616"},
         std::nullopt,
         2,
         "too large"},
        {"a screenshot frame past the largest",
         {"--screenshot", "9223372036854775808:x.png"},
         std::nullopt,
         2,
         "too large"},
        {"trace positions one past the largest",
         {"--trace", "-", "--trace-positions", "9223372036854775808"},
         std::nullopt,
         2,
         "too large"},
        {"frames that are not a number", {"--frames", "12x"}, std::nullopt, 2, "is not one"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--save-dir", save};
        for (const char* option : {"--frames", "--seed"}) {
            // A default is added only when the case does not give that option itself, so no option
            // appears twice. The "# seed 5" expected above comes from the default seed set here.
            if (std::find(c.args.begin(), c.args.end(), option) == c.args.end()) {
                args.push_back(option);
                // The comparison goes through std::string because comparing two const char* would
                // compare addresses, not text.
                args.push_back(option == std::string("--frames") ? "10" : "5");
            }
        }
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = run({args, c.stdinText, Stdout::Kept, {}, c.user, {}}, dir);
        if (c.status == 2) {
            expectOneSafeLine(o, c.mustSay, c.name);
        } else {
            EXPECT_EQ(o.status, 0) << c.name << ": " << o.err;
            // A search, not an equality test: a recording starts with its seed line, and a trace
            // holds far more than the expected piece.
            EXPECT_NE(o.out.find(c.mustSay), std::string::npos) << c.name << ": " << o.out;
        }
    }
}

// A script in a file is read as the frames reach it; one out of frame order
// is sorted as before, and a bad line anywhere stops the run before it starts.
TEST(Scripts, ReadAsTheFramesGoTheyReplayAsTheyAlwaysDid) {
    TempDir dir;
    const std::string inOrder = "# seed 3\n40 down 0 212 250\n42 up 0\n95 down 0 212 250\n"
                                "95 move 0 215 252\n97 up 0\n130 key U down\n131 key U up\n";
    // The same seven events as above in another order. The down and the move of frame 95 keep
    // their relative order, since the frame number alone cannot say which comes first.
    const std::string shuffled = "95 down 0 212 250\n130 key U down\n40 down 0 212 250\n"
                                 "95 move 0 215 252\n42 up 0\n131 key U up\n97 up 0\n";
    std::ofstream(dir.path() / "ordered.txt") << inOrder;
    std::ofstream(dir.path() / "shuffled.txt") << shuffled;
    std::ofstream(dir.path() / "late.txt") << inOrder << "200 jump 0\n";
    // Each input gets its own save folder, so no replay starts from what an earlier one saved. The
    // trace goes to standard output, which lets whole runs be compared as strings.
    auto replay = [&](const std::string& input, std::optional<std::string> fed = std::nullopt) {
        Launch r = plain({"--headless", "--frames", "160", "--seed", "3", "--save-dir",
                          (dir.path() / ("save-" + input)).string(), "--input",
                          input == "-" ? "-" : (dir.path() / input).string(), "--trace", "-"});
        r.stdinText = std::move(fed);
        return run(r, dir);
    };
    const Outcome ordered = replay("ordered.txt");
    ASSERT_EQ(ordered.status, 0) << ordered.err;
    EXPECT_NE(ordered.out.find("\"room\":\"rmGame1menu\""), std::string::npos)
        << "the taps reach the game";
    const Outcome fromShuffled = replay("shuffled.txt");
    EXPECT_EQ(fromShuffled.status, 0) << fromShuffled.err;
    EXPECT_EQ(fromShuffled.out, ordered.out);
    const Outcome fromPipe = replay("-", shuffled);
    EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
    EXPECT_EQ(fromPipe.out, ordered.out);

    const Outcome late = replay("late.txt");
    // The ordered script has eight lines, its comment included, so the added line is the ninth.
    expectOneSafeLine(late, "late.txt:9", "a bad last line");
    EXPECT_EQ(late.out, "") << "no frame runs before the whole script is known good";
}

TEST(Scripts, ABigScriptIsNotHeldInMemory) {
    TempDir dir;
    // About 24 MB: a press every ten frames and a thousand moves a frame,
    // over 1000 frames; held whole it would take far more than that.
    {
        // The streams live in this block so that both files are flushed and closed before the
        // program reads them.
        std::ofstream big(dir.path() / "big.txt");
        std::string frame;
        for (int f = 1; f <= 1000; ++f) {
            frame.clear();
            // The point is pressed in frames 1, 11, 21 and so on and lifted in frames 5, 15, 25.
            // Moves in frames 6 to 10 therefore arrive with the point up.
            if (f % 10 == 1) frame += std::to_string(f) + " down 0 300 300\n";
            for (int i = 0; i < 1000; ++i)
                frame += std::to_string(f) + " move 0 " + std::to_string(100 + i % 800) + ".5 " +
                         std::to_string(100 + i % 600) + ".25\n";
            if (f % 10 == 5) frame += std::to_string(f) + " up 0\n";
            big << frame;
        }
        std::ofstream(dir.path() / "small.txt") << "1 down 0 300 300\n5 up 0\n";
    }
    // The sanitizer holds freed memory back for a while; that is not the
    // script's, so it is told not to.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options are separated by colons and a later one overrides an earlier one, so this is
    // appended to whatever the caller had set.
    const std::string noQuarantine = std::string(asan ? asan : "") + ":quarantine_size_mb=0";
    // A forked child counts the memory of the test it was forked from as its
    // own; GNU time runs the program from a small process of its own.
    if (!fs::exists("/usr/bin/time")) GTEST_SKIP() << "needs /usr/bin/time to measure a run";
    auto peakKb = [&](const char* script) {
        const std::string report = (dir.path() / script).string() + ".peak";
        Launch r = plain({"--headless", "--frames", "1000", "--seed", "1", "--save-dir",
                          (dir.path() / script).string() + ".save", "--input",
                          (dir.path() / script).string()});
        // %M is the peak resident memory in kilobytes. -o sends it to a file of its own, apart
        // from the program's standard error.
        r.wrapper = {"/usr/bin/time", "-f", "%M", "-o", report};
        r.env.push_back({"ASAN_OPTIONS", noQuarantine});
        const Outcome o = run(r, dir);
        EXPECT_EQ(o.status, 0) << script << ": " << o.err;
        // The leading zero turns an empty report into 0 where stol would otherwise throw. It
        // changes no real figure: "05120" is still read in base ten as 5120.
        return std::stol("0" + readFile(report));
    };
    const long small = peakKb("small.txt");
    const long big = peakKb("big.txt");
    // Taking the difference cancels what the program needs for any run. The limit is 8 MB, a third
    // of the script's size, which leaves room for noise but not for the whole text.
    EXPECT_LT(big - small, 8 * 1024)
        << "a script of 24 MB took " << (big - small) / 1024
        << " MB more than a script of two lines (" << small / 1024 << " MB)";
}

TEST(Messages, NamesAndInputReachTheTerminalEscapedOnceOnOneLine) {
    TempDir dir;
    // The terminal sequence for red text and then a newline: printed raw, it would colour the
    // terminal and split the message in two.
    const std::string odd = "a\x1b[31m\nb";
    // A save folder that cannot be made: its name is a file.
    const fs::path saveFile = dir.path() / odd;
    std::ofstream(saveFile) << "x";
    const fs::path settings = dir.path() / (odd + ".ini");
    std::ofstream(settings) << "[store]\nurl = javascript:alert(1)\n";
    const fs::path script = dir.path() / "nul.txt";
    // The length 8 is needed because the string would otherwise end at the NUL, after six
    // characters, and lose the very byte under test.
    std::ofstream(script, std::ios::binary) << std::string("1 up 0\0\n", 8);

    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string mustSay;
    };
    // In \x0ab the escape is \x0a, the newline; the b is the next letter of the name.
    const Case cases[] = {
        {"a save folder with an escape code and a newline",
         {"--save-dir", (saveFile / "saves").string()},
         0,
         "a\\x1b[31m\\x0ab"},
        {"a settings file with an escape code and a newline",
         {"--settings", settings.string(), "--save-dir", (dir.path() / "s").string()},
         0,
         "a\\x1b[31m\\x0ab.ini"},
        {"a script with a NUL",
         {"--input", script.string(), "--save-dir", (dir.path() / "s").string()},
         2,
         "0\\x00"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--frames", "100", "--seed", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = run(plain(args), dir);
        // expectOneSafeLine is not used because it demands status 2, and two of these cases expect
        // a warning from a run that still ends with 0.
        EXPECT_EQ(o.status, c.status) << c.name << ": " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.name << ": " << o.err;
        EXPECT_FALSE(hasRawControl(o.err)) << c.name << ": " << o.err;
        EXPECT_EQ(o.err.find("\\x5c"), std::string::npos) << c.name << ": " << o.err;
        EXPECT_NE(o.err.find(c.mustSay), std::string::npos) << c.name << ": " << o.err;
    }
}

// The demo runs when there is no display. The temporary folder is shared
// by every user of a machine: whatever another user put there first, the
// demo writes only into a folder made for its own run.
class Demo : public testing::Test {
  protected:
    // The shared folder gets mode 1777, as /tmp usually has: everyone may create entries, but the
    // sticky bit keeps users from removing each other's. The modes are set explicitly because the
    // umask would trim those of a newly created folder.
    void SetUp() override {
        fs::permissions(dir_.path(), fs::perms::all);
        shared_ = dir_.path() / "shared-tmp";
        fs::create_directories(shared_);
        fs::permissions(shared_, fs::perms::all | fs::perms::sticky_bit);
    }

    // Passes no arguments and removes the display variables, which is how the demo gets started.
    // TMPDIR points it at the fixture's shared folder.
    Outcome runDemo(std::optional<uid_t> user = std::nullopt) {
        return run({{},
                    std::nullopt,
                    Stdout::Kept,
                    {{"TMPDIR", shared_.string()},
                     {"DISPLAY", std::nullopt},
                     {"WAYLAND_DISPLAY", std::nullopt},
                     {"SDL_VIDEODRIVER", std::nullopt}},
                    user,
                    {}},
                   dir_);
    }

    // The folder the demo's line names, which must be new and hold its pictures.
    void expectOwnFolder(const Outcome& o) {
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_EQ(o.status, 0) << o.err;
        const auto at = o.out.find("demo screenshots are in \"");
        ASSERT_NE(at, std::string::npos) << o.out;
        const auto start = at + std::string("demo screenshots are in \"").size();
        // Takes the text between the opening quote at `start` and the next quote.
        const fs::path folder = o.out.substr(start, o.out.find('"', start) - start);
        EXPECT_EQ(folder.parent_path(), shared_);
        // The folder must have mode 0700, so no other user can list it or place files in it.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        for (const char* shot : {"intro.png", "select.png", "mouse-menu.png", "party-menu.png"}) {
            // symlink_status does not follow links, so a link to a regular file fails here where a
            // plain status call would accept it.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / shot))) << shot;
            EXPECT_EQ(readFile(folder / shot).substr(1, 3), "PNG") << shot;
        }
    }

    TempDir dir_;
    fs::path shared_;
};

TEST_F(Demo, APlantedFolderOfLinksIsNeitherWrittenNorRead) {
    const fs::path victim = dir_.path() / "victim.txt";
    std::ofstream(victim) << "precious";
    const fs::path planted = shared_ / "pawplay-demo";
    fs::create_directories(planted);
    // The links carry the names of the demo's own pictures, so writing through any of them would
    // change victim.txt.
    for (const char* name : {"intro.png", "select.png", "mouse-menu.png", "party-menu.png"})
        fs::create_symlink(victim, planted / name);
    // A line with an unknown word in place of an event, which would show up as a failed run if the
    // demo took its input from here.
    std::ofstream(planted / "demo-input.txt") << "1 bogus line\n";

    const Outcome first = runDemo();
    expectOwnFolder(first);
    EXPECT_EQ(readFile(victim), "precious");
    // A second run does not trip over the first one's folder.
    expectOwnFolder(runDemo());
    EXPECT_EQ(readFile(victim), "precious");
}

TEST_F(Demo, ASecondUserOfTheMachineRunsItToo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a second user";
    // The first run leaves a folder that belongs to root with mode 0700. The second user can
    // neither enter nor remove it, so that run succeeds only with a folder of its own.
    expectOwnFolder(runDemo());
    expectOwnFolder(runDemo(65534));
}

} // namespace
