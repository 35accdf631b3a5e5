#include "runtime/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runtime/quote.h"

namespace rt {
namespace {

// What a new file gets when nothing says otherwise: what the user's umask
// leaves of rw-rw-rw-, as a plain open for writing would give.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

OutputFile::~OutputFile() {
    discard();
}

void OutputFile::fail(int err) {
    if (!error_.empty()) return; // the first failure is the one worth telling
    error_ = std::string("cannot write the ") + what_ + " " +
             (toStdout_ ? std::string("to standard output") : rt::quoted(name_, 200)) + ": " +
             std::strerror(err ? err : EIO);
}

void OutputFile::discard() {
    if (file_ && !toStdout_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::open(const std::string& name, const char* what) {
    discard();
    error_.clear();
    name_ = name;
    what_ = what;
    toStdout_ = name == "-";
    if (toStdout_) {
        if (::fcntl(STDOUT_FILENO, F_GETFD) == -1) {
            fail(EBADF);
            return false;
        }
        file_ = stdout;
        return true;
    }

    // A link is followed, so the link stays and what it points at is replaced.
    std::filesystem::path target(name);
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
        const auto real = std::filesystem::canonical(target, ec);
        if (!ec) target = real;
    }
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe has no folder to write beside it in.
        file_ = std::fopen(target.c_str(), "w");
        if (!file_) fail(errno);
        return file_ != nullptr;
    }

    const std::filesystem::path dir = target.parent_path();
    // Short enough for any file system, and still saying whose file it was.
    const std::string base = target.filename().string().substr(0, 100);
    std::string temp =
        ((dir.empty() ? std::filesystem::path(".") : dir) / ("." + base + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        fail(errno);
        return false;
    }
    temp_ = temp;
    if (::fchmod(fd, exists ? (st.st_mode & 07777) : newFileMode()) != 0 ||
        (file_ = ::fdopen(fd, "w")) == nullptr) {
        fail(errno);
        if (!file_) ::close(fd);
        discard();
        return false;
    }
    name_ = name;
    target_ = target.string();
    return true;
}

bool OutputFile::write(std::string_view bytes) {
    if (!file_) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        fail(errno);
        return false;
    }
    return true;
}

bool OutputFile::commit() {
    if (!file_) return false;
    bool ok = error_.empty() && !std::ferror(file_);
    int err = ok ? 0 : EIO;
    errno = 0;
    if (std::fflush(file_) != 0) {
        ok = false;
        err = errno;
    }
    if (toStdout_) {
        file_ = nullptr;
        if (!ok) fail(err);
        return ok;
    }
    if (ok && !temp_.empty() && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) {
        ok = false;
        err = errno;
    }
    errno = 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        fail(err);
        discard();
        return false;
    }
    temp_.clear();
    return true;
}

bool writeWholeOutput(const std::string& name, const char* what, std::string_view bytes,
                      std::string& error) {
    OutputFile out;
    const bool ok = out.open(name, what) && out.write(bytes) && out.commit();
    if (!ok) error = out.error();
    return ok;
}

} // namespace rt
