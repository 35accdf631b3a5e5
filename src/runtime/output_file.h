#pragma once
// A file the run writes for the user: the trace, the record, a screenshot.
// It is whole or it is not there: written into a fresh file beside its name
// and renamed over the name only when every byte and the close succeeded, so
// a full disk or a killed run never leaves a cut trace or a PNG with no end
// under the name. "-" is standard output; a name that is already a device or
// a pipe (/dev/null, a FIFO) is written in place, every write still checked.

#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile(); // an output never committed is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // `what` names the output in messages ("trace", "record", "screenshot").
    // False, with error() set, when it cannot be made.
    bool open(const std::string& name, const char* what);
    bool isOpen() const { return file_ != nullptr; }
    std::FILE* file() const { return file_; }
    bool write(std::string_view bytes);
    // A write made straight to file() failed with this errno.
    void failedWith(int err) { fail(err); }
    // Flushes, closes and puts the file under its name. False, with error()
    // set and nothing left under the name, when any write or the close failed.
    bool commit();
    // One line that names the output and what went wrong.
    const std::string& error() const { return error_; }

  private:
    void fail(int err);
    void discard();

    std::FILE* file_ = nullptr;
    std::string name_;
    std::string target_; // the name with any link followed
    std::string temp_;   // empty when written in place
    const char* what_ = "output";
    bool toStdout_ = false;
    std::string error_;
};

// Writes `bytes` to `name` as one whole output; false with `error` set.
bool writeWholeOutput(const std::string& name, const char* what, std::string_view bytes,
                      std::string& error);

} // namespace rt
