// What every writer of the results shares: the report stream and its
// failures, the sink the run hands its tables to, and the pieces of a row
// (the shared rank, the hundredths of a time, the file's date).
#ifndef ROVARANK_SINK_HPP
#define ROVARANK_SINK_HPP

#include <cstdint>
#include <cstdio>

#include "rovarank/types.hpp"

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

/// Renames entry to its file of the course whose digit is given, keeping
/// its attribute, time, date and size: those load_course took from the
/// file it read, so a row's date is its time's file's; it cannot fail.
void refresh_date(DirEntry& entry, char course_digit);

/// Returns ticks as hundredths of a second, rounded to nearest with the
/// sign of ticks (the table for 0 to 13); it cannot fail.
int16_t hundredths_of_ticks(int8_t ticks);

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

/// Flushes out; returns 0, or -1 after writing "rovarank: write error: "
/// and the reason to standard error when any report write failed.
int16_t finish_report(std::FILE* out);

#endif
