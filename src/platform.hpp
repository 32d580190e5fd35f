// The operating-system services rovarank uses: the directory search, the
// record-file reads and the unbuffered console output.  platform.cpp holds
// what every system shares; platform_posix.cpp and platform_win32.cpp hold
// what differs, and platform_web.cpp stands in for a system on the web page.
#ifndef ROVARANK_PLATFORM_HPP
#define ROVARANK_PLATFORM_HPP

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rovarank/types.hpp"

/// Starts a new search of the current directory for pattern (an exact name,
/// or one with the wildcards * and ?, matched ignoring ASCII case) and fills
/// entry with the first listed file; returns 0, or a non-zero error code with
/// entry untouched when nothing is listed.  Pattern may lie inside entry.
/// Exact names are matched by the system's rules for letter case; where
/// the file system tells case apart, a name absent as spelled resolves to
/// the first entry equal to it ignoring ASCII case, in byte order.
int16_t find_first_entry(const char* pattern, uint16_t mask, DirEntry& entry);

/// Starts a search as find_first_entry does, but lists the files in the
/// system's order, not by name, and where the system would describe each
/// file with a call of its own it may fill only the names (attribute,
/// time, date and size 0); find_next_entry goes on with it; returns as
/// find_first_entry.
int16_t find_first_name(const char* pattern, DirEntry& entry);

/// What the latest wildcard search could not list: the files that match its
/// pattern but whose names no entrant may hold, and the folder's failure.
struct LeftOutFiles {
    std::vector<std::string> name_rule;   // a character no entrant name may hold
    std::vector<std::string> unopenable;  // no call of the system opens it as itself
    std::string folder_error;             // the system's words when the folder cannot be read
};

/// Returns what the latest wildcard search left out, names in byte order;
/// exact searches keep it; it cannot fail.
const LeftOutFiles& latest_left_out();

/// Fills entry with the next file of the latest search; returns 0, or a
/// non-zero error code with entry untouched when the listing is exhausted.
int16_t find_next_entry(DirEntry& entry);

/// Writes text to standard output at once, unbuffered and unchanged, or
/// keeps it while console output is held; returns 0, or -1 when the write
/// fails.
int16_t console_write(const char* text);

/// Bytes of console text kept while console output is held, with the NUL:
/// room for the longest diagnostic, a file name and its message.
constexpr std::size_t HELD_CONSOLE_SIZE = ENTRY_NAME_SIZE + 32;

/// With hold true, empties the held text and makes console_write keep its
/// text there in place of writing it; with hold false, makes it write
/// again, the held text staying; it cannot fail.
void hold_console_output(bool hold);

/// Returns the text console_write kept since output was last held,
/// NUL-terminated, cut at HELD_CONSOLE_SIZE - 1 bytes; it cannot fail.
const char* held_console_text();

/// Ends the line a diagnostic left open when standard output is a terminal
/// (on Windows a console); writes nothing to a file, a pipe or the page;
/// it cannot fail.
void close_console_line();

/// Returns the program's arguments after its name in UTF-8 (on Windows read
/// from the wide command line, since argv holds the ANSI code page); it
/// cannot fail.  Not on the page, which has no command line.
std::vector<std::string> utf8_arguments(int argc, char** argv);

/// Makes folder (UTF-8) the current directory; returns 0, or -1 with reason
/// set to the system's words for the failure.  Not on the page.
int16_t enter_folder(const char* folder, std::string& reason);

/// Writes length bytes of text to the report stream out; returns true, or
/// false when the write fails (errno telling why where the C library sets
/// it).  On Windows, report text for standard output on a console goes
/// straight to the console, each "\n" as CR LF, and for standard error on
/// a console as write_message_stream writes it.
bool write_report_stream(std::FILE* out, const char* text, std::size_t length);

/// Writes format, a printf format, with args to the report stream out as
/// write_report_stream writes text; returns true, or false when the write
/// fails.
bool write_report_format(std::FILE* out, const char* format, std::va_list args);

/// Writes length bytes of message text (UTF-8) to err, standard error or a
/// file standing in for it; returns true, or false when the write fails.
/// On Windows, text for standard error on a console goes straight to the
/// console as UTF-16, each "\n" as CR LF, so names show whatever its code
/// page.
bool write_message_stream(std::FILE* err, const char* text, std::size_t length);

/// Writes format, a printf format, with its arguments to err as
/// write_message_stream writes text; a failure is not kept for
/// finish_report, since a message that cannot be shown stops nothing.
__attribute__((format(printf, 2, 3))) void write_message(std::FILE* err, const char* format, ...);

/// Returns true when standard error is a terminal (on Windows a console);
/// it cannot fail.
bool error_is_terminal();

/// Passes on what the report stream out holds; returns true, or false when
/// a write fails, errno telling why in the words the C library has for it
/// on Linux (on Windows a closed pipe is EPIPE, a full disk ENOSPC).
bool flush_report_stream(std::FILE* out);

/// Makes out pass the report's line ends through as written: on Windows
/// binary mode, and no CR added on a console; nothing elsewhere; it cannot
/// fail.
void use_binary_report(std::FILE* out);

/// Readies the console for the report while the program runs (on Windows:
/// UTF-8 output when standard output is a console, and a buffer for the
/// report when it is another character device, such as NUL); it cannot fail.
void begin_console();

/// Puts back what begin_console changed and, on Windows, when the program
/// has a console window of its own, asks for Enter before it closes; it
/// cannot fail.
void end_console();

/// What latest_open_failure says of a name that reaches no regular file: a
/// folder, a pipe, a device or a loop of links.
constexpr char NOT_REGULAR_FILE[] = "not a regular file";

/// Returns the system's words for why the latest RecordFile::open failed
/// ("Permission denied"), empty before any failure; it cannot fail.
const char* latest_open_failure();

/// Reads the whole of the named settings file (at most 65536 bytes) of the
/// current folder into text; returns 0, 1 when there is no such file, or
/// -1 with reason saying why it cannot be read.
int16_t read_season_file(const char* name, std::string& text, std::string& reason);

/// The name of the folder's entrant list, of its corrections file, and
/// the most bytes of such a list the program reads.
constexpr char ENTRANT_LIST_FILE[] = "entrants.csv";
constexpr char ADJUSTMENTS_FILE[] = "adjustments.csv";
constexpr std::size_t LIST_FILE_LIMIT = std::size_t{16} << 20;

/// Reads the whole of the file at path (relative to the current folder, as
/// a program's file operand, or absolute), at most limit bytes, into text;
/// returns 0, 1 when there is no such file, or -1 with reason saying why it
/// cannot be read ("cannot be read: Permission denied", "not a regular
/// file", "longer than 16777216 bytes").
int16_t read_text_file(const char* path, std::size_t limit, std::string& text, std::string& reason);

/// Reads the current folder's list name (ENTRANT_LIST_FILE or
/// ADJUSTMENTS_FILE), its name matched ignoring ASCII case as the season
/// file's is (among the names the latest read_season_file saw), as
/// read_text_file reads a file of at most LIST_FILE_LIMIT bytes; returns
/// as it does, or -1 with reason "found as both ENTRANTS.CSV and
/// entrants.csv" when the folder holds two spellings.
int16_t read_folder_list(const char* name, std::string& text, std::string& reason);

/// Returns the names of the folder's files that the latest read_season_file
/// found beside no season file and took for one misnamed: its name with
/// ".txt" after it (Notepad's hidden extension), in any letter case, in
/// byte order; empty on the page, which is given no such name; it cannot
/// fail.
const std::vector<std::string>& misnamed_season_files();

/// Returns the seconds since 1970-01-01 00:00 UTC by the system's clock
/// (the page's, on the web); it cannot fail.
long long current_time_seconds();

/// A record file open for reading; closed when the object goes away.
class RecordFile {
public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    /// Opens name (matched as find_first_entry matches an exact name)
    /// read-only without blocking; returns 0, or -1 when it cannot be
    /// opened or is not a regular file.
    int16_t open(const char* name);

    /// Opens the file at path as it stands, relative to the current folder
    /// or absolute, read-only without blocking; returns 0, 1 when there is
    /// no such file, or -1 when it cannot be opened or is not a regular file
    /// (latest_open_failure says why).
    int16_t open_path(const char* path);

    /// Reads up to size bytes from the current position into buffer;
    /// returns the count delivered, 0 at the end of the file, -1 on error.
    int32_t read(void* buffer, std::size_t size);

    /// Fills the attribute, time, date and size of entry as a listing would
    /// describe the open file itself, whatever its name reaches by now, and
    /// leaves its name; returns 0, or -1 (entry untouched) when the system
    /// cannot say.
    int16_t describe(DirEntry& entry) const;

private:
    std::intptr_t handle_ = -1;  // the system's descriptor or handle; -1 when closed
};

#endif
