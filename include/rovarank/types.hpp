// Shared types and constants of rovarank.
#ifndef ROVARANK_TYPES_HPP
#define ROVARANK_TYPES_HPP

#include <cstddef>
#include <cstdint>

/// Most entrants a run takes; further acceptable files are ignored.  The
/// fuzzing build lowers it, so that its small seasons pass it.
#ifndef ROVARANK_MAX_ENTRANTS
#define ROVARANK_MAX_ENTRANTS 512
#endif
constexpr int16_t MAX_ENTRANTS = ROVARANK_MAX_ENTRANTS;

/// Courses of a season, numbered 1 to 8 in file names and reports.
constexpr int16_t COURSE_COUNT = 8;

/// Bytes at the start of a record file that carry the magic and the time.
constexpr std::size_t HEADER_SIZE = 12;

/// The text a record header starts with, its NUL included (five bytes).
constexpr char RECORD_MAGIC[] = "ROVA";

/// Ticks in one second of a recorded time.
constexpr int TICKS_PER_SECOND = 14;

/// Room for any file name the platform allows, in UTF-8, with its NUL:
/// 255 bytes on POSIX systems, 255 UTF-16 units (765 bytes) on Windows.
#ifdef _WIN32
constexpr std::size_t ENTRY_NAME_SIZE = 766;
#else
constexpr std::size_t ENTRY_NAME_SIZE = 256;
#endif

/// One file as the directory search delivers it.
struct DirEntry {
    uint16_t attribute;          // 0x01 when the file is read-only
    uint16_t time;               // last write, packed: hours, minutes, seconds / 2
    uint16_t date;               // last write, packed: years since 1980, month, day
    uint32_t size;               // bytes, capped at 4294967295
    char name[ENTRY_NAME_SIZE];  // as the directory holds it, NUL-terminated
};

/// One entrant's header of the course being handled.
struct CourseRecord {
    char magic[5];
    char spare[2];
    int8_t minutes;
    int8_t seconds;
    int8_t ticks;
    int32_t total_ticks;  // minutes * 840 + seconds * 14 + ticks, exact
};

/// The run's state: the entrants in discovery order, their points and
/// their record of the current course.
struct EntrantTable {
    int16_t count;
    int16_t points[MAX_ENTRANTS];
    CourseRecord records[MAX_ENTRANTS];
    DirEntry entries[MAX_ENTRANTS];
};

/// Entrant indices in ranking order, best first; the first count are used.
using RankOrder = int16_t[MAX_ENTRANTS];

#endif
