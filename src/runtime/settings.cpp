/*
 * Loads the game's settings from an INI file or standard input and keeps only values that pass
 * strict checks. The text is read whole with a size cap, parsed, and then each of the two values
 * taken from it goes through its own checker before it replaces a default. Failures don't stop the
 * caller: they add a warning to its list and leave the defaults standing. The checkers depend on
 * nothing but their argument, so they can be called in any order and without loading a file.
 */
#include "runtime/settings.h"

#include "runtime/quote.h"

#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

namespace rt {
namespace {

// The size warning in loadSettings spells this limit out as 1 MiB, so the two must change
// together.
constexpr std::uintmax_t kMaxSettingsBytes = 1024 * 1024;

// Plain ASCII ranges: the locale has no say, and bytes above 127 are refused.
bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only `s` is folded to lower case, so `prefix` must already be lower case or its capitals never
// match.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Characters a store link can need after the host. Quotes, '$', '\\' and
// the like are left out: a link never needs them and they are what turns a
// URL into something else when a launcher is careless.
bool isUrlTailChar(char c) {
    if (isAlnum(c)) return true;
    return std::string_view("-._~/?#!&()*+,;=:@%").find(c) != std::string_view::npos;
}

bool isHostChar(char c) {
    return isAlnum(c) || c == '.' || c == '-';
}

} // namespace

bool isSafeGameId(std::string_view id) {
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id) {
        if (!isAlnum(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

bool isSafeStoreUrl(std::string_view url) {
    if (url.size() > 2048) return false;
    // Web pages, and the store apps' own links that the mobile builds use
    // (market://details?id=…, itms-apps://apps.example.com/app/id…).
    std::string_view rest;
    for (const std::string_view scheme : {"https://", "http://", "market://", "itms-apps://"}) {
        if (startsWithNoCase(url, scheme)) {
            rest = url.substr(scheme.size());
            break;
        }
    }
    // A default string_view has null data, so this means no scheme matched. A bare scheme leaves
    // an empty but non-null rest, which the host check refuses.
    if (rest.data() == nullptr) return false;

    // With no separator find_first_of gives npos, and min turns that into the whole rest. For
    // "shop:443/app" the authority is "shop:443" and the tail "/app".
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view tail = rest.substr(authorityEnd);

    std::string_view host = authority;
    if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        const std::string_view port = authority.substr(colon + 1);
        // Five digits make at most 99999, so the sum below cannot overflow before its range is
        // checked.
        if (port.empty() || port.size() > 5) return false;
        unsigned value = 0;
        for (const char c : port) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return false;
    }
    if (host.empty() || !isAlnum(host.front())) return false;
    // An '@' or a bracket fails here, so user names and bracketed IPv6 hosts are refused.
    for (const char c : host) {
        if (!isHostChar(c)) return false;
    }

    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (!isUrlTailChar(tail[i])) return false;
        // Both hex digits must lie inside the tail: "%2F" passes, while "%2" at the end fails on
        // the length test before anything past it is read.
        if (tail[i] == '%' &&
            (i + 2 >= tail.size() || !isHex(tail[i + 1]) || !isHex(tail[i + 2]))) {
            return false;
        }
    }
    return true;
}

namespace {

// At most one byte past the limit, so that a file that grew since its size
// was checked, or a stream that never ends, is still caught.
bool readBounded(std::istream& in, std::string& text) {
    text.resize(kMaxSettingsBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    // A file shorter than the buffer sets both eof and fail, which is the normal case; only a
    // failure without eof is an error.
    return in || in.eof();
}

} // namespace

Settings loadSettings(const std::filesystem::path& file, std::vector<std::string>& warnings) {
    Settings settings;
    // Every message shows the name quoted and escaped, whatever bytes it holds.
    const std::string path = rt::quoted(file.string(), 200);

    std::string text;
    // Only the bare "-" means standard input; a file of that name can be given as "./-".
    if (file == "-") {
        if (!readBounded(std::cin, text)) {
            warnings.push_back("could not read the settings from standard input");
            return settings;
        }
    } else {
        std::error_code ec;
        const auto status = std::filesystem::status(file, ec);
        // This is also false when the status could not be determined, for example for lack of
        // permission, so `ec` separates that from a file that is simply absent.
        if (!std::filesystem::exists(status)) {
            if (ec && ec != std::errc::no_such_file_or_directory &&
                ec != std::errc::not_a_directory) {
                warnings.push_back("could not read settings file " + path + ": " + ec.message());
            } else {
                warnings.push_back("settings file not found: " + path);
            }
            return settings;
        }
        // Checked before opening, since opening a named pipe could block. Links are followed, so a
        // link to a regular file passes.
        if (!std::filesystem::is_regular_file(status)) {
            warnings.push_back("settings file is not a regular file: " + path);
            return settings;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in || !readBounded(in, text)) {
            warnings.push_back("could not read settings file " + path);
            return settings;
        }
    }
    if (text.size() > kMaxSettingsBytes) {
        warnings.push_back("settings file " + path + " is larger than 1 MiB; ignoring it");
        return settings;
    }

    CSimpleIniA ini;
    // Values come back as C strings, which a zero byte would cut short, so such text is refused
    // before parsing. UTF-16 text with ASCII letters is refused by this too.
    if (text.find('\0') != std::string::npos || ini.LoadData(text.data(), text.size()) < 0) {
        warnings.push_back("settings file " + path + " is not a readable INI file; ignoring it");
        return settings;
    }

    // The null default tells a missing key, which keeps the default silently, from an empty value,
    // which is refused with a warning.
    if (const char* id = ini.GetValue("ads", "game_id", nullptr)) {
        if (isSafeGameId(id)) {
            settings.adGameId = id;
        } else {
            warnings.push_back("settings file " + path + ": [ads] game_id " + rt::quoted(id, 80) +
                               " may only use letters, digits, '.', '_' and '-' (1 to 128); "
                               "using " +
                               settings.adGameId);
        }
    }
    // Judged apart from the game id: one bad value does not discard the other.
    if (const char* url = ini.GetValue("store", "url", nullptr)) {
        if (isSafeStoreUrl(url)) {
            settings.storeUrl = url;
        } else {
            warnings.push_back("settings file " + path + ": [store] url " + rt::quoted(url, 80) +
                               " is not a plain http(s), market or itms-apps address; using " +
                               settings.storeUrl);
        }
    }
    return settings;
}

} // namespace rt
