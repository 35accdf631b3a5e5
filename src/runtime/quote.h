#pragma once
// Messages that quote what came from outside (an option, a file name, a
// line of a script) show it shortened and escaped, so that a 10 MB line
// gives a short message and no escape code reaches the terminal raw.

#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

// `text` in double quotes, at most `keep` bytes of it, control characters,
// bytes from 0x7f up, quotes and backslashes as \xNN.
inline std::string quoted(std::string_view text, std::size_t keep = 40) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < keep; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > keep) out += "...";
    out += '"';
    return out;
}

// A message made safe for one line of a terminal: escaped like quoted(),
// without the quotes, and cut at `keep` bytes.
inline std::string oneLine(std::string_view message, std::size_t keep = 240) {
    const std::string q = quoted(message, keep);
    return q.substr(1, q.size() - 2);
}

} // namespace rt
