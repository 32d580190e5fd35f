// Test helpers: scratch directories of record files and runs of the built
// program in them.
#ifndef ROVARANK_TESTS_RECORD_FILES_HPP
#define ROVARANK_TESTS_RECORD_FILES_HPP

#include <cstdio>
#include <string>
#include <vector>

/// A fresh temporary directory that is the working directory while the
/// object lives; removed with everything in it afterwards.  Sets TZ=UTC.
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

/// The 12 header bytes of a record with the given time bytes.
std::string record_header(int minutes, int seconds, int ticks);

/// Writes bytes to name in the working directory, replacing it.
void write_file(const std::string& name, const std::string& bytes);

/// Writes a record file holding just a header with the given time.
void write_record(const std::string& name, int minutes, int seconds, int ticks);

/// Sets the file's last-write time to the local date and time given.
void set_file_date(const std::string& name, int year, int month, int day, int hour = 12,
                   int minute = 0);

/// One entrant's season: a time per course and a date per course file.
struct EntrantSeason {
    std::string base;  // file names are base + ".cd1" ... ".cd8"
    int ticks[8];      // total ticks per course, written as m, s, t
    int year = 2024;   // every course file gets this local date,
    int month = 5;     // its day growing with the course number
    int day = 1;
};

/// Writes the eight course files of an entrant with their dates.
void write_season(const EntrantSeason& entrant);

/// Bytes of the named file.
std::string read_file(const std::string& path);

/// What one run of the program gave.
struct RunResult {
    int status = -1;  // exit status, or -1 when it did not exit in time
    std::string out;
    std::string err;
};

/// Runs the built rovarank in dir with the given arguments and TZ=UTC,
/// standard output going to a file (or to stdout_path when given).
RunResult run_program(const std::string& dir, const std::vector<std::string>& args = {},
                      const std::string& stdout_path = "");

/// Sends this process's descriptor 1 to a file while the object lives.
class CapturedStdout {
public:
    CapturedStdout();
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    ~CapturedStdout();
    /// Restores descriptor 1 and returns what was written to it.
    std::string finish();

private:
    int saved_ = -1;
    std::string path_;
};

/// An in-memory stream that collects what the report functions write.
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
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

/// Number of descriptors this process has open.
int open_descriptor_count();

#endif
