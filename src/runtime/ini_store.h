#pragma once
// Save data (high scores, unlocked levels, rating counters) lives in a few
// small INI files in the app's save folder. The game opens one file, reads and
// writes numbers, and closes it again within a single event.
//
// What the game can rely on:
// - Nothing here throws or stops the game. A missing file reads as all
//   defaults; so does one that cannot be read at all (permission denied),
//   and that one is then never saved over. A save that fails is reported
//   once per file on stderr and the game carries on.
// - A damaged file is read as far as it can be. A file is clean when every
//   line is blank, a comment (';' or '#'), a [section] (a comment may follow)
//   or key = value, all of it UTF-8 (a leading signature allowed) with no
//   control characters but tab, CR and LF, no line over 4 KiB and no more
//   than 1 MiB in all. Of any other file each line that is clean on its own
//   is read, once NUL bytes are dropped from it, under the section it stood
//   in; keys that follow a dropped line that may have named a section are
//   dropped too. Only the first 64 MiB of a file are searched, a chunk at a
//   time, and at most 512 KiB of readable lines are taken.
// - Before anything is written over a damaged file it is kept beside the
//   save as "<name>.damaged", or ".damaged.2" ... ".damaged.9" when that
//   name holds other bytes (a kept copy with the same bytes is reused; an
//   older one is never replaced, except that the last name is reused once
//   all nine are taken). The copy is a hard link where the folder allows.
//   Then the readable lines replace the file at once, atomically, so the
//   next open() reads a clean file; one warning names the kept copy. At
//   every moment the save name holds the damaged file or the repaired one.
// - If no copy can be kept (a read-only folder), the damaged file is left as
//   it is and never saved over; what could be read is used, and reused
//   while the file is unchanged (judged by its bytes, or for a file over
//   1 MiB by its size, inode and times).
// - A value counts as a number only if the whole text (surrounding blanks
//   aside) is a finite decimal number: "-3", " 5 ", "2.5", "1e3". Anything
//   else ("abc", "", "12abc", "0x10", "+5", "nan", "inf", "1e999") reads as
//   the default.
// - Whole numbers are stored without decimals ("7"); other numbers with the
//   shortest text that reads back to exactly the same double.
// - Reads see what the last open() loaded from disk plus the writes made
//   since. After a failed save the next open() reads the file on disk again,
//   so values that could not be saved are gone.
// - A file is read from disk when it is first opened after recheckDisk()
//   (which the world calls as each room starts); until the next call, opens
//   reuse what was read and saved, without touching the disk, so a results
//   screen that opens it every frame costs nothing. Changes made to the file
//   from outside the game show from the next recheckDisk() on; when the
//   bytes are the ones parsed last time, the parsed copy is reused.
//   A damaged file is searched once: it is repaired, or left as it is (see
//   above) and its reading reused.
// - Saving replaces the file atomically (temporary file, fsync, rename,
//   fsync of the folder): a crash leaves the old file or the new one. Keys,
//   sections and comments the game did not write are kept.
// - Section and key names are matched without regard to ASCII case.

#include <atomic>
#include <cstdint>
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

    // For tests only; the game never sets it. Called at each of these moments
    // of every save, in this order, so that a test can stop the game at one
    // of them (and kill it there). Unset, a save only checks that it is empty.
    enum class SaveMoment {
        TempCreated, // the temporary file exists, still empty
        TempWritten, // it holds the new text, not yet synced
        TempSynced,  // synced and closed, not yet renamed over the save
        Renamed,     // the save name holds the new file; the folder is not yet synced
    };
    using SaveHook = std::function<void(SaveMoment)>;
    void setSaveHookForTests(SaveHook hook);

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

    // The next open() of each file looks at the disk again.
    void recheckDisk();

    const std::filesystem::path& dir() const;

    // Counts, in the whole process, the calls that may change a save folder
    // (an open() tidies leftovers and keeps damaged copies, a save writes):
    // while it stays the same, no folder has changed.
    static std::uint64_t folderTouches() { return touches_.load(); }

  private:
    static inline std::atomic<std::uint64_t> touches_{0};
    struct Impl;

    void save();
    void warnOnce(const std::string& what, const std::string& line);

    std::filesystem::path dir_;
    WriteListener listener_;
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
