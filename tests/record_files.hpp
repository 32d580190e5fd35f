// Test helpers: scratch directories of record files and runs of the built
// program in them.  record_files.cpp holds what every system shares,
// test_fs.cpp what works through std::filesystem (all but WASI), and
// test_os_posix.cpp, test_os_win32.cpp and test_os_wasi.cpp what differs.
#ifndef ROVARANK_TESTS_RECORD_FILES_HPP
#define ROVARANK_TESTS_RECORD_FILES_HPP

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

/// Stops the test program over a helper that could not do its work: throws
/// std::runtime_error(why), or where exceptions are off (WASI) writes why to
/// standard error and aborts.
[[noreturn]] void test_helper_failure(const std::string& why);

/// The zone the tests and the programs they run use unless they say otherwise.
constexpr const char* TEST_ZONE = "UTC";

/// A zone with daylight saving: Central European Time, summer time from the
/// last Sunday of March to the last Sunday of October.
constexpr const char* SUMMER_TIME_ZONE = "CET-1CEST,M3.5.0,M10.5.0/3";

/// Puts TEST_ZONE in force for this process where the C library reads TZ
/// (POSIX systems); it cannot fail.
void use_test_zone();

#ifndef __wasi__
#include <filesystem>

/// The path of a UTF-8 file name on this system.
std::filesystem::path utf8_path(const std::string& name);

/// Makes a new, empty directory under the system's temporary folder, its
/// name prefix and a random number; returns its path.
std::filesystem::path fresh_directory(const char* prefix);
#endif

/// A fresh temporary directory that is the working directory while the
/// object lives; removed with everything in it afterwards.  On POSIX
/// systems it also sets TZ to TEST_ZONE for this process; a Windows process
/// takes its zone from the environment it was started in.
class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

/// The bytes of UTF-8 text, as a file name or report holds them.
std::string utf8(std::u8string_view text);

/// The 12 header bytes of a record with the given time bytes.
std::string record_header(int minutes, int seconds, int ticks);

/// Makes the directory name in the working directory.
void make_directory(const std::string& name);

/// Writes bytes to name in the working directory, replacing it.
void write_file(const std::string& name, const std::string& bytes);

/// Writes a record file holding just a header with the given time.
void write_record(const std::string& name, int minutes, int seconds, int ticks);

/// Seconds since 1970 of a civil time in UTC, which is local time in
/// TEST_ZONE; the fields may overflow (day 32 is the next month's first).
int64_t utc_seconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

/// Sets the file's last-write time to seconds since 1970.
void set_file_time(const std::string& name, int64_t seconds);

/// Sets the file's last-write time to the date and time given, in TEST_ZONE.
void set_file_date(const std::string& name, int year, int month, int day, int hour = 12,
                   int minute = 0);

/// The packed DOS date of a day from 1980 to 2107.
uint16_t dos_date(int year, int month, int day);

/// The packed DOS time of an hour, minute and second.
uint16_t dos_time(int hour, int minute, int second);

/// One entrant's season: a time per course and a date per course file.
struct EntrantSeason {
    std::string base;  // file names are base + ".cd1" ... ".cd8"
    int ticks[8];      // total ticks per course, written as m, s, t
    int year = 2024;   // every course file gets this date,
    int month = 5;     // its day growing with the course number
    int day = 1;
};

/// Writes the eight course files of an entrant with their dates.
void write_season(const EntrantSeason& entrant);

/// Writes a season for names in which course k takes 60 + 10 i + k seconds
/// for the i-th name, so the name listed first wins every course unless a
/// test changes a file.
void write_field(const std::vector<std::string>& names);

/// The names a search for pattern lists, through find_first_entry and
/// find_next_entry, in their order.
std::vector<std::string> list_all(const char* pattern);

/// Bytes of the named file.
std::string read_file(const std::string& path);

/// Returns text with every CR LF read as LF.
std::string lf_lines(const std::string& text);

/// Keeps the program's runs from reading the named file, or from listing
/// the named folder (which can still be entered), while the object lives:
/// on Windows a handle that shares nothing, elsewhere no read permission,
/// and where this process reads anything (root) run_program then runs the
/// program as nobody; works() is false where that cannot be done (WASI has
/// no processes).
class ReadLock {
public:
    explicit ReadLock(const std::string& name);
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    ~ReadLock();
    bool works() const { return works_; }

private:
    std::string name_;
    bool works_ = false;
    [[maybe_unused]] bool folder_ = false;     // POSIX: a folder, whose listing is locked
    [[maybe_unused]] bool nobody_ = false;     // POSIX: the program runs as nobody meanwhile
    [[maybe_unused]] void* handle_ = nullptr;  // Windows' handle
};

/// What one run of the program gave.
struct RunResult {
    int status = -1;      // exit status, or -1 when it did not exit in time
    std::string raw_out;  // standard output as written
    std::string out;      // the same with line ends read as LF
    std::string err;
};

/// Returns true when run_program can run the program in zone: always on
/// POSIX systems; on Windows only in the zone of this process's TZ, since
/// under Wine a child process takes its zone from where Wine started.
bool zone_in_force(const std::string& zone);

/// Runs the built rovarank in dir with the given arguments and TZ=zone,
/// standard input empty and standard output going to a file (or to
/// stdout_path when given); throws when zone_in_force(zone) does not hold.
RunResult run_program(const std::string& dir, const std::vector<std::string>& args = {},
                      const std::string& stdout_path = "", const std::string& zone = TEST_ZONE);

/// Sends this process's standard output (descriptor 1, and on Windows the
/// standard output handle) to a file while the object lives.
class CapturedStdout {
public:
    CapturedStdout();
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    ~CapturedStdout();
    /// Restores standard output and returns what was written to it.
    std::string finish();

private:
    int saved_ = -1;
#ifdef _WIN32
    void* saved_handle_ = nullptr;  // the standard output handle before
#endif
    std::string path_;
};

/// A stream on a temporary file that collects what the report functions
/// write, bytes as written.
class MemoryStream {
public:
    MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream();
    std::FILE* get() { return stream_; }
    /// Everything written so far.
    std::string text();

private:
    std::string path_;
    std::FILE* stream_;
};

/// Number of descriptors (on Windows: handles) this process has open.
int open_descriptor_count();

/// Counts the opens of each file of a folder while the object lives, by
/// the system's file events (Linux inotify); works() is false where the
/// system gives none.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& folder);
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;
    ~OpenCounter();
    bool works() const { return handle_ >= 0; }
    /// The opens of each file name seen since the last call, then forgets them.
    std::map<std::string, int> take();

private:
    int handle_ = -1;
};

#ifdef _WIN32
/// Gives the file the hidden attribute, as Wine gives Unix dotfiles.
void mark_hidden(const std::string& name);

/// Gives the file the system attribute.
void mark_system(const std::string& name);

/// Creates the record file "lone" U+D800 ".cd1", a name with an unpaired
/// surrogate that no UTF-8 can hold; returns false when the file system
/// refuses it.
bool write_unpaired_surrogate_record();

/// Runs the built rovarank in dir with its standard output a pipe whose
/// reading end is already closed.
RunResult run_program_into_closed_pipe(const std::string& dir);

/// Writes bytes to name in the working directory by the name's Unix path,
/// through Wine's \\?\unix\ paths, as a program on Linux makes it: Win32
/// takes no part in the name (which may hold < > " | or end in a dot);
/// returns false when not under Wine or the file cannot be made.
bool write_file_from_unix(const std::string& name, const std::string& bytes);

/// Removes name from the working directory by its Unix path, as
/// write_file_from_unix made it (Win32 would remove another file for some
/// such names, and leave others); returns false when it cannot.
bool remove_file_from_unix(const std::string& name);
#endif

#endif
