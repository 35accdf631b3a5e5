#pragma once
// Deployment settings read from an INI file named on the command line:
//
//   [ads]
//   game_id = pawplay-tablet
//   [store]
//   url = https://example.com/pawplay
//
// The store URL is handed to the platform's "open URL" facility, so a value
// from the file is only used when it is a plain http(s) address or a store
// app's market:// or itms-apps:// link; anything else keeps the default and
// produces a warning.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct Settings {
    std::string adGameId = "pawplay-desktop";             // the ad service's game identifier
    std::string storeUrl = "https://example.com/pawplay"; // the app's store page
};

// Missing keys keep their defaults. Problems (file not found, unreadable or
// over 1 MiB, unsafe values) are appended to `warnings` as one line each for
// the caller to print; the returned settings are always usable.
Settings loadSettings(const std::filesystem::path& file, std::vector<std::string>& warnings);

// http:// or https:// (scheme in any case), then a host name of letters,
// digits, '.' and '-' with an optional :port, then an optional path, query
// and fragment. No user name ('@' before the host), no spaces, control or
// non-ASCII bytes, no quotes, backquotes, '$', '\\', '<', '>', '{', '}', '|',
// '^', and '%' only as a %XX escape. At most 2048 characters.
bool isSafeStoreUrl(std::string_view url);

// 1..128 characters from [A-Za-z0-9._-].
bool isSafeGameId(std::string_view id);

} // namespace rt
