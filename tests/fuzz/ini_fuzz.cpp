// Arbitrary bytes as a save file. The storage opens it, reads keys named in
// it and others, writes two values, saves, and a fresh storage opening the
// file again must read exactly those values back. Nothing may crash.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "runtime/ini_store.h"

namespace {

std::uint64_t hash(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ULL ^ seed;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return h;
}

// Any finite double, from whole numbers to subnormals, picked by the input.
double valueFor(std::uint64_t h) {
    switch (h % 4) {
    case 0:
        return static_cast<double>(static_cast<std::int32_t>(h >> 8));
    case 1:
        return static_cast<double>(static_cast<std::int64_t>(h >> 16)) / 1000.0;
    default: {
        const double v = std::bit_cast<double>(h);
        return std::isfinite(v) ? v : static_cast<double>(h >> 11);
    }
    }
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A name the storage promises to write: plain printable text with none of
// the characters that mean something in the file.
bool plainName(std::string_view s) {
    if (s.empty() || s.size() > 64 || trim(s) != s) return false;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7f || ch == '=' || ch == '[' || ch == ']' || ch == ';' || ch == '#')
            return false;
    }
    return true;
}

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The storage reports damaged files on stderr, and a fresh storage for
    // every input would print for most of them. Only the stderr stream is
    // pointed elsewhere: libFuzzer took its own copy of the stream at start-up
    // and the sanitizers and FUZZ_CHECK write to the descriptor itself.
    if (std::FILE* null = std::fopen("/dev/null", "w")) stderr = null;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::clearScratch();
    const auto& dir = fuzz::scratchDir();
    {
        std::ofstream out(dir / "game.ini", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Reads of names the file itself holds, as far as a quick look finds them;
    // the last plain pair found is also written.
    std::string section, key, writeSection = "first", writeKey = "key";
    {
        rt::IniStorage store(dir);
        store.open("game.ini");
        std::size_t start = 0;
        for (int lines = 0; start < bytes.size() && lines < 16; ++lines) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string_view::npos) end = bytes.size();
            const std::string_view line = trim(bytes.substr(start, end - start));
            start = end + 1;
            if (!line.empty() && line.front() == '[') {
                section = std::string(trim(line.substr(1, line.find(']') - 1)));
            } else if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
                key = std::string(trim(line.substr(0, eq)));
                (void)store.read(section, key, 0);
                if (plainName(section) && plainName(key)) {
                    writeSection = section;
                    writeKey = key;
                }
            }
        }
        (void)store.read("game", "rating", 0);
        (void)store.read("GAME", "Rating", -1);

        store.write(writeSection, writeKey, valueFor(hash(bytes, 1)));
        store.write("fuzz", "value", valueFor(hash(bytes, 2)));
        store.close();
    }

    rt::IniStorage again(dir);
    again.open("game.ini");
    const double fixed = valueFor(hash(bytes, 2));
    FUZZ_CHECK(sameBits(again.read("fuzz", "value", NAN), fixed));
    const double named = sameNoCase(writeSection, "fuzz") && sameNoCase(writeKey, "value")
                             ? fixed
                             : valueFor(hash(bytes, 1));
    FUZZ_CHECK(sameBits(again.read(writeSection, writeKey, NAN), named));
    again.close();
    return 0;
}
