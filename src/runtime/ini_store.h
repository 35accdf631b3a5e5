#pragma once
// Save data (high scores, unlocked levels, rating counters) lives in a few
// small INI files in the app's save folder. The game opens one file, reads and
// writes numbers, and closes it again within a single event.
//
// What the game can rely on:
// - Nothing here throws or stops the game. A missing, unreadable, damaged or
//   oversized (> 1 MiB) file reads as all defaults; a save that fails is
//   reported once per file on stderr and the game carries on.
// - A value counts as a number only if the whole text (surrounding blanks
//   aside) is a finite decimal number: "-3", " 5 ", "2.5", "1e3". Anything
//   else ("abc", "", "12abc", "0x10", "+5", "nan", "inf", "1e999") reads as
//   the default.
// - Whole numbers are stored without decimals ("7"); other numbers with the
//   shortest text that reads back to exactly the same double.
// - Reads see what the last open() loaded from disk plus the writes made
//   since. After a failed save the next open() reads the file on disk again,
//   so values that could not be saved are gone.
// - Every open() reads the file; when its bytes are the ones parsed last
//   time, the parsed copy is reused, so opening it every frame stays cheap.
// - Saving replaces the file atomically (temporary file, fsync, rename,
//   fsync of the folder): a crash leaves the old file or the new one. Keys,
//   sections and comments the game did not write are kept.
// - Section and key names are matched without regard to ASCII case.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace rt {

class IniStorage {
  public:
    using WriteListener = std::function<void(const std::string& file, const std::string& section,
                                             const std::string& key, double value)>;

    // dir: the save folder. It is created (with parents) on the first save if missing.
    explicit IniStorage(std::filesystem::path dir);
    ~IniStorage(); // closes (and so saves) a file left open
    IniStorage(const IniStorage&) = delete;
    IniStorage& operator=(const IniStorage&) = delete;

    // Called after every write() with the file name, section, key and value.
    void setWriteListener(WriteListener listener);

    // fileName must be a plain name such as "game.ini". A name that is empty,
    // starts with '.', or holds '/', '\\' or a control character is refused
    // (one warning per name) and behaves as an empty file that is never
    // saved. Opening while another file is open closes that one first.
    void open(const std::string& fileName);

    // The stored number, or defaultValue when there is no open file, no such
    // key, or the text is not a finite number.
    double read(const std::string& section, const std::string& key, double defaultValue) const;

    // Creates the section and key as needed. Names that would not survive a
    // round trip through the file (empty, '=', '[', ']', line breaks, leading
    // ';' or '#', surrounding blanks) and values that are not finite are
    // refused with a one-time warning. Writing the text already stored does
    // not by itself cause a save.
    void write(const std::string& section, const std::string& key, double value);

    // Saves if anything changed since open(), then forgets the file's contents.
    void close();

    const std::filesystem::path& dir() const;

  private:
    struct Impl;

    void save();
    void warnOnce(const std::string& what, const std::string& line);

    std::filesystem::path dir_;
    WriteListener listener_;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
