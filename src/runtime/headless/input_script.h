#pragma once
// Input scripts: one event a line, applied before the frame they name.
//   FRAME down POINT X Y | FRAME move POINT X Y | FRAME up POINT
//   FRAME key U|I|O|P|Esc down|up
// Words are separated by any run of blanks (space, tab, CR, LF, vertical tab,
// form feed); blank lines and lines whose first word starts with '#' are
// ignored. Frames are whole numbers from 0, touch points 0 to 4, x and y
// finite numbers, all read with rt::readWhole and rt::readReal. A line may
// hold at most kMaxScriptLine characters. The input takes at most one change
// of each touch point and key a frame, so `5 down 0 X Y` and `5 up 0` press
// in frame 5 and release in frame 6, as a real tap quicker than a frame does.

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/input.h"

namespace rt {

inline constexpr std::size_t kMaxScriptLine = 4096;

struct ScriptEvent {
    long frame = 0;
    RawEvent event;
};

struct ScriptError : std::runtime_error {
    ScriptError(const std::string& what, int line) : std::runtime_error(what), line(line) {}
    int line;
};

// Parses a whole script; throws ScriptError naming the first bad line. Its
// message is one short line: any script text it quotes has control
// characters, bytes from 0x7f up, quotes and backslashes written as \xNN and
// is cut after 40 characters. A line that is too long is refused as soon as it is seen.
// Events come back ordered by frame, keeping the script's order within one.
std::vector<ScriptEvent> parseInputScript(std::istream& in);

// Reads a script one event at a time, in the script's own order, holding
// only the line it is on, so that a run can take a script of any size as the
// frames reach its events. Throws ScriptError as parseInputScript does.
class ScriptReader {
  public:
    explicit ScriptReader(std::istream& in) : buf_(in.rdbuf()) {}
    // The next event; false at the end of the script.
    bool next(ScriptEvent& out);

  private:
    std::streambuf* buf_;
    std::string line_;
    int lineNo_ = 0;
};

// Reads the whole script without keeping it: throws ScriptError naming the
// first bad line, and says whether its events already come in frame order
// (a recorded script's do), so that it can be read again as the frames run.
bool checkInputScript(std::istream& in);

// One line of a script, as --record writes it. Numbers are written in the
// shortest form that reads back to exactly the same value, so that a
// recorded run replays exactly.
std::string formatScriptEvent(long frame, const RawEvent& e);

} // namespace rt
