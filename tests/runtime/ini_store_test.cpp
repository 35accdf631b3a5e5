/*
 * Drives rt::IniStorage against real files in a temporary folder and checks its results from
 * outside: the values it reads back, the bytes and names left on disk, and what it prints to
 * stderr. The usual path is open, read or write, close, after which a fresh store or recheckDisk
 * makes the next open look at the disk again. The fixture gives the tests their folders, and small
 * helpers write, read, list and damage files. One test forks a child and kills it in the middle of
 * a save, so this needs POSIX. The last one runs its steps in order on a single store and compares
 * the folder with the store's touch count.
 */
#include "runtime/ini_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Truncates an existing file in place, so its inode and permissions stay the same and a hard link
// to it would see the new bytes too. The stream closes on return, so the bytes can be read
// straight afterwards.
void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Binary mode keeps CR, NUL and invalid UTF-8 as they are, which the byte-for-byte comparisons
// need. A file that can't be opened gives an empty string, just like an empty file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Directory order is unspecified, so the names are sorted to compare with a fixed list. Dot files
// and subfolders are included, which is how leftover temporary files show up. A missing folder
// makes the iterator throw.
std::vector<std::string> listDir(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Counts line ends, so a message without a final newline counts as 0. The tests use it to require
// exactly one complete warning line on stderr.
int countLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Gives a test its own root folder, made before it and removed after it. Files the store must not
// reach go directly in root_, and the store is pointed at saves_ below it.
class IniStorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name both go into the folder name, so tests running at the
        // same time in separate processes don't share files. Process ids get reused, hence the
        // removal of whatever an earlier run may have left under that name.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("pawplay-ini-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        saves_ = root_ / "saves";
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    fs::path saves_; // not created: the first save must create it
};

TEST_F(IniStorageTest, MissingFileSectionOrKeyReadsTheDefault) {
    rt::IniStorage store(saves_);
    // The default differs from one read to the next here (4, 5, 0, -1, -2, 6), so a value carried
    // over from an earlier read can't pass for the right answer.
    EXPECT_EQ(store.read("scores", "best", 4), 4) << "no file open";
    store.open("game.ini");
    EXPECT_EQ(store.read("scores", "best", 5), 5) << "file missing";
    store.close();
    EXPECT_FALSE(fs::exists(saves_)) << "reading alone must not create anything";

    fs::create_directories(saves_);
    writeFile(saves_ / "game.ini", "[scores]\nbest = 12\n");
    // The store has already looked for game.ini and found nothing. Without this call the next open
    // could go on using that result and miss the file just written.
    store.recheckDisk(); // as the next room starts
    store.open("game.ini");
    EXPECT_EQ(store.read("scores", "best", 0), 12);
    EXPECT_EQ(store.read("scores", "worst", -1), -1) << "key missing";
    EXPECT_EQ(store.read("levels", "best", -2), -2) << "section missing";
    store.close();
    EXPECT_EQ(store.read("scores", "best", 6), 6) << "closed";
}

// Opening every frame reuses what was read; a change made on disk by someone
// else (same size, same inode: rewritten in place) shows from the next look
// at the disk, never later.
TEST_F(IniStorageTest, OpensSeeTheDiskAsItWasAtTheLastRecheck) {
    rt::IniStorage store(saves_);
    store.open("game.ini");
    store.write("s", "k", 1);
    store.close();
    const std::string saved = readFile(saves_ / "game.ini");
    const std::size_t at = saved.find("k = 1");
    ASSERT_NE(at, std::string::npos) << saved;

    for (const char digit : {'2', '3'}) {
        std::string edited = saved;
        // In "k = 1" the digit is 4 characters after the k, so only that byte changes and the size
        // stays the same.
        edited[at + 4] = digit;
        // Opening for both in and out doesn't truncate, so the bytes are replaced within the same
        // inode. The temporary stream is destroyed at the end of the statement, which flushes the
        // edit before the store opens the file.
        std::fstream(saves_ / "game.ini", std::ios::in | std::ios::out | std::ios::binary)
            << edited;
        store.open("game.ini");
        // The default passed is the new digit, so both a fresh read and a missing key would give
        // the wrong answer. In the first round the file says 2 and the default is 2, yet the read
        // must give 1, the value from before the edit.
        EXPECT_EQ(store.read("s", "k", digit - '0'), digit == '2' ? 1 : 2)
            << "an outside change waits for the next look at the disk";
        store.close();
        store.recheckDisk();
        store.open("game.ini");
        EXPECT_EQ(store.read("s", "k", -1), digit - '0');
        store.close();
    }
}

TEST_F(IniStorageTest, NumbersRoundTripAndWholeNumbersHaveNoDecimals) {
    struct Case {
        const char* key;
        double value;
        const char* line; // expected line in the file, or nullptr when any exact form will do
    };
    const Case cases[] = {
        {"seven", 7, "seven = 7"},
        {"negative", -3, "negative = -3"},
        {"zero", 0, "zero = 0"},
        {"million", 1e6, "million = 1000000"},
        {"largest_exact", 9007199254740991.0, "largest_exact = 9007199254740991"},
        {"tenth", 0.1, "tenth = 0.1"},
        {"third", 1.0 / 3.0, nullptr},
        {"tiny", -2.5e-300, nullptr},
        {"huge_whole", 1e300, nullptr},
        {"max", 1.7976931348623157e308, nullptr},
    };

    struct Call {
        std::string file, section, key;
        double value;
    };
    // Declared outside the store's block because the listener holds a reference to it and must not
    // outlive it. Its size is checked after the store is gone, so a read, a close or the
    // destructor calling the listener would show as an extra entry.
    std::vector<Call> calls;
    {
        rt::IniStorage store(saves_);
        store.setWriteListener(
            [&](const std::string& f, const std::string& s, const std::string& k, double v) {
                calls.push_back({f, s, k, v});
            });
        store.open("game.ini");
        for (const Case& c : cases) store.write("numbers", c.key, c.value);
        EXPECT_EQ(store.read("numbers", "third", 0), 1.0 / 3.0) << "reads see unsaved writes";
        store.close();
    }
    ASSERT_EQ(calls.size(), std::size(cases));
    EXPECT_EQ(calls[0].file, "game.ini");
    EXPECT_EQ(calls[0].section, "numbers");
    EXPECT_EQ(calls[0].key, "seven");
    EXPECT_EQ(calls[0].value, 7);

    const std::string text = readFile(saves_ / "game.ini");
    rt::IniStorage again(saves_);
    again.open("game.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // NaN compares unequal to everything, itself included, so a key that was lost can't pass
        // by returning the default. The comparison is exact: 1.0 / 3.0 must come back as the very
        // same double.
        EXPECT_EQ(again.read("numbers", c.key, std::nan("")), c.value);
        if (c.line) {
            // The newline is part of the search, so "seven = 7" doesn't match a line such as
            // "seven = 7.0".
            EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;
        }
    }
}

TEST_F(IniStorageTest, ValuesThatAreNotFiniteNumbersReadAsTheDefault) {
    struct Case {
        const char* text;
        std::optional<double> expected; // nullopt: the default
    };
    const Case cases[] = {
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1e999", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"12abc", std::nullopt},
        {"0x10", std::nullopt},
        {"+5", std::nullopt},
        {"1 2", std::nullopt},
        {"-3", -3},
        {" 5 ", 5},
        {"\t2.5\t", 2.5},
        {"1e3", 1000},
        {"007", 7},
    };
    fs::create_directories(saves_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("value \"") + c.text + "\"");
        // The text follows the equals sign directly, so each case controls its own whitespace: " 5
        // " gives the line "k = 5 " and must read as 5, while the empty case gives a key with
        // nothing after it.
        writeFile(saves_ / "game.ini", std::string("[s]\nk =") + c.text + "\n");
        rt::IniStorage store(saves_);
        store.open("game.ini");
        // No case expects 99 as a parsed value, so getting 99 means the text was rejected.
        EXPECT_EQ(store.read("s", "k", 99), c.expected.value_or(99));
    }
}

// Bytes that no save ever holds: mostly invalid UTF-8 and control bytes,
// with a line break every hundred bytes or so.
std::string junk(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. Only 64 KiB
    // are generated and then repeated up to the size, the last copy cut short, which keeps the 50
    // MB cases quick to build.
    std::mt19937 rng(seed);
    std::string block(64 * 1024, '\0');
    for (char& c : block) c = static_cast<char>(rng() & 0xff);
    std::string text;
    text.reserve(size);
    while (text.size() < size) text.append(block, 0, std::min(block.size(), size - text.size()));
    return text;
}

// Clean lines holding highscore = value, padded with comments to `size` bytes.
std::string padded(const std::string& value, std::size_t size) {
    std::string text = "[scoring]\nhighscore = " + value + "\n";
    while (text.size() < size) text += "; filler\n";
    // The filler line is 9 bytes, so the loop can overshoot and the text is cut back to the exact
    // size. For "50" and 1 MiB the first two lines take 25 bytes, 116505 whole fillers follow, and
    // the last 6 bytes are "; fill", still a comment.
    text.resize(size, ' ');
    return text;
}

// Identifies the file behind a name, so a test can tell a hard link from a copy with equal bytes.
// Gives 0 when stat fails.
ino_t inodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each damaged file goes through two stores. The first must report it, keep the original bytes
// under a second name and leave a repaired file; the second must find nothing left to report and
// save normally.
TEST_F(IniStorageTest, DamagedFilesAreKeptAsideAndWhatCanBeReadIsRead) {
    const std::string good = "[scoring]\nhighscore = 50\n";
    constexpr std::size_t k50MB = 50'000'000;
    struct Case {
        const char* name;
        std::string bytes;
        double expected; // highscore, -1 when nothing is readable
    };
    // The s suffix keeps the NULs inside a literal, which would otherwise end at the first one.
    // "\xc2\x9b" is separate from "2J" because a hex escape takes every hex digit that follows and
    // would swallow the 2. substr(10) drops "[scoring]\n" so the section isn't named twice. The 4
    // KiB case has 2 + 4095 = 4097 bytes before its newline.
    const Case cases[] = {
        {"a run of NUL bytes before the text", std::string(8192, '\0') + good, 50},
        {"a NUL inside another line", "[rating]\nasked = 2\0\0 \n"s + good, 50},
        {"cut off in a key", good + "[rating]\nasked = 1\nhighsc", 50},
        {"cut off in a section name", good + "[scor", 50},
        {"invalid UTF-8 on another line", "[scoring]\nplayer = \xff\xfe\n" + good.substr(10), 50},
        {"a control character on another line", good + "\x1b[2J\n", 50},
        {"a C1 control character on another line", good + "player = \xc2\x9b" + "2J\n", 50},
        {"keys under a section name that was lost are not taken for another section",
         good + "[sco\xc3ring]\nhighscore = 7\n", 50},
        {"a line one byte over 4 KiB", "; " + std::string(4095, 'x') + "\n" + good, 50},
        {"a line of 1 MB", std::string(1'000'000, 'x') + "\n" + good, 50},
        {"one byte over 1 MiB of clean lines", padded("50", 1024 * 1024 + 1), 50},
        {"50 MB with the text at the start", good + junk(k50MB, 1), 50},
        {"50 MB with the text at the end", junk(k50MB, 2) + "\n" + good, 50},
        {"random bytes", junk(4096, 3), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saves_);
        fs::create_directories(saves_);
        const fs::path file = saves_ / "game.ini";
        const fs::path kept = saves_ / "game.ini.damaged";
        writeFile(file, c.bytes);
        // Taken before the store runs, because afterwards game.ini is the repaired file and this
        // inode should be found under the kept name.
        const ino_t damagedInode = inodeOf(file);

        testing::internal::CaptureStderr();
        {
            rt::IniStorage store(saves_);
            store.open("game.ini");
            EXPECT_EQ(store.read("scoring", "highscore", -1), c.expected);
            store.close();
        }
        // The whole output is compared, so a second warning or a different path would fail as
        // well.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "pawplay: \"" + file.string() + "\" was damaged; kept it as \"" + kept.string() +
                      "\" and read what could be read\n");

        EXPECT_EQ(listDir(saves_), (std::vector<std::string>{"game.ini", "game.ini.damaged"}));
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch,
        // and some of these are 50 MB.
        EXPECT_TRUE(readFile(kept) == c.bytes) << "the kept copy must hold the damaged bytes";
        EXPECT_EQ(inodeOf(kept), damagedInode) << "kept by a link, not by copying the bytes";

        // The file was repaired: it reads quietly, and saves keep old and new.
        testing::internal::CaptureStderr();
        {
            rt::IniStorage store(saves_);
            store.open("game.ini");
            EXPECT_EQ(store.read("scoring", "highscore", -1), c.expected);
            // The new key begins with the full name of the old one, so a lookup or replacement
            // that matched only the start of a key would mix the two up.
            store.write("scoring", "highscore2", 3);
            store.close();
            store.open("game.ini");
            EXPECT_EQ(store.read("scoring", "highscore", -1), c.expected);
            EXPECT_EQ(store.read("scoring", "highscore2", -1), 3);
            store.close();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(listDir(saves_), (std::vector<std::string>{"game.ini", "game.ini.damaged"}));
    }
}

TEST_F(IniStorageTest, ADamagedFileIsReadToItsEndHoweverBig) {
    fs::create_directories(saves_);
    const fs::path file = saves_ / "game.ini";
    {
        // 100 MB of junk written a block at a time, then the values: the
        // launch counter and a high score a player would miss.
        std::ofstream out(file, std::ios::binary);
        const std::string block = junk(1024 * 1024, 4);
        for (int i = 0; i < 100; ++i) out << block;
        // The leading newline ends the last junk line. Without it "[rating]" would be stuck to the
        // end of junk and not stand on a line of its own.
        out << "\n[rating]\nrating = 8\n[scoring]\nhighscore = 1230\n";
    }
    testing::internal::CaptureStderr();
    rt::IniStorage store(saves_);
    store.open("game.ini");
    EXPECT_EQ(store.read("rating", "rating", -1), 8);
    EXPECT_EQ(store.read("scoring", "highscore", -1), 1230);
    store.close();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(err), 1) << err;
}

// A save puts a new file in place of the old one, so the old permissions have to be carried over
// on purpose. Being read-only doesn't stop it, as a rename needs write access to the folder, not
// to the file it replaces.
TEST_F(IniStorageTest, ASaveWrittenOverKeepsTheFilesPermissions) {
    struct Case {
        const char* name;
        std::optional<fs::perms> before; // none: there was no file
        fs::perms after;
    };
    using P = fs::perms;
    // The group case also catches a mode that is only passed at creation: under a umask of 022, a
    // file created as 0660 ends up 0640. With no earlier file the result must be 0600.
    const Case cases[] = {
        {"read-only", P::owner_read | P::group_read | P::others_read,
         P::owner_read | P::group_read | P::others_read},
        {"shared with the group", P::owner_read | P::owner_write | P::group_read | P::group_write,
         P::owner_read | P::owner_write | P::group_read | P::group_write},
        {"a new save is private", std::nullopt, P::owner_read | P::owner_write},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saves_);
        fs::create_directories(saves_);
        const fs::path file = saves_ / "game.ini";
        if (c.before) {
            writeFile(file, "[scoring]\nhighscore = 5\n");
            fs::permissions(file, *c.before);
        }
        {
            rt::IniStorage store(saves_);
            store.open("game.ini");
            store.write("scoring", "highscore", 6);
            store.close();
        }
        EXPECT_EQ(fs::status(file).permissions(), c.after);
        // A new store has nothing in memory, so the 6 must come from the disk.
        rt::IniStorage store(saves_);
        store.open("game.ini");
        EXPECT_EQ(store.read("scoring", "highscore", -1), 6) << "the save went through";
    }
}

TEST_F(IniStorageTest, EachNewDamageIsKeptUnderTheNextName) {
    fs::create_directories(saves_);
    // The leading NUL makes the file damaged while the value stays readable, and the round number
    // makes the bytes of rounds 1 to 11 all different.
    auto damaged = [](int round) {
        return "\0[scoring]\nhighscore = "s + std::to_string(round) + "\n";
    };
    // Round 1 has no number, round 2 ends in ".2", and from round 9 on the name stays at ".9".
    auto keptName = [](int round) {
        std::string name = "game.ini.damaged";
        if (round > 1) name.append(".").append(std::to_string(std::min(round, 9)));
        return name;
    };
    // Rounds 10 and 11 have no free name left and reuse the last one; the
    // last round's bytes are those of round 1, which are kept already.
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int bytesOf = round == 12 ? 1 : round;
        const std::string expectedName = keptName(bytesOf);
        // This writes into the existing game.ini in place. If that name still shared its inode
        // with the copy kept in the round before, the copy would change too and the byte checks at
        // the end would fail.
        writeFile(saves_ / "game.ini", damaged(bytesOf));
        testing::internal::CaptureStderr();
        rt::IniStorage store(saves_);
        store.open("game.ini");
        EXPECT_EQ(store.read("scoring", "highscore", -1), bytesOf);
        store.close();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(err), 1) << err;
        EXPECT_NE(err.find("kept it as \"" + (saves_ / expectedName).string() + "\" "),
                  std::string::npos)
            << err;
    }
    std::vector<std::string> expected = {"game.ini"};
    for (int round = 1; round <= 9; ++round) expected.push_back(keptName(round));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listDir(saves_), expected);
    // The first eight names still hold what they got in their own round, so only the last name is
    // ever reused. It took the bytes of rounds 9, 10 and 11 in turn and ends with those of 11;
    // round 12 added nothing.
    for (int round = 1; round <= 8; ++round) {
        EXPECT_EQ(readFile(saves_ / keptName(round)), damaged(round)) << keptName(round);
    }
    EXPECT_EQ(readFile(saves_ / keptName(9)), damaged(11));
}

// With nowhere to keep the damaged file, it is never written over: what
// could be read is used, and new values live only until the game quits.
TEST_F(IniStorageTest, ADamagedFileThatCannotBeKeptAsideIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::size_t size;    // the damaged file's size
        bool readOnlyFolder; // otherwise every kept name is taken by a folder
    };
    const Case cases[] = {
        {"read-only save folder", 100, true},
        {"read-only save folder, file over 1 MiB", 2 * 1024 * 1024, true},
        {"every kept name taken by a folder", 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saves_);
        fs::create_directories(saves_);
        // The readable part is 27 bytes: 2 NULs, 10 for the section line and 15 for the value
        // line. Taking 27 from the junk makes the total exactly c.size, so the 100-byte case gets
        // 73 bytes of junk.
        const std::string bytes = "\0\0[scoring]\nhighscore = 50\n"s + junk(c.size - 27, 4);
        writeFile(saves_ / "game.ini", bytes);
        if (c.readOnlyFolder) {
            // Without write permission on the folder no name in it can be added, replaced or
            // removed, so neither a kept copy nor a temporary file can be made.
            fs::permissions(saves_, fs::perms::owner_write, fs::perm_options::remove);
            if (::access(saves_.c_str(), W_OK) == 0) { // root may write anyway
                // Put back before leaving the case, so the folder can be emptied again for the
                // next one.
                fs::permissions(saves_, fs::perms::owner_write, fs::perm_options::add);
                std::printf("  skipping \"%s\": the folder stays writable\n", c.name);
                continue;
            }
        } else {
            // A folder can't be replaced by a link or a file, so with these nine names taken there
            // is nowhere left to put the damaged bytes.
            fs::create_directories(saves_ / "game.ini.damaged");
            for (int i = 2; i <= 9; ++i) {
                fs::create_directories(saves_ / ("game.ini.damaged." + std::to_string(i)));
            }
        }
        const std::vector<std::string> before = listDir(saves_);

        testing::internal::CaptureStderr();
        {
            rt::IniStorage store(saves_);
            store.open("game.ini");
            EXPECT_EQ(store.read("scoring", "highscore", -1), 50);
            store.write("scoring", "highscore", 60);
            EXPECT_EQ(store.read("scoring", "highscore", -1), 60);
            store.close();
            for (int frame = 0; frame < 3; ++frame) {
                store.open("game.ini");
                // The 60 could be read only while the file was open. Once closed it is gone, and
                // each later open gives the 50 that was recovered from the damaged file.
                EXPECT_EQ(store.read("scoring", "highscore", -1), 50);
                store.close();
            }
            store.open("game.ini"); // from the copy read before
            store.write("scoring", "highscore", 61);
            store.close();
            store.open("game.ini");
            EXPECT_EQ(store.read("scoring", "highscore", -1), 50);
            store.close();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        // Removing entries needs write permission on their folder, so this has to come before the
        // next remove_all and before TearDown.
        fs::permissions(saves_, fs::perms::owner_write, fs::perm_options::add);
        // One line has to cover six opens and two closes with unsaved values.
        EXPECT_EQ(countLines(err), 1) << err;
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // text after the parenthesis is left open, as the reason depends on the case.
        EXPECT_EQ(err.rfind("pawplay: \"" + (saves_ / "game.ini").string() + "\" is damaged (", 0),
                  0u)
            << err;
        EXPECT_NE(err.find("(progress will not be kept)"), std::string::npos) << err;
        EXPECT_TRUE(readFile(saves_ / "game.ini") == bytes) << "the damaged file was changed";
        EXPECT_EQ(listDir(saves_), before);
    }
}

TEST_F(IniStorageTest, CleanHandWrittenFilesAreReadAsTheyAre) {
    struct Case {
        const char* name;
        std::string bytes;
        double expected;
    };
    // These sit on the accepted side of the limits whose other side counts as damage: a line of 1
    // + 4095 = 4096 bytes and a file of exactly 1 MiB. A missing final newline isn't damage by
    // itself either, since "highscore=20" at the very end still reads as 20.
    const Case cases[] = {
        {"CRLF line ends, odd spacing, no final newline",
         "; edited by hand\r\n[levels]\r\n  unlocked\t =  3\r\n\r\n[scoring]\r\nhighscore=20", 20},
        {"CR line ends", "[scoring]\rhighscore = 20\r", 20},
        {"UTF-8 signature and text",
         "\xef\xbb\xbf# Pawplay \xf0\x9f\x90\xb1\n[scoring]\nplayer = Zo\xc3\xab\nhighscore = 20\n",
         20},
        {"a comment after a section name", "[scoring] ; best so far\nhighscore = 20\n", 20},
        {"a line of exactly 4 KiB", ";" + std::string(4095, '-') + "\n[scoring]\nhighscore = 20",
         20},
        {"exactly 1 MiB", padded("20", 1024 * 1024), 20},
        {"empty file", "", -1},
    };
    fs::create_directories(saves_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(saves_ / "game.ini", c.bytes);
        testing::internal::CaptureStderr();
        rt::IniStorage store(saves_);
        store.open("game.ini");
        EXPECT_EQ(store.read("scoring", "highscore", -1), c.expected);
        store.close();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // No kept copy may appear: a clean file that was taken for damaged would leave a second
        // name here.
        EXPECT_EQ(listDir(saves_), (std::vector<std::string>{"game.ini"}));
        EXPECT_TRUE(readFile(saves_ / "game.ini") == c.bytes) << "reading must not rewrite it";
    }
}

TEST_F(IniStorageTest, FailedSavesWarnOncePerFileAndTheGameGoesOn) {
    struct Case {
        const char* name;
        fs::path dir;
        const char* failing;
    };
    writeFile(root_ / "plain-file", "not a folder");
    // The two cases fail at different points: in the first the save folder itself can't be
    // created, in the second the folder is fine but a file can't be renamed over a directory.
    const Case cases[] = {
        {"save folder below a regular file", root_ / "plain-file" / "saves", "game.ini"},
        {"directory in place of game.ini", saves_, "game.ini"},
    };
    fs::create_directories(saves_ / "game.ini");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        rt::IniStorage store(c.dir);
        for (int round = 1; round <= 3; ++round) {
            store.open(c.failing);
            store.write("scores", "best", round);
            // While the file is open the value is readable although it can't be saved; after the
            // close the next open must start from nothing again. Three failed rounds may still
            // print only one line.
            EXPECT_EQ(store.read("scores", "best", 0), round);
            store.close();
            store.open(c.failing);
            EXPECT_EQ(store.read("scores", "best", 0), 0) << "nothing was kept on disk";
            store.close();
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(err), 1) << err;
        EXPECT_EQ(
            err.rfind("pawplay: could not save \"" + (c.dir / c.failing).string() + "\": ", 0), 0u)
            << err;
        EXPECT_NE(err.find("(progress will not be kept)"), std::string::npos) << err;
    }

    // The directory case: another file in the same folder still saves, and
    // no temporary file is left behind by the failed attempts.
    rt::IniStorage store(saves_);
    store.open("level.ini");
    store.write("levels", "unlocked", 4);
    store.close();
    EXPECT_EQ(listDir(saves_), (std::vector<std::string>{"game.ini", "level.ini"}));
}

TEST_F(IniStorageTest, PathLikeFileNamesAreRefusedAndNeverTouchTheDisk) {
    // A file the refused names could reach if they were used as paths.
    writeFile(root_ / "game.ini", "[s]\nk = 5\n");
    fs::create_directories(saves_ / "sub");
    writeFile(saves_ / "sub" / "game.ini", "[s]\nk = 5\n");
    writeFile(saves_ / ".hidden", "[s]\nk = 5\n");

    // The bait files hold k = 5, so a name that got through would read 5 and not -1. Joining an
    // absolute path such as "/etc/passwd" to a folder drops the folder. In the last name a C call
    // would stop at the NUL and see plain "game.ini", which would then turn up in the folder
    // listing.
    const std::string names[] = {
        "",         ".",       "..",          "../game.ini", "sub/game.ini", "/etc/passwd",
        "a\\b.ini", ".hidden", "game.ini\0x"s};
    for (const std::string& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        testing::internal::CaptureStderr();
        rt::IniStorage store(saves_);
        // The second pass shows that the 9 from the first was dropped at the close and that the
        // same name isn't warned about again.
        for (int i = 0; i < 2; ++i) {
            store.open(name);
            EXPECT_EQ(store.read("s", "k", -1), -1);
            store.write("s", "k", 9);
            EXPECT_EQ(store.read("s", "k", -1), 9) << "behaves as an empty, unsaved file";
            store.close();
        }
        EXPECT_EQ(countLines(testing::internal::GetCapturedStderr()), 1);
    }
    EXPECT_EQ(listDir(saves_), (std::vector<std::string>{".hidden", "sub"}));
    EXPECT_EQ(listDir(saves_ / "sub"), (std::vector<std::string>{"game.ini"}));
    EXPECT_EQ(readFile(root_ / "game.ini"), "[s]\nk = 5\n");
}

TEST_F(IniStorageTest, SavingKeepsWhatTheGameDidNotWrite) {
    fs::create_directories(saves_);
    writeFile(saves_ / "game.ini", "; written by the level editor\n"
                                   "\n"
                                   "[editor]\n"
                                   "theme = dark blue\n"
                                   "\n"
                                   "[scores]\n"
                                   "best = 10\n"
                                   "note = keep me\n");
    rt::IniStorage store(saves_);
    store.open("game.ini");
    store.write("scores", "best", 11);
    store.write("ratings", "asked", 2);
    store.close();

    const std::string text = readFile(saves_ / "game.ini");
    // Lines are looked for one by one, so their order and spacing are free. What counts is that
    // the comment, the other section, the unwritten key and its text value survive next to the
    // changed and the added key.
    for (const char* line : {"; written by the level editor\n", "[editor]\n", "theme = dark blue\n",
                             "note = keep me\n", "best = 11\n", "[ratings]\n", "asked = 2\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << "missing " << line << "in\n" << text;
    }
    // The old value must be replaced where it stood, not left beside the new one.
    EXPECT_EQ(text.find("best = 10"), std::string::npos) << text;
}

// A child process saves and stops at a chosen moment of the save, tells the
// test through a pipe, and is killed there. Every save writes the same value
// into many keys, so the file is several KiB and a torn or half-written one
// would show. Whatever the moment, the save name holds the old file or the
// new one, byte for byte, and the next clean save sweeps up what the kill
// left behind.
TEST_F(IniStorageTest, KillingTheGameMidSaveLeavesTheOldOrTheNewFile) {
    using Moment = rt::IniStorage::SaveMoment;
    // A line such as "counter123 = 1" takes 15 bytes with its newline, so 300 keys come to a
    // little over 4096 bytes.
    constexpr int kKeys = 300; // more than one disk block
    auto key = [](int i) {
        std::string name = "counter";
        name += std::to_string(i);
        return name;
    };
    auto saveAll = [&](rt::IniStorage& store, double value) {
        store.open("game.ini");
        for (int i = 0; i < kKeys; ++i) store.write("run", key(i), value);
        store.close();
    };
    // The bytes of the file before the save and after a save that finishes.
    const fs::path reference = root_ / "reference";
    {
        rt::IniStorage store(reference);
        saveAll(store, 1);
    }
    const std::string oldFile = readFile(reference / "game.ini");
    {
        // Saves over the first reference file, just as the child later saves over a copy of it, so
        // both start from the same bytes and should end with the same bytes.
        rt::IniStorage store(reference);
        saveAll(store, 2);
    }
    const std::string newFile = readFile(reference / "game.ini");
    // If the two files were equal, the labels below could not tell whether the rename had
    // happened.
    ASSERT_NE(oldFile, newFile);
    // Turns the bytes into a short label, so a failure prints "the old file" or a size and not
    // kilobytes of text.
    auto which = [&](const std::string& bytes) -> std::string {
        if (bytes == oldFile) return "the old file";
        if (bytes == newFile) return "the new file";
        return std::to_string(bytes.size()) + " other bytes";
    };

    const struct {
        const char* name;
        Moment moment;
        bool renamed; // the new file has taken the save name
    } cases[] = {
        {"temporary file created", Moment::TempCreated, false},
        {"temporary file written", Moment::TempWritten, false},
        {"temporary file synced", Moment::TempSynced, false},
        {"renamed over the save", Moment::Renamed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saves_);
        fs::create_directories(saves_);
        writeFile(saves_ / "game.ini", oldFile);

        // Created before the fork so both processes hold it. Each closes the end it doesn't use;
        // if the parent kept its write end, its read would never see the end of the pipe when the
        // child dies early.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            ::alarm(20); // never outlive a test that stopped waiting
            rt::IniStorage store(saves_);
            // Runs inside the child's close, while the save is under way. Other moments return at
            // once and the save goes on. The child leaves through _exit, so it never runs the test
            // program's exit handlers or flushes output buffers copied from the parent.
            store.setSaveHookForTests([&](Moment m) {
                if (m != c.moment) return;
                const char at = 1;
                if (::write(ready[1], &at, 1) != 1) ::_exit(2);
                // pause returns after a handled signal, hence the loop. The save must not move
                // past this moment before the kill arrives.
                for (;;) ::pause(); // until killed
            });
            saveAll(store, 2);
            ::_exit(1); // the save never came to the moment
        }
        ::close(ready[1]);
        char at = 0;
        // Blocks until the child reports the moment, giving 1, or ends without doing so, giving 0.
        const ssize_t got = ::read(ready[0], &at, 1);
        ::close(ready[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        // The child is collected before the result of the read is asserted, since a failed ASSERT
        // returns from the test and would leave it behind as a zombie. Until then its process id
        // can't be reused, so the kill can't hit another process.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_EQ(got, 1) << "the child ended without reaching the moment, status " << status;
        // Rules out a child that exited by itself or was ended by its alarm.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        EXPECT_EQ(which(readFile(saves_ / "game.ini")),
                  c.renamed ? "the new file" : "the old file");
        const std::vector<std::string> left = listDir(saves_);
        const auto temps = std::count_if(left.begin(), left.end(), [](const std::string& name) {
            return name.starts_with(".game.ini.tmp-");
        });
        EXPECT_EQ(temps, c.renamed ? 0 : 1) << "the temporary file stays until swept";
        // Besides the temporary file there may be only game.ini, so a file left under any other
        // name fails here.
        EXPECT_EQ(left.size(), static_cast<std::size_t>(temps) + 1);

        rt::IniStorage check(saves_);
        check.open("game.ini");
        // The write matters: the leftover goes when a save is made, and opening the file alone
        // doesn't remove it.
        check.write("run", "done", 1);
        check.close();
        EXPECT_EQ(listDir(saves_), (std::vector<std::string>{"game.ini"}));
    }
}

} // namespace

namespace {

// Every name in the folder with its bytes: what a page copies to the browser's storage.
std::string folderState(const fs::path& dir) {
    // A missing folder gives the empty string, so creating the first file counts as a change. Only
    // names and bytes go in: a file rewritten with the same content, or with other permissions,
    // compares as unchanged.
    std::string s;
    if (!fs::exists(dir)) return s;
    for (const std::string& name : listDir(dir)) s += name + '\n' + readFile(dir / name) + '\n';
    return s;
}

} // namespace

// A web page copies the save folder to the browser's storage only after the
// folder-touch count has moved: a call that changes the folder without
// moving it would lose that save when the page closes.
TEST_F(IniStorageTest, EveryCallThatChangesTheFolderMovesTheTouchCount) {
    fs::create_directories(saves_);
    // Held by pointer so the last step can destroy the store with a file still open.
    auto store = std::make_unique<rt::IniStorage>(saves_);
    const bool game = true, hand = false; // who changes the folder
    // The steps depend on each other and run in order. The 50 written in the third reaches the
    // disk only in the fourth, when level.ini is opened, and the temporary file put there by hand
    // stays through an open and goes with the next save. Steps by hand are followed by recheckDisk
    // in the next step so the store notices them.
    const struct {
        const char* what;
        bool byGame;
        std::function<void()> act;
        bool changes; // the folder, as the game's rules have it
    } steps[] = {
        {"opening a file not yet saved", game, [&] { store->open("game.ini"); }, false},
        {"reading", game, [&] { store->read("scoring", "highscore", 0); }, false},
        {"a write is saved when the file closes", game,
         [&] { store->write("scoring", "highscore", 50); }, false},
        {"opening another file saves it", game, [&] { store->open("level.ini"); }, true},
        {"writing and reading the file open", game,
         [&] {
             store->write("lvl", "lvl3", 1);
             store->read("lvl", "lvl3", 0);
         },
         false},
        {"opening a file closes and saves the one open", game, [&] { store->open("game.ini"); },
         true},
        {"a game killed mid-save left a temporary file", hand,
         [&] { writeFile(saves_ / ".game.ini.tmp-abc123", "[scor"); }, true},
        {"opening the file leaves it", game,
         [&] {
             store->recheckDisk();
             store->open("game.ini");
         },
         false},
        {"its next save tidies it away", game,
         [&] {
             store->write("scoring", "highscore", 60);
             store->close();
         },
         true},
        {"a damaged file", hand,
         [&] { writeFile(saves_ / "level.ini", "[lvl]\nlvl3 = 1\n\x1b[2J\n"); }, true},
        {"opening keeps it aside", game,
         [&] {
             store->recheckDisk();
             store->open("level.ini");
         },
         true},
        {"closing the game saves what is open", game,
         [&] {
             store->write("lvl", "lvl4", 1);
             store.reset();
         },
         true},
    };
    for (const auto& step : steps) {
        const std::string before = folderState(saves_);
        // The count is static and belongs to no single store, so it can still be read after the
        // step that destroys the store. Only the difference across one step is used.
        const std::uint64_t touches = rt::IniStorage::folderTouches();
        step.act();
        const bool changed = folderState(saves_) != before;
        EXPECT_EQ(changed, step.changes) << step.what;
        // Checked in one direction only: a change by the game must move the count, while a count
        // that moves without a change is accepted. Changes made by hand don't go through the
        // store, so the count isn't checked for them.
        if (changed && step.byGame) {
            EXPECT_NE(rt::IniStorage::folderTouches(), touches) << step.what;
        }
    }
}
