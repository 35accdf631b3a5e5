// The input-script reader and the writer behind --record.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/headless/input_script.h"

namespace {

using rt::RawEvent;
using rt::ScriptError;
using rt::ScriptEvent;

// A ScriptError from the reader passes straight through to the caller, which is how the tests
// below see a refused script.
std::vector<ScriptEvent> parse(const std::string& text) {
    std::istringstream in(text);
    return rt::parseInputScript(in);
}

// Doubles compare by their bits, so -0 and 0 differ and nothing is rounded.
bool sameEvent(const ScriptEvent& a, const ScriptEvent& b) {
    // x and y are compared even for up and key events, whose lines have no place for them, so the
    // wanted events hold 0 in both there.
    return a.frame == b.frame && a.event.type == b.event.type && a.event.point == b.event.point &&
           std::bit_cast<std::uint64_t>(a.event.x) == std::bit_cast<std::uint64_t>(b.event.x) &&
           std::bit_cast<std::uint64_t>(a.event.y) == std::bit_cast<std::uint64_t>(b.event.y);
}

// The script line leaves out x and y for up and key events, so a mismatch in those alone does not
// show in this text.
std::string describe(const ScriptEvent& e) {
    return rt::formatScriptEvent(e.frame, e.event) + " (type " + std::to_string(e.event.type) + ")";
}

// A message that quotes a script must be one short line of plain ASCII.
void expectSafeMessage(const std::string& what, const std::string& context) {
    // The limit covers the whole message with its quoted word, in which an unprintable byte grows
    // to four characters.
    EXPECT_LE(what.size(), 120u) << context;
    for (const char ch : what) {
        // Where char is signed, byte 0xff would print as -1; through unsigned char it prints as
        // 255.
        const auto c = static_cast<unsigned char>(ch);
        // ASSERT_TRUE leaves only this helper, at the first bad byte, so a bad message gives one
        // such failure and the calling test goes on.
        ASSERT_TRUE(c >= 0x20 && c < 0x7f) << context << ": byte " << int(c) << " in " << what;
    }
}

struct GoodLine {
    const char* text;
    ScriptEvent want;
};

TEST(InputScript, ReadsEveryKindOfLine) {
    // A key event carries the key's index in point: U is 0, I 1, O 2, P 3 and Esc 4. The largest
    // frame below needs a 64-bit long.
    const GoodLine cases[] = {
        {"5 down 0 212 250", {5, {RawEvent::Down, 0, 212, 250}}},
        {"0 move 4 -3.5 1e3", {0, {RawEvent::Move, 4, -3.5, 1000}}},
        {"9 up 2", {9, {RawEvent::Up, 2, 0, 0}}},
        {"1 key U down", {1, {RawEvent::KeyDown, 0, 0, 0}}},
        {"1 key U up", {1, {RawEvent::KeyUp, 0, 0, 0}}},
        {"2 key I down", {2, {RawEvent::KeyDown, 1, 0, 0}}},
        {"2 key I up", {2, {RawEvent::KeyUp, 1, 0, 0}}},
        {"3 key O down", {3, {RawEvent::KeyDown, 2, 0, 0}}},
        {"3 key O up", {3, {RawEvent::KeyUp, 2, 0, 0}}},
        {"4 key P down", {4, {RawEvent::KeyDown, 3, 0, 0}}},
        {"4 key P up", {4, {RawEvent::KeyUp, 3, 0, 0}}},
        {"5 key Esc down", {5, {RawEvent::KeyDown, 4, 0, 0}}},
        {"5 key Esc up", {5, {RawEvent::KeyUp, 4, 0, 0}}},
        // Any blank separates words, before, between and after them.
        {"\t7\vmove\f1 \r0.125\t\t-0\r", {7, {RawEvent::Move, 1, 0.125, -0.0}}},
        {"  8 key P up \r\r", {8, {RawEvent::KeyUp, 3, 0, 0}}},
        {"9223372036854775807 up 0", {std::numeric_limits<long>::max(), {RawEvent::Up, 0, 0, 0}}},
        {"6 down 3 5e-324 -1.7976931348623157e308",
         {6, {RawEvent::Down, 3, 5e-324, -1.7976931348623157e308}}},
    };
    for (const GoodLine& c : cases) {
        SCOPED_TRACE(c.text);
        const auto events = parse(c.text + std::string("\n"));
        // A count other than one ends the test here, before events[0] is read.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_TRUE(sameEvent(events[0], c.want))
            << describe(events[0]) << " wanted " << describe(c.want);
    }
}

TEST(InputScript, BlankAndCommentLinesAreSkippedAndCounted) {
    // Lines of blanks other than spaces and tabs once crashed the reader.
    const std::string script = "\n \n\t\n\f\n\v\n\r\r\n\r \n# a note\n   #indented\n"
                               "3 up 1\r\n"
                               "1 down 1 2 3";
    const auto events = parse(script);
    // The last line has no newline and still gives an event. Frame 1 stands after frame 3 in the
    // script but comes first in the result.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(sameEvent(events[0], {1, {RawEvent::Down, 1, 2, 3}}));
    EXPECT_TRUE(sameEvent(events[1], {3, {RawEvent::Up, 1, 0, 0}}));
    try {
        parse(script + "\n\f\n2 jump\n");
        // FAIL returns from the test and throws nothing, so the handler below sees only what parse
        // throws.
        FAIL() << "a bad line was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 13);
    }
}

TEST(InputScript, EventsAreOrderedByFrameKeepingScriptOrder) {
    // Frames 5 and 2 come twice each, interleaved, so a sort that does not keep equal frames in
    // order could swap the up and down of frame 5.
    const auto events = parse("5 up 0\n2 down 0 1 1\n5 down 1 2 2\n2 move 0 3 3\n0 key O down\n");
    const ScriptEvent want[] = {
        {0, {RawEvent::KeyDown, 2, 0, 0}}, {2, {RawEvent::Down, 0, 1, 1}},
        {2, {RawEvent::Move, 0, 3, 3}},    {5, {RawEvent::Up, 0, 0, 0}},
        {5, {RawEvent::Down, 1, 2, 2}},
    };
    // A wrong count must stop the test, since the loop indexes want by the size of events.
    ASSERT_EQ(events.size(), std::size(want));
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_TRUE(sameEvent(events[i], want[i])) << i << ": " << describe(events[i]);
}

struct BadScript {
    // A std::string, not a pointer, because one script holds a NUL byte. It is built with its
    // length, 15, as a C string would end at the NUL.
    std::string script;
    int line;
    std::string mustSay;
    std::string mustNotSay = "";
};

TEST(InputScript, BadLinesNameTheirLineAndStaySafe) {
    // At 3000 letters the line stays under the 4096-byte limit, so it is refused for its touch
    // point and not for its length.
    const std::string longWord(3000, 'z');
    const BadScript cases[] = {
        {"1 down 0 5 5\n\n2 jump 0\n", 3, "unknown event \"jump\""},
        {"4 down 5 1 1\n", 1, "touch point \"5\""},
        {"4 up -1\n", 1, "touch point \"-1\""},
        {"4 up 1.0\n", 1, "touch point \"1.0\""},
        {"4 move 0 nan 1\n", 1, "x \"nan\""},
        {"4 move 0 1 inf\n", 1, "y \"inf\""},
        {"4 move 0 1e999 1\n", 1, "x \"1e999\""},
        {"4 move 0 0x10 1\n", 1, "x \"0x10\""},
        {"4 move 0 +1 1\n", 1, "x \"+1\""},
        {"4 move 0 1\n", 1, "'move' takes"},
        {"4 down 0 1 2 3\n", 1, "'down' takes"},
        {"4 up\n", 1, "'up' takes"},
        {"4 key Q down\n", 1, "key \"Q\""},
        {"4 key u down\n", 1, "key \"u\""},
        {"4 key UI down\n", 1, "key \"UI\""},
        {"4 key esc down\n", 1, "key \"esc\""},
        {"4 key U held\n", 1, "not \"held\""},
        {"4 key U\n", 1, "'key' takes"},
        {"-1 up 0\n", 1, "frame \"-1\""},
        {"1.5 up 0\n", 1, "frame \"1.5\""},
        {"down 0 1 1\n", 1, "frame \"down\""},
        {"7\n", 1, "missing after the frame"},
        {"99999999999999999999 up 0\n", 1, "too large", "9223372036854775807"},
        // What a file holds never reaches the terminal raw, and is cut short.
        {"1 \x1b[2J\x1b]0;owned\x07 0\n", 1, "\"\\x1b[2J\\x1b]0;owned\\x07\""},
        {"1 key \xc3\x9c up\n", 1, "\"\\xc3\\x9c\""},
        {"1 up 'a\"b\\\n", 1, "\"'a\\x22b\\x5c\""},
        {"1 up " + longWord + "\n", 1, "\"" + std::string(40, 'z') + "...\"", longWord},
        {std::string("1 up 0\n2 up 0\x00\n", 15), 2, "touch point \"0\\x00\""},
        {std::string(60, '\xff') + "1 up 0\n", 1, "frame \"\\xff\\xff"},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.script.substr(0, 60));
        try {
            parse(c.script);
            // Unlike FAIL, this does not return, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, c.line);
            const std::string what = e.what();
            EXPECT_NE(what.find(c.mustSay), std::string::npos) << what;
            // An empty string is found at position 0 of any message, so without this test every
            // case that leaves mustNotSay unset would fail.
            if (!c.mustNotSay.empty()) {
                EXPECT_EQ(what.find(c.mustNotSay), std::string::npos) << what;
            }
            expectSafeMessage(what, c.script.substr(0, 60));
        }
    }
}

// An endless line of 'x', counting what was taken from it.
class EndlessLine : public std::streambuf {
  public:
    // Counts whole chunks handed to the stream, including bytes the reader has not yet used.
    std::size_t served = 0;

  protected:
    // The stream calls this when its buffer is used up. It never reports an end, so a reader that
    // waits for a newline or the end of input would not return.
    int_type underflow() override {
        chunk_.assign(1024, 'x');
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        served += chunk_.size();
        return traits_type::to_int_type('x');
    }

  private:
    // Holds the bytes that setg points into, so it must not change except in underflow, which sets
    // the pointers again.
    std::string chunk_;
};

// An endless script: frame 1, 2, 3, ... each with one move, served 1 KiB at a time.
class EndlessScript : public std::streambuf {
  public:
    std::size_t served = 0;

  protected:
    int_type underflow() override {
        // The loop adds whole lines until 1024 bytes are reached, so a chunk runs slightly over:
        // the first holds frames 1 to 65 in 1031 bytes.
        chunk_.clear();
        while (chunk_.size() < 1024) chunk_ += std::to_string(++frame_) + " move 0 10 20\n";
        setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
        served += chunk_.size();
        return traits_type::to_int_type(chunk_[0]);
    }

  private:
    std::string chunk_;
    // Kept from chunk to chunk so that the numbering runs on; it is raised before use, so the
    // first frame is 1.
    long frame_ = 0;
};

// parseInputScript returns all events at once and could not finish on this script, so the test
// goes through ScriptReader, whose next fills one event per call.
TEST(InputScript, TheReaderTakesOneEventAtATimeFromAScriptOfAnySize) {
    EndlessScript endless;
    std::istream in(&endless);
    rt::ScriptReader reader(in);
    ScriptEvent e;
    for (long frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(reader.next(e));
        EXPECT_EQ(e.frame, frame);
        EXPECT_EQ(e.event.type, RawEvent::Move);
        EXPECT_EQ(e.event.x, 10);
        EXPECT_EQ(e.event.y, 20);
    }
    EXPECT_LE(endless.served, 2048u) << "three events need no more than a chunk or two";
}

TEST(InputScript, TheCheckSaysWhetherEventsComeInFrameOrderAndFindsBadLines) {
    struct Case {
        const char* name;
        std::string script;
        bool ordered;
    };
    // Order means that no frame is lower than the one before it: equal frames pass, as does a
    // script with no events, and one step back is enough to fail.
    const Case cases[] = {
        {"empty", "", true},
        {"recorded", "# seed 4\n0 down 0 1 1\n0 up 0\n5 key U down\n5 key U up\n9 up 1\n", true},
        {"a frame going back", "5 down 0 1 1\n3 up 0\n", false},
        {"frame 0 after frame 1", "1 up 0\n0 up 1\n", false},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        EXPECT_EQ(rt::checkInputScript(in), c.ordered) << c.name;
    }
    std::istringstream late("1 up 0\n2 up 0\n\n# fine so far\n3 jump 0\n");
    try {
        rt::checkInputScript(late);
        FAIL() << "a bad last line was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 5);
    }
}

TEST(InputScript, OverlongLinesAreRefusedAsSoonAsSeen) {
    // Padding with blanks up to the limit is fine; one byte more is not.
    std::string fits = "1 up 0";
    // The limit is on the text without its newline. Below, one full line ends in a newline and the
    // other at the end of the script.
    fits.resize(rt::kMaxScriptLine, ' ');
    EXPECT_EQ(parse("# first\n" + fits + "\n" + fits).size(), 2u);
    try {
        // The extra byte is a blank, which the reader would otherwise ignore, so only the length
        // can cause the refusal.
        parse("# first\n" + fits + " \n");
        FAIL() << "an overlong line was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 2);
        EXPECT_NE(std::string(e.what()).find("longer than 4096"), std::string::npos) << e.what();
    }

    // A line with no end: the reader stops soon after the limit.
    EndlessLine endless;
    std::istream in(&endless);
    EXPECT_THROW(rt::parseInputScript(in), ScriptError);
    // Seeing byte 4097 takes five chunks, 5120 bytes; the bound of 6144 leaves room for one more.
    EXPECT_LE(endless.served, rt::kMaxScriptLine + 2048);

    // Ten megabytes on one line give one short message.
    try {
        parse("3 up " + std::string(10 << 20, '\x1b') + "\n");
        FAIL() << "a 10 MB line was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 1);
        expectSafeMessage(e.what(), "10 MB line");
    }
}

// Numbers come out in a short form that still reads back to the same double, such as 0.1 and
// 1e+300. Up and key lines carry no position.
TEST(InputScript, RecordsAreWrittenInTheScriptsOwnWords) {
    const struct {
        ScriptEvent e;
        const char* text;
    } cases[] = {
        {{12, {RawEvent::Down, 3, 0.1, 2}}, "12 down 3 0.1 2"},
        {{0, {RawEvent::Move, 0, 0.123456, 1e300}}, "0 move 0 0.123456 1e+300"},
        {{7, {RawEvent::Up, 4, 0, 0}}, "7 up 4"},
        {{1, {RawEvent::KeyDown, 0, 0, 0}}, "1 key U down"},
        {{2, {RawEvent::KeyUp, 3, 0, 0}}, "2 key P up"},
        {{3, {RawEvent::KeyDown, 4, 0, 0}}, "3 key Esc down"},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::formatScriptEvent(c.e.frame, c.e.event), c.text);
}

// Doubles of every kind: any finite bit pattern, subnormals, extremes, plain
// screen positions and whole numbers.
double randomFinite(std::mt19937_64& rng) {
    // 0.1 + 0.2 needs 17 digits to read back exactly. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so the stored value is 9007199254740992.
    static const double special[] = {0.0,
                                     -0.0,
                                     0.123456,
                                     1e300,
                                     -1e300,
                                     0.1 + 0.2,
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::lowest(),
                                     std::numeric_limits<double>::min(),
                                     std::numeric_limits<double>::denorm_min(),
                                     -std::numeric_limits<double>::denorm_min(),
                                     std::numeric_limits<double>::epsilon(),
                                     9007199254740993.0,
                                     1023.9999999999999};
    // Only raw random bits can give an infinity or a NaN, for about one pattern in 2048; such a
    // value is thrown away and drawn again.
    for (;;) {
        double v = 0;
        switch (rng() % 5) {
        case 0:
            v = special[rng() % std::size(special)];
            break;
        case 1:
            v = std::bit_cast<double>(rng());
            break;
        case 2:
            // The mask keeps the sign and the 52 fraction bits and clears the exponent, which
            // leaves a subnormal or, if the fraction is 0, a signed zero.
            v = std::bit_cast<double>(rng() & 0x800fffffffffffffULL);
            break; // subnormal
        case 3:
            v = std::uniform_real_distribution<double>(-2000, 2000)(rng);
            break;
        default:
            v = static_cast<double>(static_cast<std::int32_t>(rng()));
            break;
        }
        if (std::isfinite(v)) return v;
    }
}

ScriptEvent randomEvent(std::mt19937_64& rng) {
    ScriptEvent e;
    switch (rng() % 3) {
    case 0:
        e.frame = 0;
        break;
    case 1:
        e.frame = static_cast<long>(rng() % 100000);
        break;
    default:
        // The shift clears the top bit, so the value fits a signed 64-bit long and reaches up to
        // 9223372036854775807.
        e.frame = static_cast<long>(rng() >> 1);
        break;
    }
    // This needs the five event types to be numbered 0 to 4; adding a type means changing the
    // bound.
    e.event.type = static_cast<RawEvent::Type>(rng() % 5);
    const bool key = e.event.type == RawEvent::KeyDown || e.event.type == RawEvent::KeyUp;
    e.event.point = static_cast<int>(rng() % (key ? rt::kKeyCount : rt::kTouchPoints));
    // Other kinds keep their default x and y: their lines would lose any other value, and
    // sameEvent would then report a difference.
    if (e.event.type == RawEvent::Down || e.event.type == RawEvent::Move) {
        e.event.x = randomFinite(rng);
        e.event.y = randomFinite(rng);
    }
    return e;
}

TEST(InputScript, FormattedEventsReadBackExactly) {
    // The fixed seed makes a failure repeatable with the same standard library;
    // uniform_real_distribution may give other values under another one.
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 20000; ++i) {
        const ScriptEvent e = randomEvent(rng);
        const std::string line = rt::formatScriptEvent(e.frame, e.event);
        const auto back = parse(line + "\n");
        ASSERT_EQ(back.size(), 1u) << line;
        ASSERT_TRUE(sameEvent(back[0], e)) << line << " read back as " << describe(back[0]);
    }
}

// Scripts built of right and wrong words, odd blanks, comments and stray
// bytes. Each is read or refused with a safe message naming one of its
// lines; each that is read, written out and read again, gives the same events.
std::string randomScript(std::mt19937_64& rng, int& lines) {
    auto pick = [&](std::initializer_list<const char*> words) {
        return std::string(words.begin()[rng() % words.size()]);
    };
    auto blanks = [&] {
        std::string b;
        const int n = 1 + static_cast<int>(rng() % 3);
        // About one blank in four is drawn from all five kinds, the rest are spaces. A newline is
        // not among them, as it would add a line.
        for (int i = 0; i < n; ++i) b += " \t\v\f\r"[rng() % (rng() % 4 == 0 ? 5 : 1)];
        return b;
    };
    auto number = [&] {
        // The empty word adds only blanks to the line, which leaves it one word short.
        if (rng() % 8 == 0) return pick({"nan", "inf", "1e999", "0x1", "+1", "1e-400", "--1", ""});
        // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
        // to_chars writes no NUL, hence the end pointer below.
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, randomFinite(rng));
        return std::string(buf, r.ptr);
    };
    std::string script;
    lines = 1 + static_cast<int>(rng() % 8);
    for (int l = 0; l < lines; ++l) {
        std::vector<std::string> w;
        if (rng() % 10 == 0) {
            w.push_back(pick({"#", "# note", "#1 up 0", ""}));
        } else {
            w.push_back(rng() % 12 == 0 ? pick({"-1", "1.5", "99999999999999999999", "x", "01"})
                                        : std::to_string(rng() % 500));
            const std::string verb = rng() % 12 == 0 ? pick({"jump", "Down", "keys"})
                                                     : pick({"down", "move", "up", "key"});
            w.push_back(verb);
            auto point = [&] {
                return rng() % 12 == 0 ? pick({"5", "-1", "1.0", "a"})
                                       : std::to_string(rng() % rt::kTouchPoints);
            };
            if (verb == "key") {
                w.push_back(rng() % 12 == 0 ? pick({"Q", "u", "UI"}) : pick({"U", "I", "O", "P"}));
                w.push_back(rng() % 12 == 0 ? pick({"held", "DOWN"}) : pick({"down", "up"}));
            } else if (verb == "up") {
                // An up takes a point only. The branch after it also serves the unknown verbs,
                // which get a point and two numbers like down and move.
                w.push_back(point());
            } else {
                w.push_back(point());
                w.push_back(number());
                w.push_back(number());
            }
            // Both changes can hit the same line, which then has the right number of words but a
            // wrong last one.
            if (rng() % 20 == 0) w.pop_back();
            if (rng() % 20 == 0) w.push_back("extra");
        }
        std::string line = rng() % 4 == 0 ? blanks() : "";
        for (std::size_t i = 0; i < w.size(); ++i) line += (i ? blanks() : "") + w[i];
        if (rng() % 4 == 0) line += blanks();
        // The empty check comes first because a remainder by a size of 0 is undefined.
        if (!line.empty() && rng() % 30 == 0) {
            const char stray = static_cast<char>(rng() % 256);
            // A stray newline would split the line and make lines too small, so a NUL takes its
            // place.
            line[rng() % line.size()] = stray == '\n' ? '\0' : stray;
        }
        script += line + (rng() % 5 == 0 ? "\r\n" : "\n");
    }
    return script;
}

TEST(InputScript, RandomScriptsReadOrFailCleanlyAndSurviveARecording) {
    std::mt19937_64 rng(77);
    int read = 0, refused = 0;
    for (int i = 0; i < 4000; ++i) {
        int lines = 0;
        const std::string script = randomScript(rng, lines);
        std::vector<ScriptEvent> events;
        try {
            events = parse(script);
        } catch (const ScriptError& e) {
            ++refused;
            ASSERT_GE(e.line, 1) << script;
            ASSERT_LE(e.line, lines) << script;
            expectSafeMessage(e.what(), script);
            continue;
        }
        ++read;
        // The events are already in frame order, so the written script lists them in order and
        // reading it back must not move any.
        std::string recorded;
        for (const ScriptEvent& e : events)
            recorded += rt::formatScriptEvent(e.frame, e.event) + "\n";
        // This parse is outside the try block: a refusal of the writer's own output escapes and
        // fails the test.
        const auto again = parse(recorded);
        ASSERT_EQ(again.size(), events.size()) << script;
        for (std::size_t k = 0; k < events.size(); ++k)
            ASSERT_TRUE(sameEvent(again[k], events[k])) << script << "\nrecorded as\n" << recorded;
    }
    // Both paths must be well walked for the test to mean anything.
    EXPECT_GT(read, 500);
    // Each of the 4000 scripts adds to one of the two counts unless an assertion ends the test. A
    // script of comments alone counts as read.
    EXPECT_GT(refused, 500);
}

} // namespace
