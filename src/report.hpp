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

/// Writes the rank field of the row at position (0 first) with its ranking
/// value: three blanks, the shared rank in three columns, two blanks; write
/// failures are kept for finish_report.
void write_rank_field(std::FILE* out, RankState& state, int16_t position, int32_t value);

/// Writes the name column of a listed file name: its base in eight display
/// columns; write failures are kept for finish_report.
void write_name_column(std::FILE* out, const char* name);

/// Writes the line break, heading, header line and rule that open the
/// table of course (0 to 7), the header line and the rule widened by the
/// columns name_width (at least NAME_COLUMN_WIDTH) takes past
/// NAME_COLUMN_WIDTH; write failures are kept for finish_report.
void write_course_heading(std::FILE* out, int16_t course, int name_width = NAME_COLUMN_WIDTH);

/// Writes the header line and the rule of a course table, widened by the
/// columns name_width takes past NAME_COLUMN_WIDTH, as write_course_heading
/// writes them after its heading; write failures are kept for
/// finish_report.
void write_course_columns(std::FILE* out, int name_width = NAME_COLUMN_WIDTH);

/// Writes count blanks, or count of fill (a one-byte text), to out; write
/// failures are kept for finish_report.
void write_repeated(std::FILE* out, int count, const char* fill = " ");

/// Writes the time and date columns of entrant's row on course (0 to 7),
/// the date its entry holds, and the line end; write failures are kept
/// for finish_report.
void write_time_and_date(std::FILE* out, EntrantTable& table, int16_t entrant, int16_t course);

/// Writes the time and date columns as write_time_and_date does, with mark
/// (a text such as " *") after the date, before the line end; write
/// failures are kept for finish_report.
void write_time_and_marked_date(std::FILE* out, EntrantTable& table, int16_t entrant,
                                int16_t course, const char* mark);

/// Writes the row of entrant at position on course (0 to 7): rank, name,
/// time and the date its entry holds, that of the course file read; write
/// failures are kept for finish_report.
void write_course_row(std::FILE* out, EntrantTable& table, RankState& state, int16_t position,
                      int16_t entrant, int16_t course);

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
