// Record files: the 12-byte header, the magic test, the total-ticks rule
// and the loading of one course for every entrant.
#ifndef ROVARANK_RECORDS_HPP
#define ROVARANK_RECORDS_HPP

#include <cstdint>

#include "rovarank/types.hpp"

/// What reading the start of a record file came to.
enum class HeaderRead { ok, open_failed, read_failed };

/// Reads the first HEADER_SIZE bytes of the named file into header, bytes
/// the file does not deliver set to 0, and when described is given fills
/// its attribute, time, date and size from the file opened (its name left
/// as it is, so it may be the name read); returns ok, open_failed (also
/// when the open file cannot be described), or read_failed when the file
/// is empty or the read fails.
HeaderRead read_header(const char* name, unsigned char (&header)[HEADER_SIZE],
                       DirEntry* described = nullptr);

/// Returns 0 when the named file opens, delivers at least one byte and
/// starts with RECORD_MAGIC, else -1; it writes no message.
int16_t probe_record_file(const char* name);

/// Returns true when header starts with the five bytes of RECORD_MAGIC.
bool has_record_magic(const unsigned char (&header)[HEADER_SIZE]);

/// Returns the exact count of ticks in a time; it cannot fail.
int32_t compute_total_ticks(int8_t minutes, int8_t seconds, int8_t ticks);

/// Fills record from header, total_ticks included; it cannot fail.
void decode_header(const unsigned char (&header)[HEADER_SIZE], CourseRecord& record);

/// Where the loading of a course stopped: the entrant, and how reading its
/// file went (ok when it was read but holds no magic).
struct LoadFailure {
    int16_t entrant;
    HeaderRead read;
};

/// Loads course (0 to 7) for every entrant of table: renames each entry to
/// that course's file, reads its header and takes the attribute, time, date
/// and size of the file read into the entry; returns 0, or -1 after writing
/// the file's name and " open error.", " read error." or
/// " is not ROVA data." to the console at the first failing entrant, which
/// failure, when given, is set to.
int16_t load_course(EntrantTable& table, int16_t course, LoadFailure* failure = nullptr);

#endif
