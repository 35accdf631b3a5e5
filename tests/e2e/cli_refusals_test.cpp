// What the program says to a wrong command line: exit status 2 and one
// short line on standard error that quotes the input only shortened and
// escaped; and what it needs before it runs a frame.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/game_fixture.h"

// Starts the built program as a child process for each command line and checks how it ends and
// what it prints. Arguments travel from a table row through run as an array, so control bytes,
// empty strings and very long numbers arrive unchanged, and the child inherits this environment.
// Each refusal is then held to the same limits on status, line count, length and raw control
// bytes, plus a phrase that shows it was refused for the expected reason. A second test runs valid
// command lines, so that a program refusing everything would not pass.
extern char** environ;

namespace {

using testing_support::TempDir;

struct Outcome {
    // Stays -1 when the program could not be started or did not exit normally, which matches
    // neither success nor refusal.
    int status = -1;
    std::string err;
};

// Runs the program with these arguments exactly as given (no shell between),
// standard output thrown away, standard error kept.
Outcome run(const std::vector<std::string>& args, const TempDir& dir) {
    const std::string errFile = (dir.path() / "stderr.txt").string();
    std::vector<std::string> all{PAWPLAY_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of all, so that vector must be complete before this loop
    // and stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    // Truncating matters because the runs of a test share one folder, and an earlier message would
    // otherwise remain in the file.
    posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    Outcome r;
    // posix_spawn returns 0 on success and an error number otherwise, and there is no child to
    // wait for in that case.
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        // Waiting comes before the file is read, so the message is complete.
        waitpid(pid, &raw, 0);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&files);
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

// Newline is allowed because the message ends with one. The cast is needed where char is signed: a
// UTF-8 byte such as 0xc3 would be negative there and count as below 0x20.
bool hasRawControl(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\n') || u == 0x7f;
    });
}

TEST(CliRefusals, AWrongCommandLineGetsOneShortSafeLineAndStatusTwo) {
    TempDir dir;
    const std::string save = dir.str();
    const std::string aFile = (dir.path() / "plain.txt").string();
    // The temporary stream closes at the end of this statement, leaving a plain file that cannot
    // serve as the parent of a sound folder.
    std::ofstream(aFile) << "x";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string mustSay;
    };
    // Real escape bytes go in; the message must show them as the four visible characters \x1b.
    const std::string escape = "\x1b[2J\x1b]0;owned\x07";
    // Too large for any built-in integer, and long enough that quoting it whole would break the
    // length limit. Linux refuses a single argument of more than 128 KiB, so a much longer one
    // would keep the program from starting at all.
    const std::string huge(100000, '7');
    const Case cases[] = {
        {"frames not a number", {"--headless", "--frames", "many"}, "--frames"},
        {"frames past any bound", {"--headless", "--frames", huge}, "--frames"},
        {"negative frames", {"--headless", "--frames", "-3"}, "--frames"},
        {"frames with a tail", {"--headless", "--frames", "12x"}, "--frames"},
        {"a screenshot frame too long",
         {"--headless", "--frames", "2", "--screenshot", "99999999999999999999:x.png"},
         "--screenshot"},
        {"a screenshot without a frame",
         {"--headless", "--frames", "2", "--screenshot", "x.png"},
         "--screenshot"},
        {"a screenshot after the last frame",
         {"--headless", "--frames", "3", "--screenshot", "10:" + save + "/x.png"},
         "after the last"},
        {"a screenshot into no folder",
         {"--headless", "--frames", "3", "--screenshot", "1:" + save + "/none/x.png"},
         "screenshot"},
        {"a screenshot onto a folder",
         {"--headless", "--frames", "3", "--screenshot", "1:" + save},
         "screenshot"},
        {"a scale below the canvas", {"--headless", "--frames", "2", "--scale", "0.5"}, "--scale"},
        {"a scale past the largest", {"--headless", "--frames", "2", "--scale", "4.5"}, "--scale"},
        {"a scale not a number", {"--headless", "--frames", "2", "--scale", "nan"}, "--scale"},
        {"sounds into a file", {"--export-sounds", aFile + "/sounds"}, "sounds"},
        {"negative seed", {"--headless", "--frames", "2", "--seed", "-1"}, "--seed"},
        {"seed past any bound", {"--headless", "--frames", "2", "--seed", huge}, "--seed"},
        {"seed with a tail", {"--headless", "--frames", "2", "--seed", "12x"}, "--seed"},
        {"seed not whole", {"--headless", "--frames", "2", "--seed", "1.5"}, "--seed"},
        {"seed empty", {"--headless", "--frames", "2", "--seed", ""}, "--seed"},
        {"headless without frames", {"--headless"}, "--frames"},
        {"frames empty in a window", {"--frames", ""}, "--frames"},
        {"escape codes in a room",
         {"--headless", "--frames", "2", "--room", "rm" + escape},
         "\\x1b"},
        {"escape codes in an option", {"--bogus" + escape}, "\\x1b"},
        {"a huge unknown option", {"--" + huge}, "not expected"},
        {"no such input script",
         {"--headless", "--frames", "2", "--input", save + "/nope.txt"},
         "nope.txt"},
        {"positions every zero frames",
         {"--headless", "--frames", "2", "--trace", "-", "--trace-positions", "0"},
         "--trace-positions"},
        {"positions every few frames",
         {"--headless", "--frames", "2", "--trace", "-", "--trace-positions", "few"},
         "--trace-positions"},
        {"positions past any bound",
         {"--headless", "--frames", "2", "--trace", "-", "--trace-positions", huge},
         "--trace-positions"},
        {"positions without a trace",
         {"--headless", "--frames", "2", "--trace-positions", "5"},
         "--trace FILE"},
        {"no such settings file",
         {"--headless", "--frames", "2", "--settings", save + "/x.ini"},
         "x.ini"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Every run gets the temporary save folder, so that no case can touch the user's own
        // saves.
        args.push_back("--save-dir");
        args.push_back(save);
        const Outcome r = run(args, dir);
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
        EXPECT_LT(r.err.size(), 300u) << c.name;
        EXPECT_FALSE(hasRawControl(r.err)) << c.name;
        // Status 2 alone could come from some other complaint, so the message must also name the
        // part that was wrong.
        EXPECT_NE(r.err.find(c.mustSay), std::string::npos) << c.name << ": " << r.err;
    }
}

// Takes the accepted side of two limits: a screenshot of the last frame itself, 3 of 3, and a
// sound folder whose parent is missing too.
TEST(CliRefusals, GoodRunsStillSucceed) {
    TempDir dir;
    const std::string shot = (dir.path() / "a.png").string();
    const Outcome r = run(
        {"--headless", "--frames", "3", "--screenshot", "3:" + shot, "--save-dir", dir.str()}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
    const Outcome s = run({"--export-sounds", (dir.path() / "new" / "sounds").string()}, dir);
    EXPECT_EQ(s.status, 0) << s.err << " (a missing sound folder is made)";
}

} // namespace
