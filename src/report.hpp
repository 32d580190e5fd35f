// Reports: the ranking table of each course and the total ranking, written
// to the report stream in fixed columns.
#ifndef ROVARANK_REPORT_HPP
#define ROVARANK_REPORT_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "rovarank/types.hpp"
#include "sink.hpp"
#include "text.hpp"

/// Returns the year of a packed date as the report prints it (80 to 99 for
/// 1980 to 1999, then 0 upward from 2000); it cannot fail.
int two_digit_year(uint16_t date);

/// Writes the table of course (0 to 7) to out in the given order, each
/// row's date the one its entry holds (load_course takes it from the file
/// it reads); write failures are kept for finish_report.
void print_course_report(std::FILE* out, EntrantTable& table, int16_t course,
                         const RankOrder& order);

/// Writes the total ranking by points to out in the given order; write
/// failures are kept for finish_report.
void print_total_report(std::FILE* out, const EntrantTable& table, const RankOrder& order);

/// The text report: the course tables and the total ranking above.
extern const ReportSink TEXT_SINK;
#endif
