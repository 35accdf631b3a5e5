#include "runtime/wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples,
              int sampleRate) {
    // The RIFF sizes are 32-bit: refuse what they cannot describe.
    constexpr std::size_t kHeader = 44;
    if (sampleRate <= 0 ||
        samples.size() > (std::numeric_limits<std::uint32_t>::max() - kHeader) / 2)
        return false;
    if (path.empty() || !path.has_filename()) return false;

    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string bytes;
    bytes.reserve(kHeader + dataBytes);
    bytes += "RIFF";
    put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(bytes, 16);                                         // format chunk size
    put16(bytes, 1);                                          // PCM
    put16(bytes, 1);                                          // mono
    put32(bytes, static_cast<std::uint32_t>(sampleRate));     // samples per second
    put32(bytes, static_cast<std::uint32_t>(sampleRate) * 2); // bytes per second
    put16(bytes, 2);                                          // bytes per sample frame
    put16(bytes, 16);                                         // bits per sample
    bytes += "data";
    put32(bytes, dataBytes);
    for (float x : samples) {
        const float c = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
        const auto v = static_cast<std::int16_t>(std::lround(c * 32767.0f));
        put16(bytes, static_cast<std::uint16_t>(v));
    }

    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) dir = ".";
    // Built piecewise: GCC 12 at -O3 misreads the one-expression form as an overlapping copy.
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-XXXXXX";
    std::string tmp = (dir / name).string();
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp makes the file private; a sound file is for everyone to read.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes);
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}

} // namespace rt
