#pragma once
// Input scripts: one event a line, applied before the frame they name.
//   FRAME down POINT X Y | FRAME move POINT X Y | FRAME up POINT
//   FRAME key U|I|O|P down|up
// Blank lines and lines starting with '#' are ignored.

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/input.h"

namespace rt {

struct ScriptEvent {
    long frame = 0;
    RawEvent event;
};

struct ScriptError : std::runtime_error {
    ScriptError(const std::string& what, int line) : std::runtime_error(what), line(line) {}
    int line;
};

// Parses a whole script; throws ScriptError naming the first bad line.
// Events come back ordered by frame, keeping the script's order within one.
std::vector<ScriptEvent> parseInputScript(std::istream& in);

// One line of a script, as --record writes it.
std::string formatScriptEvent(long frame, const RawEvent& e);

} // namespace rt
