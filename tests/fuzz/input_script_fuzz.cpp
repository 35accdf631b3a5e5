// Arbitrary bytes as an input script. Nothing may crash; a refused script
// names one of its lines in one short printable message; a script that is
// read gives, once written out as --record writes it and read again, exactly
// the same events.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/headless/input_script.h"

namespace {

bool sameEvent(const rt::ScriptEvent& a, const rt::ScriptEvent& b) {
    return a.frame == b.frame && a.event.type == b.event.type && a.event.point == b.event.point &&
           std::bit_cast<std::uint64_t>(a.event.x) == std::bit_cast<std::uint64_t>(b.event.x) &&
           std::bit_cast<std::uint64_t>(a.event.y) == std::bit_cast<std::uint64_t>(b.event.y);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<rt::ScriptEvent> events;
    try {
        std::istringstream in(text);
        events = rt::parseInputScript(in);
    } catch (const rt::ScriptError& e) {
        long lines = 1;
        for (const char c : text) lines += c == '\n';
        FUZZ_CHECK(e.line >= 1 && e.line <= lines);
        const std::string what = e.what();
        FUZZ_CHECK(!what.empty() && what.size() <= 120);
        for (const char c : what) {
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 &&
                       static_cast<unsigned char>(c) < 0x7f);
        }
        return 0;
    }

    std::string recorded;
    for (const rt::ScriptEvent& e : events) {
        const std::string line = rt::formatScriptEvent(e.frame, e.event);
        FUZZ_CHECK(line.size() <= rt::kMaxScriptLine && line.find('\n') == std::string::npos);
        recorded += line + "\n";
    }
    std::istringstream again(recorded);
    std::vector<rt::ScriptEvent> back;
    try {
        back = rt::parseInputScript(again);
    } catch (const rt::ScriptError&) {
        fuzz::fail("a recording could not be read back", __FILE__, __LINE__);
    }
    FUZZ_CHECK(back.size() == events.size());
    for (std::size_t i = 0; i < back.size(); ++i) FUZZ_CHECK(sameEvent(back[i], events[i]));
    return 0;
}
