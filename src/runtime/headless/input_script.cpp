/*
 * Turns script text into input events and back. ScriptReader::next takes bytes straight from the
 * stream's buffer, a line at a time, splits the line into words and has parseEvent fill an event
 * or throw a ScriptError with the line's number. parseInputScript and checkInputScript both run
 * that reader to the end, one keeping and sorting the events, the other noting only whether they
 * came in order. formatScriptEvent goes the other way and must write the same words that
 * parseEvent reads.
 */
#include "runtime/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "runtime/numbers.h"
#include "runtime/quote.h"

namespace rt {
namespace {

constexpr std::string_view kKeys = "UIOP"; // the corner keys, by index
constexpr std::string_view kEscape = "Esc";

// Does not depend on the locale, and takes bytes from 0x80 up, which std::isspace accepts only as
// unsigned char.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A script text shown in a message: escaped and cut after 40 characters, as
// every message shows what came from outside, so that whatever the file
// holds the message stays one short line.
constexpr std::size_t kQuotedChars = 40;

std::string quoted(std::string_view text) {
    return rt::quoted(text, kQuotedChars);
}

enum class LineRead { Line, End, TooLong };

// Reads one line (without its '\n') of at most kMaxScriptLine bytes. A longer
// line is reported as soon as it is seen, so a huge line is never held.
LineRead readLine(std::streambuf& in, std::string& line) {
    using Traits = std::streambuf::traits_type;
    line.clear();
    for (;;) {
        const Traits::int_type c = in.sbumpc();
        // A last line without '\n' still counts: "a" and "a\n" both give one Line, then End.
        if (Traits::eq_int_type(c, Traits::eof()))
            return line.empty() ? LineRead::End : LineRead::Line;
        if (Traits::to_char_type(c) == '\n') return LineRead::Line;
        // Tested after the '\n', so a line of exactly kMaxScriptLine bytes passes and one more
        // byte is refused. A CR before the '\n' counts as a byte of the line.
        if (line.size() == kMaxScriptLine) return LineRead::TooLong;
        line += Traits::to_char_type(c);
    }
}

// The views point into the line's own text, so they hold only until that text is changed or read
// over.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Blanks at the line's end leave i equal to start, so no word is ever empty and callers
        // may take its front().
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One event from a line's words (there is at least one).
ScriptEvent parseEvent(const std::vector<std::string_view>& w, int lineNo) {
    // Always throws, so the code after a call to it can count on the condition it tested.
    auto fail = [lineNo](const std::string& why) { throw ScriptError(why, lineNo); };

    ScriptEvent ev;
    if (!readWhole(w[0], ev.frame, 0)) {
        // Asked only once readWhole has refused the word, to choose the message: a long run of
        // digits is too large, "2x" is not a number.
        if (allDigits(w[0])) fail("the frame " + quoted(w[0]) + " is too large");
        fail("the frame " + quoted(w[0]) + " is not a whole number of 0 or more");
    }
    if (w.size() < 2) fail("an event is missing after the frame");
    const std::string_view verb = w[1];
    auto point = [&](std::string_view s) {
        long p = -1;
        if (!readWhole(s, p, 0, kTouchPoints - 1))
            fail("the touch point " + quoted(s) + " is not one of 0 to 4");
        return static_cast<int>(p);
    };
    auto coordinate = [&](const char* name, std::string_view s) {
        double v = 0;
        if (!readReal(s, v)) fail(std::string(name) + " " + quoted(s) + " is not a finite number");
        return v;
    };
    if (verb == "down" || verb == "move") {
        // The exact count is tested before w[2] to w[4] are read. It also refuses extra words, so
        // a '#' remark after an event is an error.
        if (w.size() != 5) fail("'" + std::string(verb) + "' takes a touch point, x and y");
        ev.event.type = verb == "down" ? RawEvent::Down : RawEvent::Move;
        ev.event.point = point(w[2]);
        ev.event.x = coordinate("x", w[3]);
        ev.event.y = coordinate("y", w[4]);
    } else if (verb == "up") {
        if (w.size() != 3) fail("'up' takes a touch point");
        ev.event.type = RawEvent::Up;
        ev.event.point = point(w[2]);
    } else if (verb == "key") {
        if (w.size() != 4) fail("'key' takes a key (U, I, O, P or Esc) and down or up");
        const std::string_view k = w[2];
        // Only a one-letter word is looked up, or "UI" would pass as U. The letter's position is
        // the key's index, so "O" gives 2; small letters are refused.
        std::size_t at = k.size() == 1 ? kKeys.find(k[0]) : std::string_view::npos;
        if (k == kEscape) at = static_cast<std::size_t>(Key::Escape);
        if (at == std::string_view::npos)
            fail("the key " + quoted(k) + " is not one of U, I, O, P, Esc");
        // Keys share the point field with touch points; the event's type tells which one it holds.
        ev.event.point = static_cast<int>(at);
        if (w[3] == "down")
            ev.event.type = RawEvent::KeyDown;
        else if (w[3] == "up")
            ev.event.type = RawEvent::KeyUp;
        else
            fail("a key goes 'down' or 'up', not " + quoted(w[3]));
    } else {
        fail("unknown event " + quoted(verb) + " (down, move, up or key)");
    }
    return ev;
}

void appendNumber(std::string& out, double v) {
    // The shortest text that reads back to exactly this double.
    char buf[64];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? p : buf);
}

void appendNumber(std::string& out, long v) {
    char buf[32];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, ec == std::errc() ? p : buf);
}

} // namespace

// Leaves `out` as it was when the script ends or a line is bad. A stream without a buffer reads as
// an empty script.
bool ScriptReader::next(ScriptEvent& out) {
    while (buf_) {
        const LineRead got = readLine(*buf_, line_);
        if (got == LineRead::End) break;
        // Tested before the increment, as overflowing a signed int is undefined.
        if (lineNo_ == INT_MAX) throw ScriptError("the script has too many lines", lineNo_);
        ++lineNo_;
        if (got == LineRead::TooLong)
            throw ScriptError("the line is longer than " + std::to_string(kMaxScriptLine) +
                                  " characters",
                              lineNo_);
        // These views look into line_, so the event must be parsed before the next readLine clears
        // it.
        const std::vector<std::string_view> w = words(line_);
        if (w.empty() || w[0].front() == '#') continue;
        out = parseEvent(w, lineNo_);
        return true;
    }
    return false;
}

std::vector<ScriptEvent> parseInputScript(std::istream& in) {
    std::vector<ScriptEvent> events;
    ScriptReader reader(in);
    ScriptEvent e;
    while (reader.next(e)) events.push_back(e);
    // The reader bypasses the stream, which has not noticed the end itself.
    in.setstate(std::ios::eofbit);
    // Must be stable: events for frames 5, 3, 5 come back as 3, 5, 5 with the two 5s in script
    // order, so a press stays before its release.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

bool checkInputScript(std::istream& in) {
    ScriptReader reader(in);
    ScriptEvent e;
    long last = 0;
    bool ordered = true;
    while (reader.next(e)) {
        // Once false it stays false: frames 3, 5, 4, 6 fail at the 4. Reading goes on all the
        // same, so that a bad line further down still throws.
        ordered = ordered && e.frame >= last;
        last = e.frame;
    }
    in.setstate(std::ios::eofbit);
    return ordered;
}

// The line comes back without a '\n'.
std::string formatScriptEvent(long frame, const RawEvent& e) {
    std::string out;
    appendNumber(out, frame);
    switch (e.type) {
    case RawEvent::Down:
    case RawEvent::Move:
        out += e.type == RawEvent::Down ? " down " : " move ";
        out += std::to_string(e.point);
        out += ' ';
        appendNumber(out, e.x);
        out += ' ';
        appendNumber(out, e.y);
        break;
    case RawEvent::Up:
        out += " up ";
        out += std::to_string(e.point);
        break;
    case RawEvent::KeyDown:
    case RawEvent::KeyUp:
        out += " key ";
        // Escape has no letter in kKeys, so it is picked out first; the mask then keeps the index
        // within the four letters.
        if (e.point == static_cast<int>(Key::Escape))
            out += kEscape;
        else
            out += kKeys[static_cast<std::size_t>(e.point) & 3];
        out += e.type == RawEvent::KeyDown ? " down" : " up";
        break;
    }
    return out;
}

} // namespace rt
