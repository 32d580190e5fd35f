// Reports: the ranking table of each course and the total ranking, written
// to the report stream in fixed columns.
#ifndef ROVARANK_REPORT_HPP
#define ROVARANK_REPORT_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "rovarank/types.hpp"
#include "text.hpp"

/// Hundredths of a second for each tick count 0 to 13, rounded to nearest.
extern const int16_t HUNDREDTHS_BY_TICK[TICKS_PER_SECOND];

/// Writes text to the report stream out; a failure is kept for
/// finish_report.
void report_text(std::FILE* out, const char* text);

/// Writes format, a printf format of a short piece (under 64 bytes), with
/// its arguments to out; a failure is kept for finish_report.
__attribute__((format(printf, 2, 3))) void report_format(std::FILE* out, const char* format, ...);

/// The rank last given in a table, and the value it was given for.
struct RankState {
    int16_t rank = 0;
    int32_t value = 0;
};

/// Returns the shared competition rank of the row at position (0 first)
/// with the ranking value given: the rank of the row above when the value
/// equals its value, else position + 1; it cannot fail.
int16_t shared_rank(RankState& state, int16_t position, int32_t value);

/// Renames entry to its file of the course whose digit is given and
/// refreshes its attribute, time, date and size from that file, keeping
/// the name as listed; a file no longer found leaves them as they were.
void refresh_date(DirEntry& entry, char course_digit);

/// Returns ticks as hundredths of a second, rounded to nearest with the
/// sign of ticks (the table for 0 to 13); it cannot fail.
int16_t hundredths_of_ticks(int8_t ticks);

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

/// How a run ended, as the data formats record it after the tables.
struct RunOutcome {
    int16_t entrants;        // entrants found, 0 when none was
    bool complete;           // every course and the total were ranked
    const char* diagnostic;  // what stopped the run, empty when nothing did
};

/// A writer of the results: called before the run, after each course is
/// ordered, after the total order and at the end; a writer without a
/// begin or end (nullptr) is called only for the tables.
struct ReportSink {
    void (*begin)(std::FILE* out);
    void (*course)(std::FILE* out, EntrantTable& table, int16_t course, const RankOrder& order);
    void (*total)(std::FILE* out, const EntrantTable& table, const RankOrder& order);
    void (*end)(std::FILE* out, const RunOutcome& outcome);
};

/// The text report: the course tables and the total ranking above.
extern const ReportSink TEXT_SINK;

/// Flushes out; returns 0, or -1 after writing "rovarank: write error: "
/// and the reason to standard error when any report write failed.
int16_t finish_report(std::FILE* out);

#endif
