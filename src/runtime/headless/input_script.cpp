#include "runtime/headless/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace rt {
namespace {

bool wholeNumber(const std::string& s, long& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

bool realNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

const char* kKeys = "UIOP";

} // namespace

std::vector<ScriptEvent> parseInputScript(std::istream& in) {
    std::vector<ScriptEvent> events;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        auto fail = [&](const std::string& why) { throw ScriptError(why, lineNo); };

        ScriptEvent ev;
        if (!wholeNumber(w[0], ev.frame) || ev.frame < 0)
            fail("the frame '" + w[0] + "' is not a whole number of 0 or more");
        if (w.size() < 2) fail("an event is missing after the frame");
        const std::string& verb = w[1];
        auto point = [&](const std::string& s) {
            long p = -1;
            if (!wholeNumber(s, p) || p < 0 || p >= kTouchPoints)
                fail("the touch point '" + s + "' is not one of 0 to 4");
            return static_cast<int>(p);
        };
        if (verb == "down" || verb == "move") {
            if (w.size() != 5) fail("'" + verb + "' takes a touch point, x and y");
            ev.event.type = verb == "down" ? RawEvent::Down : RawEvent::Move;
            ev.event.point = point(w[2]);
            if (!realNumber(w[3], ev.event.x)) fail("x '" + w[3] + "' is not a number");
            if (!realNumber(w[4], ev.event.y)) fail("y '" + w[4] + "' is not a number");
        } else if (verb == "up") {
            if (w.size() != 3) fail("'up' takes a touch point");
            ev.event.type = RawEvent::Up;
            ev.event.point = point(w[2]);
        } else if (verb == "key") {
            if (w.size() != 4) fail("'key' takes a key (U, I, O or P) and down or up");
            const std::string& k = w[2];
            const char* at = k.size() == 1 ? std::strchr(kKeys, k[0]) : nullptr;
            if (!at || k[0] == '\0') fail("the key '" + k + "' is not one of U, I, O, P");
            ev.event.point = static_cast<int>(at - kKeys);
            if (w[3] == "down")
                ev.event.type = RawEvent::KeyDown;
            else if (w[3] == "up")
                ev.event.type = RawEvent::KeyUp;
            else
                fail("a key goes 'down' or 'up', not '" + w[3] + "'");
        } else {
            fail("unknown event '" + verb + "' (down, move, up or key)");
        }
        events.push_back(ev);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

std::string formatScriptEvent(long frame, const RawEvent& e) {
    char buf[128];
    switch (e.type) {
    case RawEvent::Down:
    case RawEvent::Move:
        std::snprintf(buf, sizeof buf, "%ld %s %d %.2f %.2f", frame,
                      e.type == RawEvent::Down ? "down" : "move", e.point, e.x, e.y);
        break;
    case RawEvent::Up:
        std::snprintf(buf, sizeof buf, "%ld up %d", frame, e.point);
        break;
    case RawEvent::KeyDown:
    case RawEvent::KeyUp:
        std::snprintf(buf, sizeof buf, "%ld key %c %s", frame, kKeys[e.point & 3],
                      e.type == RawEvent::KeyDown ? "down" : "up");
        break;
    }
    return buf;
}

} // namespace rt
