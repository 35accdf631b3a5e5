#pragma once
// Shared by the fuzz targets: a check that stops the run with a message (it
// stays on even in release builds), and a scratch folder per process.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// Written straight to file descriptor 2, so it shows even when a target has
// pointed the stderr stream elsewhere.
[[noreturn]] inline void fail(const char* what, const char* file, int line) {
    const std::string text =
        std::string(file) + ":" + std::to_string(line) + ": check failed: " + what + "\n";
    [[maybe_unused]] const auto written = ::write(2, text.data(), text.size());
    std::abort();
}

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) ::fuzz::fail(#cond, __FILE__, __LINE__);                                      \
    } while (0)

// One empty folder for the whole process, removed at exit. It lives in
// /dev/shm when there is one: the save code syncs every file it writes, and
// on a real disk that would be most of the run time.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        std::string base = "/tmp";
        if (::access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        if (const char* t = std::getenv("PAWPLAY_FUZZ_TMP"); t && *t) base = t;
        std::string templ = base + "/pawplay-fuzz-XXXXXX";
        if (!::mkdtemp(templ.data())) fail("mkdtemp", __FILE__, __LINE__);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return std::filesystem::path(templ);
    }();
    return dir;
}

// Empties the scratch folder.
inline void clearScratch() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratchDir(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

} // namespace fuzz
