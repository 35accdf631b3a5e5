// Arbitrary bytes as a settings file, and as a store URL and an ad game id.
// Nothing may crash; what the checks accept must be harmless to hand to the
// platform's "open URL" facility, and the settings read are always usable.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "runtime/settings.h"

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Written independently of the checker: what an accepted URL must be.
void checkAcceptedUrl(std::string_view url) {
    FUZZ_CHECK(url.size() <= 2048);
    FUZZ_CHECK(startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://") ||
               startsWithNoCase(url, "market://") || startsWithNoCase(url, "itms-apps://"));
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        FUZZ_CHECK(c > 0x20 && c < 0x7f);
        FUZZ_CHECK(std::string_view("\"'`\\<>{}|^$").find(ch) == std::string_view::npos);
    }
}

void checkAcceptedGameId(std::string_view id) {
    FUZZ_CHECK(!id.empty() && id.size() <= 128);
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        FUZZ_CHECK(ok);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (rt::isSafeStoreUrl(bytes)) checkAcceptedUrl(bytes);
    if (rt::isSafeGameId(bytes)) checkAcceptedGameId(bytes);

    const auto file = fuzz::scratchDir() / "settings.ini";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> warnings;
    const rt::Settings s = rt::loadSettings(file, warnings);
    checkAcceptedUrl(s.storeUrl);
    checkAcceptedGameId(s.adGameId);
    // Each warning is one printable line for the terminal.
    for (const std::string& w : warnings) {
        for (const char c : w) {
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 &&
                       static_cast<unsigned char>(c) < 0x7f);
        }
    }
    return 0;
}
