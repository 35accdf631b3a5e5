#include "runtime/ini_store.h"

#include "runtime/quote.h"

// The Debian build of SimpleIni ships no ConvertUTF.h; the game's files are
// plain 8-bit text, so the char-only flavour is all that is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace rt {
namespace {

// Save files are a few hundred bytes. A bigger file than this is not one we
// wrote: it is read as a damaged file.
constexpr off_t kMaxFileBytes = 1024 * 1024;

// Our lines are under 100 bytes; a line longer than this is garbage.
constexpr std::size_t kMaxLineBytes = 4096;

// A damaged file is searched for values to its end, a chunk at a time, so
// memory stays small however big it is; a file that grows while it is read
// is followed no further than this past the size it had when it was opened.
constexpr std::uint64_t kMaxGrowthBytes = 64 * 1024;

// How much readable text is taken from a damaged file. Well below
// kMaxFileBytes, so that the repaired file stays small enough even after a
// later save has respaced every line.
constexpr std::size_t kMaxSalvageBytes = 512 * 1024;

// game.ini.damaged, game.ini.damaged.2, ... up to .9, after which the last
// name is reused.
constexpr int kMaxKeptCopies = 9;

constexpr std::size_t kChunkBytes = 64 * 1024;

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

// Owns a file descriptor for the length of one open().
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(-1); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_;
};

enum class OpenResult { Ok, Missing, Failed };

// Anything that is not a regular file (a folder, a device, a pipe that would
// block) is treated as missing; the save that follows will say what is wrong.
OpenResult openForReading(const std::string& path, Fd& fd, struct stat& st, int& err) {
    fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        err = errno;
        return (err == ENOENT || err == ENOTDIR) ? OpenResult::Missing : OpenResult::Failed;
    }
    if (::fstat(fd.get(), &st) != 0) {
        err = errno;
        return OpenResult::Failed;
    }
    return S_ISREG(st.st_mode) ? OpenResult::Ok : OpenResult::Missing;
}

// Reads the whole file into out if it holds at most kMaxFileBytes, otherwise
// its first kMaxFileBytes + 1 bytes, which is how the two are told apart.
bool readStart(int fd, off_t expected, std::string& out, int& err) {
    // The size is only a hint: the file may grow while we read. The buffer
    // starts at the expected size: zeroing a full 1 MiB on every open would
    // cost more than the rest of the read.
    const std::size_t limit = static_cast<std::size_t>(kMaxFileBytes) + 1;
    out.resize(std::min(limit, static_cast<std::size_t>(expected) + 1));
    std::size_t got = 0;
    while (got < limit) {
        if (got == out.size()) out.resize(std::min(limit, out.size() * 2));
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            out.clear();
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

// Reads into buf at offset `at` until buf is full or the file ends; -1 on error.
ssize_t readAt(int fd, char* buf, std::size_t size, off_t at) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buf + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Valid UTF-8 with no control characters but tab.
bool isSoundText(std::string_view s) {
    static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c >= 0xc2 && c <= 0xdf) {
            len = 2;
            cp = c & 0x1fu;
        } else if (c >= 0xe0 && c <= 0xef) {
            len = 3;
            cp = c & 0x0fu;
        } else if (c >= 0xf0 && c <= 0xf4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (s.size() - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0u) != 0x80u) return false;
            cp = (cp << 6) | (d & 0x3fu);
        }
        if (cp < kShortest[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) ||
            cp <= 0x9f) { // the last: the C1 control characters
            return false;
        }
        i += len;
    }
    return true;
}

enum class LineKind { Blank, Comment, Section, Key, Bad };

// What the INI library would make of one line (without its line break), or
// Bad when it would skip the line or the line is not sound text.
LineKind judgeLine(std::string_view s) {
    if (!isSoundText(s)) return LineKind::Bad;
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i == s.size()) return LineKind::Blank;
    if (s[i] == ';' || s[i] == '#') return LineKind::Comment;
    if (s[i] == '[') {
        // The library ignores what follows the ']'; we allow only a comment.
        std::size_t j = s.find(']', i);
        if (j == std::string_view::npos) return LineKind::Bad;
        ++j;
        while (j < s.size() && isBlank(s[j])) ++j;
        return (j == s.size() || s[j] == ';' || s[j] == '#') ? LineKind::Section : LineKind::Bad;
    }
    // s[i] is not blank, so the key is empty only when it is the '=' itself.
    const std::size_t eq = s.find('=', i);
    return (eq == std::string_view::npos || eq == i) ? LineKind::Bad : LineKind::Key;
}

// Whether a line that had to be dropped may have named a section: the keys
// after it would then land in the wrong section if they were kept.
bool mayHaveBeenSection(std::string_view s) {
    const std::size_t i = s.find_first_not_of(" \t");
    if (i != std::string_view::npos && s[i] == '[') return true;
    return s.find('=') == std::string_view::npos && s.find(']') != std::string_view::npos;
}

// Goes through a save file line by line as its bytes arrive, without ever
// holding more than one line of it, and keeps the lines that are sound on
// their own. NUL bytes are dropped before a line is judged: a crash often
// leaves runs of them in front of good text. Line breaks are LF, CR or CRLF,
// as the INI library reads them.
class LineSorter {
  public:
    void feed(std::string_view bytes) {
        const char* p = bytes.data();
        const char* const end = p + bytes.size();
        while (p < end) {
            const char c = *p;
            if (c == '\n' || c == '\r') {
                if (!(c == '\n' && afterCR_)) endLine();
                afterCR_ = c == '\r';
                ++p;
                continue;
            }
            afterCR_ = false;
            if (c == '\0') {
                clean_ = false;
                ++p;
                continue;
            }
            const char* const run = p;
            while (p < end && *p != '\n' && *p != '\r' && *p != '\0') ++p;
            const std::size_t n = static_cast<std::size_t>(p - run);
            if (line_.size() + n > kMaxLineBytes) {
                // Only the start is kept, to judge what the line may have been.
                line_.append(run, kMaxLineBytes - line_.size());
                tooLong_ = true;
            } else {
                line_.append(run, n);
            }
        }
    }

    // atEnd: the file ended here, so its last line (with or without a line
    // break) counts; otherwise the scan was cut short and the line is unknown.
    void finish(bool atEnd) {
        if (line_.empty() && !tooLong_) return;
        if (atEnd) {
            endLine();
        } else {
            clean_ = false;
        }
    }

    // No NUL byte, every line blank, a comment, a [section] or key = value.
    bool clean() const { return clean_; }

    // The lines that were sound, each ending in '\n', up to kMaxSalvageBytes.
    std::string takeKept() { return std::move(kept_); }

  private:
    void endLine() {
        std::string_view s = line_;
        if (firstLine_ && s.starts_with("\xef\xbb\xbf")) s.remove_prefix(3); // UTF-8 signature
        firstLine_ = false;
        const LineKind kind = tooLong_ ? LineKind::Bad : judgeLine(s);
        bool keep = true;
        if (kind == LineKind::Bad) {
            clean_ = false;
            keep = false;
            if (mayHaveBeenSection(s)) sectionLost_ = true;
        } else if (kind == LineKind::Section) {
            sectionLost_ = false;
        } else if (kind == LineKind::Key) {
            keep = !sectionLost_;
        } else if (kind == LineKind::Blank) {
            // Runs of line breaks in garbage would otherwise pile up.
            keep = !kept_.empty() && !kept_.ends_with("\n\n");
        }
        if (keep && !full_) {
            if (kept_.size() + s.size() + 1 > kMaxSalvageBytes) {
                // Stop for good: keys kept after a dropped section line
                // would land in the section before it.
                full_ = true;
            } else {
                kept_.append(s);
                kept_ += '\n';
            }
        }
        line_.clear();
        tooLong_ = false;
    }

    std::string line_; // the current line without NUL bytes, at most kMaxLineBytes
    bool tooLong_ = false;
    bool afterCR_ = false;  // a CR ended the last line; a LF right after it goes with it
    bool firstLine_ = true; // only the first line may start with the UTF-8 signature
    bool sectionLost_ = false;
    bool full_ = false;
    bool clean_ = true;
    std::string kept_;
};

// Feeds the rest of the file to `lines` in chunks, until it ends, or until it
// has grown kMaxGrowthBytes past `size`, the size it had when it was opened.
bool scanRest(int fd, std::uint64_t scanned, std::uint64_t size, LineSorter& lines, bool& atEnd,
              int& err) {
    std::vector<char> chunk(kChunkBytes);
    atEnd = false;
    const std::uint64_t limit = size + kMaxGrowthBytes;
    while (scanned < limit) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), limit - scanned));
        const ssize_t n = ::read(fd, chunk.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            return false;
        }
        if (n == 0) {
            atEnd = true;
            break;
        }
        lines.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
        scanned += static_cast<std::uint64_t>(n);
    }
    return true;
}

// What a file looked like: a big damaged file that could not be repaired is
// recognised by this instead of by its bytes, which are too many to compare
// on every open.
struct Stamp {
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
    timespec ctime;

    explicit Stamp(const struct stat& st)
        : dev(st.st_dev), ino(st.st_ino), size(st.st_size), mtime(st.st_mtim), ctime(st.st_ctim) {}
    bool operator==(const Stamp& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

bool writeAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The folder's own entries (a rename, a new link) must reach the disk too, or
// a power cut could undo them after the game has moved on.
void syncDir(const std::filesystem::path& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

std::string tempTemplate(const std::filesystem::path& dir, const std::string& fileName) {
    return (dir / (tempPrefix(fileName) + "XXXXXX")).string();
}

void reach(const IniStorage::SaveHook& hook, IniStorage::SaveMoment moment) {
    if (hook) hook(moment);
}

// Returns an empty string on success, otherwise the reason for the message.
std::string saveAtomically(const std::filesystem::path& dir, const std::string& fileName,
                           const std::string& text, const IniStorage::SaveHook& hook) {
    using Moment = IniStorage::SaveMoment;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return ec.message();

    std::string tmp = tempTemplate(dir, fileName);
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    reach(hook, Moment::TempCreated);

    int err = 0;
    if (!writeAll(fd, text.data(), text.size())) err = errno;
    // A save written over keeps the file's permissions (a player who made it
    // read-only, or shared it with a group, meant that); a new save is private.
    const std::string target = (dir / fileName).string();
    struct stat old {};
    if (err == 0 && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(fd, old.st_mode & 07777) != 0)
        err = errno;
    if (err == 0) reach(hook, Moment::TempWritten);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0) reach(hook, Moment::TempSynced);
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return std::strerror(err);
    }
    reach(hook, Moment::Renamed);
    syncDir(dir);
    return {};
}

// Whether the file at `path` (whose lstat is ks) holds the same bytes as the
// open file fd (whose fstat is st).
bool holdsSameBytes(int fd, const struct stat& st, const std::string& path, const struct stat& ks) {
    if (!S_ISREG(ks.st_mode) || ks.st_size != st.st_size) return false;
    if (ks.st_dev == st.st_dev && ks.st_ino == st.st_ino) return true;
    const Fd other(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (other.get() < 0) return false;
    std::vector<char> a(kChunkBytes);
    std::vector<char> b(kChunkBytes);
    for (off_t at = 0;; at += static_cast<off_t>(a.size())) {
        const ssize_t na = readAt(fd, a.data(), a.size(), at);
        const ssize_t nb = readAt(other.get(), b.data(), b.size(), at);
        if (na < 0 || na != nb) return false;
        if (std::memcmp(a.data(), b.data(), static_cast<std::size_t>(na)) != 0) return false;
        if (static_cast<std::size_t>(na) < a.size()) return true;
    }
}

// Puts a second name on the damaged file, at a temporary name in the same
// folder: free and instant however big the file is. False if the folder has
// no hard links, or the save name no longer leads to the file we read.
bool linkToTemp(const std::filesystem::path& dir, const std::string& fileName,
                const struct stat& st, std::string& tmp) {
    tmp = tempTemplate(dir, fileName);
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC); // only to pick a free name
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(tmp.c_str());
    if (::link((dir / fileName).c_str(), tmp.c_str()) != 0) return false;
    struct stat ls {};
    if (::lstat(tmp.c_str(), &ls) == 0 && ls.st_dev == st.st_dev && ls.st_ino == st.st_ino) {
        return true;
    }
    ::unlink(tmp.c_str());
    return false;
}

// Copies the damaged file's bytes to a temporary file in the same folder.
bool copyToTemp(const std::filesystem::path& dir, const std::string& fileName, int fd,
                std::string& tmp, std::string& reason) {
    tmp = tempTemplate(dir, fileName);
    const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::vector<char> chunk(kChunkBytes);
    int err = 0;
    for (off_t at = 0;;) {
        const ssize_t n = readAt(fd, chunk.data(), chunk.size(), at);
        if (n < 0 || !writeAll(out, chunk.data(), static_cast<std::size_t>(n))) {
            err = errno;
            break;
        }
        if (n == 0) break;
        at += n;
    }
    if (err == 0 && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        reason = std::strerror(err);
        return false;
    }
    return true;
}

// Keeps the damaged file (open as fd) beside the save under a name that
// says so, without ever overwriting an older kept copy unless all the names
// are taken. On success keptName is the name that holds its bytes.
bool keepDamagedCopy(const std::filesystem::path& dir, const std::string& fileName, int fd,
                     const struct stat& st, std::string& keptName, std::string& reason) {
    for (int i = 1; i <= kMaxKeptCopies; ++i) {
        std::string name = fileName + ".damaged";
        if (i > 1) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely about
            // `name += "." + std::to_string(i)`.
            name += '.';
            name += std::to_string(i);
        }
        const std::string kept = (dir / name).string();
        struct stat ks {};
        if (::lstat(kept.c_str(), &ks) != 0) {
            if (errno != ENOENT) {
                reason = std::strerror(errno);
                return false;
            }
        } else if (holdsSameBytes(fd, st, kept, ks)) {
            keptName = name; // kept already, by an earlier run
            return true;
        } else if (i < kMaxKeptCopies) {
            continue; // an older damage, kept as it is
        }
        std::string tmp;
        if (!linkToTemp(dir, fileName, st, tmp) && !copyToTemp(dir, fileName, fd, tmp, reason)) {
            return false;
        }
        if (::rename(tmp.c_str(), kept.c_str()) != 0) {
            reason = std::strerror(errno);
            ::unlink(tmp.c_str());
            return false;
        }
        syncDir(dir); // the copy must be on disk before the save name is replaced
        keptName = name;
        return true;
    }
    return false; // not reached: the last name is always used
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
        // The bytes on disk: those `ini` was parsed from or saved as, or for
        // a damaged file that could not be repaired, its damaged bytes.
        std::string text;
        bool matchesDisk = false; // `ini` is what was read from `text`, with no writes since
        bool keepOff = false;     // the file is damaged and could not be kept aside: never save
        std::optional<Stamp> big; // set instead of `text` for a big damaged file
        bool absent = false;      // there was no file
        unsigned checkedIn = 0;   // the disk was last looked at in this round of recheckDisk()

        void forget() {
            ini.Reset();
            matchesDisk = false;
            keepOff = false;
            big.reset();
            absent = false;
            checkedIn = 0;
        }
    };
    void salvage(IniStorage& store, int fd, const struct stat& st, bool whole,
                 std::string readable);
    std::map<std::string, Loaded> files; // one per name the game uses
    Loaded refused;                      // stands in for a refused name; never saved
    Loaded* doc = nullptr;               // the open file, if any
    std::string name;
    bool savable = false;
    bool changed = false;
    std::string buffer; // reused so that opening every frame does not allocate
    unsigned round = 1; // of recheckDisk()
    std::set<std::string> warned;
    SaveHook saveHook; // tests only
};

IniStorage::IniStorage(std::filesystem::path dir)
    : dir_(std::move(dir)), impl_(std::make_unique<Impl>()) {}

IniStorage::~IniStorage() {
    close();
}

void IniStorage::setWriteListener(WriteListener listener) {
    listener_ = std::move(listener);
}

void IniStorage::setSaveHookForTests(SaveHook hook) {
    impl_->saveHook = std::move(hook);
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
    ++touches_;
    Impl& m = *impl_;
    m.name = fileName;
    m.changed = false;
    if (!isPlainFileName(fileName)) {
        m.refused.ini.Reset();
        m.doc = &m.refused;
        m.savable = false;
        warnOnce("name:" + fileName, "refusing save file name " + rt::quoted(fileName, 200) +
                                         " (only plain file names are allowed)");
        return;
    }
    Impl::Loaded& f = m.files[fileName];
    m.doc = &f;
    m.savable = true;
    // Looked at in this round already: what was read and saved since is
    // what the file holds, and a results screen opening it every frame
    // touches no disk.
    if (f.checkedIn == m.round && (f.matchesDisk || f.absent)) {
        m.savable = !f.keepOff;
        return;
    }

    const std::string path = (dir_ / fileName).string();
    int err = 0;
    auto readFailed = [&] {
        f.forget();
        // Saving now would replace progress we merely failed to read.
        m.savable = false;
        warnOnce("read:" + fileName, "could not read " + rt::quoted(path, 200) + ": " +
                                         std::strerror(err) + " (progress will not be kept)");
    };
    Fd fd;
    struct stat st {};
    switch (openForReading(path, fd, st, err)) {
    case OpenResult::Missing:
        f.forget();
        f.absent = true;
        f.checkedIn = m.round;
        return;
    case OpenResult::Failed:
        readFailed();
        return;
    case OpenResult::Ok:
        break;
    }

    // A results screen opens the file every frame; parsing costs several
    // times more than reading, so unchanged bytes reuse the parsed copy. The
    // same goes for a damaged file that had to be left as it is.
    bool whole = false; // m.buffer holds the whole file
    if (st.st_size > kMaxFileBytes) {
        if (f.matchesDisk && f.big && *f.big == Stamp(st)) {
            m.savable = !f.keepOff;
            f.checkedIn = m.round;
            return;
        }
        m.buffer.clear();
    } else {
        if (!readStart(fd.get(), st.st_size, m.buffer, err)) {
            readFailed();
            return;
        }
        whole = m.buffer.size() <= static_cast<std::size_t>(kMaxFileBytes);
        if (whole && f.matchesDisk && !f.big && m.buffer == f.text) {
            m.savable = !f.keepOff;
            f.checkedIn = m.round;
            return;
        }
    }
    f.forget();

    LineSorter lines;
    lines.feed(m.buffer);
    bool atEnd = whole;
    if (!whole && !scanRest(fd.get(), m.buffer.size(), static_cast<std::uint64_t>(st.st_size),
                            lines, atEnd, err)) {
        readFailed();
        return;
    }
    lines.finish(atEnd);
    if (whole && lines.clean() && f.ini.LoadData(m.buffer.data(), m.buffer.size()) >= 0) {
        f.text.swap(m.buffer);
        f.matchesDisk = true;
        f.checkedIn = m.round;
        return;
    }
    f.ini.Reset();
    m.salvage(*this, fd.get(), st, whole, lines.takeKept());
}

// A damaged file is first kept beside the save under a name that says so,
// then replaced at once by the lines that could be read, so that the next
// open finds a clean file. At every moment the save name holds either the
// damaged file or the repaired one, and the kept copy is on disk before the
// save name changes.
void IniStorage::Impl::salvage(IniStorage& store, int fd, const struct stat& st, bool whole,
                               std::string readable) {
    const std::filesystem::path& dir = store.dir();
    Loaded& f = *doc;
    const std::string path = (dir / name).string();
    std::string keptName;
    std::string reason;
    if (f.ini.LoadData(readable.data(), readable.size()) < 0) {
        f.ini.Reset();
        reason = "out of memory";
    } else if (!keepDamagedCopy(dir, name, fd, st, keptName, reason)) {
        reason = "could not keep a copy: " + reason;
    } else {
        reason = saveAtomically(dir, name, readable, saveHook);
        if (reason.empty()) {
            f.text.swap(readable);
            f.matchesDisk = true;
            f.checkedIn = round;
            removeLeftoverTemps(dir, name);
            store.warnOnce("damaged:" + keptName, rt::quoted(path, 200) +
                                                      " was damaged; kept it as " +
                                                      rt::quoted((dir / keptName).string(), 200) +
                                                      " and read what could be read");
            return;
        }
        reason = "kept it as " + rt::quoted((dir / keptName).string(), 200) +
                 " but could not write the repaired file: " + reason;
    }
    // Writing over the file now could lose the only copy of what was in it.
    // What was read stays in use until the file changes.
    savable = false;
    f.keepOff = true;
    f.matchesDisk = true;
    f.checkedIn = round;
    if (whole) {
        f.text.swap(buffer);
    } else {
        f.big.emplace(st);
    }
    store.warnOnce("unkept:" + name, rt::quoted(path, 200) + " is damaged (" + reason +
                                         "); read what could be read (progress will not be kept)");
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
        warnOnce("closed", "save value [" + rt::quoted(section) + "] " + rt::quoted(key) +
                               " written with no file open");
        return;
    }
    if (!isStorableName(section) || !isStorableName(key)) {
        warnOnce("key:" + section + "\n" + key, "refusing save key [" + rt::quoted(section) + "] " +
                                                    rt::quoted(key) + " in " + rt::quoted(m.name));
        return;
    }
    if (!std::isfinite(value)) {
        warnOnce("value:" + section + "\n" + key, "refusing non-finite value for [" +
                                                      rt::quoted(section) + "] " + rt::quoted(key) +
                                                      " in " + rt::quoted(m.name));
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
    ++touches_;
    Impl& m = *impl_;
    std::string text;
    std::string reason;
    if (m.doc->ini.Save(text) < 0) {
        reason = "could not format the data";
    } else {
        reason = saveAtomically(dir_, m.name, text, m.saveHook);
    }
    if (!reason.empty()) {
        warnOnce("save:" + m.name, "could not save " + rt::quoted((dir_ / m.name).string(), 200) +
                                       ": " + reason + " (progress will not be kept)");
        return;
    }
    m.doc->text.swap(text);
    m.doc->matchesDisk = true;
    m.doc->absent = false;
    m.doc->checkedIn = m.round;
    removeLeftoverTemps(dir_, m.name);
}

void IniStorage::recheckDisk() {
    ++impl_->round;
}

} // namespace rt
