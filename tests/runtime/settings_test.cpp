/*
 * Checks how settings are read from an INI file and which values are let through. Two tables pin
 * down the rules for store addresses and game ids, and the loader tests write a file into a folder
 * of their own, load it and compare the result with a default-constructed Settings. A missing,
 * unusable or refused value leaves the default in place, and the trouble is reported through the
 * warnings vector the caller passes in. An absent key is not trouble and gives no warning.
 */
#include "runtime/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Gives each test an empty folder of its own and removes it afterwards.
class SettingsTest : public ::testing::Test {
  protected:
    // The process id and test name in the path keep test processes running side by side out of
    // each other's files. Process ids are reused, so leftovers of an earlier run are cleared
    // before the folder is made.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("pawplay-settings-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Binary mode keeps the bytes exactly as given, including NUL and escape. The stream is a
    // temporary that closes at the end of its statement, so the file is complete when the path is
    // returned. Each call replaces the file before it.
    fs::path write(const std::string& text) {
        const fs::path path = root_ / "settings.ini";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }

    fs::path root_;
};

TEST(StoreUrl, OnlyPlainWebAndStoreAppAddressesAreSafe) {
    struct Case {
        std::string url;
        bool safe;
    };
    const Case cases[] = {
        {"https://example.com/pawplay", true},
        {"http://example.com", true},
        {"market://details?id=com.pawplay", true},
        {"itms-apps://apps.example.com/app/id123456789", true},
        {"ITMS-APPS://apps.example.com/app/id1", true},
        {"market://", false},
        {"market://details?id=$(reboot)", false},
        {"itms-apps://x.example/`id`", false},
        {"itms://apps.example.com/app/id1", false},
        {"intent://details#Intent;end", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"HTTPS://Example.COM:8443/apps/details?id=com.pawplay&hl=en#top", true},
        {"https://shop.example.com/p/caf%C3%A9", true},
        {"https:///nohost", false},
        {"https://", false},
        {"https://:443/", false},
        {"https://user@evil.example/", false},
        {"https://example.com@evil.example/", false},
        {"https://example.com:0/", false},
        {"https://example.com:99999/", false},
        {"https://example.com:/", false},
        {"https://-rf.example/", false},
        {"https://[::1]/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"//example.com/", false},
        {"example.com", false},
        {"", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/\t", false},
        {"https://example.com/\0x"s, false},
        {"https://example.com/$(reboot)", false},
        {"https://example.com/`id`", false},
        {"https://example.com/\"x\"", false},
        {"https://example.com/'x'", false},
        {"https://example.com/a|b", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/<x>", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://example.com/caf\xc3\xa9", false},
        {"https://example.com/" + std::string(2048 - 20, 'a'), true},
        {"https://example.com/" + std::string(2048 - 19, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::isSafeStoreUrl(c.url), c.safe) << "url \"" << c.url << "\"";
    }
}

TEST(GameId, LettersDigitsDotUnderscoreDashUpTo128) {
    struct Case {
        std::string id;
        bool safe;
    };
    // The 128 and 129 character rows sit on either side of the length limit. An accented letter
    // does not count as a letter here: its UTF-8 bytes are refused.
    const Case cases[] = {
        {"pawplay-desktop", true},
        {"Game_1.2-x", true},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"", false},
        {"paw play", false},
        {"paw;rm", false},
        {"paw/../x", false},
        {"paw\n", false},
        {"caf\xc3\xa9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::isSafeGameId(c.id), c.safe) << "id \"" << c.id << "\"";
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndSaysSo) {
    std::vector<std::string> warnings;
    const fs::path path = root_ / "nowhere.ini";
    const rt::Settings s = rt::loadSettings(path, warnings);
    // Comparing with a fresh Settings rather than fixed text keeps the test valid when the
    // defaults change.
    EXPECT_EQ(s.adGameId, rt::Settings{}.adGameId);
    EXPECT_EQ(s.storeUrl, rt::Settings{}.storeUrl);
    // Comparing the whole vector pins the wording, the quoted path and that there is just one
    // warning.
    EXPECT_EQ(warnings,
              std::vector<std::string>{"settings file not found: \"" + path.string() + "\""});
}

TEST_F(SettingsTest, ValuesFromTheFileOverrideDefaults) {
    std::vector<std::string> warnings;
    const rt::Settings s = rt::loadSettings(
        write("[ads]\ngame_id = 1234567\n[store]\nurl = https://shop.example.org/app?id=7\n"),
        warnings);
    // The spaces around the equals sign in the file must not end up in the value.
    EXPECT_EQ(s.adGameId, "1234567");
    EXPECT_EQ(s.storeUrl, "https://shop.example.org/app?id=7");
    EXPECT_TRUE(warnings.empty());

    warnings.clear();
    // The section is there but holds only an unknown key, and the store section is absent
    // altogether; neither deserves a warning.
    const rt::Settings partial = rt::loadSettings(write("[ads]\nother = 1\n"), warnings);
    EXPECT_EQ(partial.adGameId, rt::Settings{}.adGameId);
    EXPECT_EQ(partial.storeUrl, rt::Settings{}.storeUrl);
    EXPECT_TRUE(warnings.empty()) << "missing keys are not a problem";
}

TEST_F(SettingsTest, UnsafeValuesKeepTheDefaultWithAWarningSafeToPrint) {
    std::vector<std::string> warnings;
    // The id fails on its semicolon, the address on its scheme and on the escape byte that starts
    // a terminal control sequence.
    const rt::Settings s = rt::loadSettings(
        write("[ads]\ngame_id = x;reboot\n[store]\nurl = file:///etc/passwd\x1b[2J\n"), warnings);
    EXPECT_EQ(s.adGameId, rt::Settings{}.adGameId);
    EXPECT_EQ(s.storeUrl, rt::Settings{}.storeUrl);
    // One warning for each refused value, the game id's first; the count is asserted because the
    // lines below index into the vector.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("game_id"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("url"), std::string::npos) << warnings[1];
    EXPECT_EQ(warnings[1].find('\x1b'), std::string::npos)
        << "escape bytes must not reach the terminal";
}

TEST_F(SettingsTest, FilesThatCannotBeUsedGiveDefaultsAndOneWarning) {
    std::string big = "[store]\nurl = https://big.example.com/\n";
    // One byte over 1 MiB, padded with blank lines. The address at the top is acceptable, so size
    // alone is what gets the file refused.
    big.resize(1024 * 1024 + 1, '\n');
    // The s suffix keeps the text after the NUL. Were the value cut at that byte, "nul" would pass
    // as a game id and the default would be lost.
    const std::string cases[] = {big, "[ads]\ngame_id = nul\0here\n"s};
    for (const std::string& text : cases) {
        std::vector<std::string> warnings;
        const rt::Settings s = rt::loadSettings(write(text), warnings);
        // The big file's address must not be taken from the part that fits: a refused file counts
        // for nothing.
        EXPECT_EQ(s.storeUrl, rt::Settings{}.storeUrl);
        EXPECT_EQ(s.adGameId, rt::Settings{}.adGameId);
        EXPECT_EQ(warnings.size(), 1u);
    }

    std::vector<std::string> warnings;
    // A folder does exist at its path, so this differs from the missing file above, yet it must
    // end the same way: defaults and one warning.
    fs::create_directories(root_ / "folder.ini");
    const rt::Settings s = rt::loadSettings(root_ / "folder.ini", warnings);
    EXPECT_EQ(s.storeUrl, rt::Settings{}.storeUrl);
    EXPECT_EQ(warnings.size(), 1u);
}

} // namespace
