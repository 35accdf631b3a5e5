#pragma once
// Messages that quote what came from outside (an option, a file name, a
// line of a script) show it shortened and escaped, so that a 10 MB line
// gives a short message and no escape code reaches the terminal raw.

#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

// `text` in double quotes, with control characters, bytes from 0x7f up,
// quotes and backslashes as \xNN, cut after `keep` characters of that (an
// escape is never split) and marked "..." where it was cut. Every message
// that names a path or quotes input shows it this way, and only once.
inline std::string quoted(std::string_view text, std::size_t keep = 40) {
    std::string shown;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        char piece[8] = {static_cast<char>(c), '\0'};
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\')
            std::snprintf(piece, sizeof piece, "\\x%02x", c);
        const std::size_t n = piece[1] == '\0' ? 1 : 4;
        if (shown.size() + n > keep) break;
        shown.append(piece, n);
    }
    return "\"" + shown + (i < text.size() ? "...\"" : "\"");
}

// A message made safe for one line of a terminal: escaped like quoted(),
// without the quotes, and cut at `keep` bytes.
inline std::string oneLine(std::string_view message, std::size_t keep = 240) {
    const std::string q = quoted(message, keep);
    return q.substr(1, q.size() - 2);
}

} // namespace rt
