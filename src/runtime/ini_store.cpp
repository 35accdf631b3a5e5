#include "runtime/ini_store.h"

// The Debian build of SimpleIni ships no ConvertUTF.h; the game's files are
// plain 8-bit text, so the char-only flavour is all that is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace rt {
namespace {

// Save files are a few hundred bytes. Anything this big is not ours, and
// reading it on every results-screen frame would stall the game.
constexpr off_t kMaxFileBytes = 1024 * 1024;

// Our temporary files start with '.', which the game's own names never do, so
// a leftover from a crash can be recognised and removed on the next save.
std::string tempPrefix(const std::string& fileName) {
    return "." + fileName + ".tmp-";
}

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    for (const unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

// Names come from game code, but a stray control character must not be able
// to garble the one-line messages.
std::string printable(std::string_view text) {
    std::string out;
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A name that the INI text would store as something else (or split into two
// entries) must not be written, or the next load would not find it again.
bool isStorableName(std::string_view name) {
    if (name.empty() || isBlank(name.front()) || isBlank(name.back())) return false;
    if (name.front() == ';' || name.front() == '#') return false;
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '=' || c == '[' || c == ']') return false;
    }
    return true;
}

std::string formatNumber(double value) {
    char buf[64];
    std::to_chars_result r{};
    // Below 2^53 every whole double is exact and short in fixed notation;
    // beyond that the shortest form ("1e+300") is the readable one.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, value); // shortest text that reads back exactly
    }
    return std::string(buf, r.ptr);
}

bool parseNumber(const char* text, double& out) {
    std::string_view s(text);
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    if (s.empty()) return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

enum class ReadResult { Ok, Missing, TooBig, Failed };

// Reads a whole regular file. Anything that is not one (a folder, a device,
// a pipe that would block) is treated as missing; the save that follows will
// say what is wrong.
ReadResult readSmallFile(const std::string& path, std::string& out, int& err) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        err = errno;
        return (err == ENOENT || err == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0) {
        err = errno;
        result = ReadResult::Failed;
    } else if (!S_ISREG(st.st_mode)) {
        result = ReadResult::Missing;
    } else if (st.st_size > kMaxFileBytes) {
        result = ReadResult::TooBig;
    } else {
        // The size is only a hint: the file may grow while we read, so the
        // limit is enforced on what actually arrives. The buffer starts at the
        // expected size: zeroing a full 1 MiB on every open would cost more
        // than the rest of the read.
        const std::size_t limit = static_cast<std::size_t>(kMaxFileBytes) + 1;
        out.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        while (got < limit) {
            if (got == out.size()) out.resize(std::min(limit, out.size() * 2));
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                err = errno;
                result = ReadResult::Failed;
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (result == ReadResult::Ok && got > static_cast<std::size_t>(kMaxFileBytes)) {
            result = ReadResult::TooBig;
        }
        out.resize(result == ReadResult::Ok ? got : 0);
    }
    ::close(fd);
    return result;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Returns an empty string on success, otherwise the reason for the message.
std::string saveAtomically(const std::filesystem::path& dir, const std::string& fileName,
                           const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return ec.message();

    std::string tmp = (dir / (tempPrefix(fileName) + "XXXXXX")).string();
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);

    int err = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    const std::string target = (dir / fileName).string();
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return std::strerror(err);
    }

    // The rename itself must reach the disk too, or a power cut could bring
    // back the old file after the game has moved on.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

// A game killed in the middle of a save leaves its temporary file behind.
void removeLeftoverTemps(const std::filesystem::path& dir, const std::string& fileName) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string prefix = tempPrefix(fileName);
    const int dfd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name(e->d_name);
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
            ::unlinkat(dfd, e->d_name, 0);
        }
    }
    ::closedir(d);
}

} // namespace

struct IniStorage::Impl {
    struct Loaded {
        CSimpleIniA ini;
        std::string text;         // the bytes `ini` was parsed from or saved as
        bool matchesDisk = false; // `ini` is exactly `text`, with no writes since
    };
    std::map<std::string, Loaded> files; // one per name the game uses
    Loaded refused;                      // stands in for a refused name; never saved
    Loaded* doc = nullptr;               // the open file, if any
    std::string name;
    bool savable = false;
    bool changed = false;
    std::string buffer; // reused so that opening every frame does not allocate
    std::set<std::string> warned;
};

IniStorage::IniStorage(std::filesystem::path dir)
    : dir_(std::move(dir)), impl_(std::make_unique<Impl>()) {}

IniStorage::~IniStorage() {
    close();
}

void IniStorage::setWriteListener(WriteListener listener) {
    listener_ = std::move(listener);
}

const std::filesystem::path& IniStorage::dir() const {
    return dir_;
}

void IniStorage::warnOnce(const std::string& what, const std::string& line) {
    if (!impl_->warned.insert(what).second) return;
    std::fprintf(stderr, "pawplay: %s\n", line.c_str());
    std::fflush(stderr);
}

void IniStorage::open(const std::string& fileName) {
    close();
    Impl& m = *impl_;
    m.name = fileName;
    m.changed = false;
    if (!isPlainFileName(fileName)) {
        m.refused.ini.Reset();
        m.doc = &m.refused;
        m.savable = false;
        warnOnce("name:" + fileName, "refusing save file name \"" + printable(fileName) +
                                         "\" (only plain file names are allowed)");
        return;
    }
    Impl::Loaded& f = m.files[fileName];
    m.doc = &f;
    m.savable = true;

    const std::string path = (dir_ / fileName).string();
    int err = 0;
    const ReadResult result = readSmallFile(path, m.buffer, err);
    // A results screen opens the file every frame; parsing costs several
    // times more than reading, so unchanged bytes reuse the parsed copy.
    if (result == ReadResult::Ok && f.matchesDisk && m.buffer == f.text) return;
    f.ini.Reset();
    f.matchesDisk = false;
    switch (result) {
    case ReadResult::Missing:
        return;
    case ReadResult::TooBig:
        warnOnce("big:" + fileName, path + " is larger than 1 MiB; ignoring it");
        return;
    case ReadResult::Failed:
        // Saving now would replace progress we merely failed to read.
        m.savable = false;
        warnOnce("read:" + fileName, "could not read " + path + ": " + std::strerror(err) +
                                         " (progress will not be kept)");
        return;
    case ReadResult::Ok:
        break;
    }
    // SimpleIni stops at a NUL byte, so such a file would load only in part;
    // it is damaged anyway, and the next save replaces it with a clean one.
    if (m.buffer.find('\0') != std::string::npos ||
        f.ini.LoadData(m.buffer.data(), m.buffer.size()) < 0) {
        f.ini.Reset();
        warnOnce("damaged:" + fileName, path + " is damaged; starting from defaults");
        return;
    }
    f.text.swap(m.buffer);
    f.matchesDisk = true;
}

double IniStorage::read(const std::string& section, const std::string& key,
                        double defaultValue) const {
    if (!impl_->doc) return defaultValue;
    const char* text = impl_->doc->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    double value = 0;
    return (text && parseNumber(text, value)) ? value : defaultValue;
}

void IniStorage::write(const std::string& section, const std::string& key, double value) {
    Impl& m = *impl_;
    if (!m.doc) {
        warnOnce("closed", "save value [" + printable(section) + "] " + printable(key) +
                               " written with no file open");
        return;
    }
    if (!isStorableName(section) || !isStorableName(key)) {
        warnOnce("key:" + section + "\n" + key, "refusing save key [" + printable(section) + "] " +
                                                    printable(key) + " in " + printable(m.name));
        return;
    }
    if (!std::isfinite(value)) {
        warnOnce("value:" + section + "\n" + key,
                 "refusing non-finite value for [" + section + "] " + key + " in " + m.name);
        return;
    }
    const std::string text = formatNumber(value);
    CSimpleIniA& ini = m.doc->ini;
    const char* old = ini.GetValue(section.c_str(), key.c_str(), nullptr);
    if (!old || text != old) {
        // Whatever happens to the save, this copy no longer matches the disk.
        m.doc->matchesDisk = false;
        if (ini.SetValue(section.c_str(), key.c_str(), text.c_str()) >= 0) m.changed = true;
    }
    if (listener_) listener_(m.name, section, key, value);
}

void IniStorage::close() {
    Impl& m = *impl_;
    if (!m.doc) return;
    if (m.changed && m.savable) save();
    if (!m.doc->matchesDisk) m.doc->ini.Reset(); // keep only copies that match the disk
    m.doc = nullptr;
    m.changed = false;
    m.name.clear();
}

void IniStorage::save() {
    Impl& m = *impl_;
    std::string text;
    std::string reason;
    if (m.doc->ini.Save(text) < 0) {
        reason = "could not format the data";
    } else {
        reason = saveAtomically(dir_, m.name, text);
    }
    if (!reason.empty()) {
        warnOnce("save:" + m.name, "could not save " + (dir_ / m.name).string() + ": " + reason +
                                       " (progress will not be kept)");
        return;
    }
    m.doc->text.swap(text);
    m.doc->matchesDisk = true;
    removeLeftoverTemps(dir_, m.name);
}

} // namespace rt
