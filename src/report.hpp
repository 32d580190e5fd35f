// Reports: the ranking table of each course and the total ranking, written
// to the report stream in fixed columns.
#ifndef ROVARANK_REPORT_HPP
#define ROVARANK_REPORT_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "rovarank/types.hpp"

/// Hundredths of a second for each tick count 0 to 13, rounded to nearest.
extern const int16_t HUNDREDTHS_BY_TICK[TICKS_PER_SECOND];

/// Display columns of the name column.
constexpr int NAME_COLUMN_WIDTH = 8;

/// Bytes of the name column: the longest base name of a listed name (which
/// may be all zero-width characters), the blanks of a whole column and a NUL.
constexpr std::size_t NAME_COLUMN_SIZE = ENTRY_NAME_SIZE - 5 + NAME_COLUMN_WIDTH + 1;

/// Returns ticks as hundredths of a second, rounded to nearest with the
/// sign of ticks (the table for 0 to 13); it cannot fail.
int16_t hundredths_of_ticks(int8_t ticks);

/// Fills column with the base name of a listed file name (the name, shorter
/// than ENTRY_NAME_SIZE bytes, without its last four bytes): its characters
/// from the start while they take at most NAME_COLUMN_WIDTH display columns
/// (a byte that starts no valid UTF-8 sequence being one character of one
/// column), then blanks up to NAME_COLUMN_WIDTH columns; it cannot fail.
void format_name_column(const char* name, char (&column)[NAME_COLUMN_SIZE]);

/// Returns the year of a packed date as the report prints it (80 to 99 for
/// 1980 to 1999, then 0 upward from 2000); it cannot fail.
int two_digit_year(uint16_t date);

/// Writes the table of course (0 to 7) to out in the given order, first
/// refreshing each entrant's date from its course file (a file no longer
/// found keeps the date the entry held); write failures are kept for
/// finish_report.
void print_course_report(std::FILE* out, EntrantTable& table, int16_t course,
                         const RankOrder& order);

/// Writes the total ranking by points to out in the given order; write
/// failures are kept for finish_report.
void print_total_report(std::FILE* out, const EntrantTable& table, const RankOrder& order);

/// Flushes out; returns 0, or -1 after writing "rovarank: write error: "
/// and the reason to standard error when any report write failed.
int16_t finish_report(std::FILE* out);

#endif
