// The results as data: the same tables as the text report, written as one
// JSON object or as CSV rows for programs and spreadsheets.
#ifndef ROVARANK_DATA_REPORT_HPP
#define ROVARANK_DATA_REPORT_HPP

#include <cstddef>
#include <cstdio>

#include "platform.hpp"
#include "season.hpp"
#include "sink.hpp"
#include "text.hpp"

/// Writes the results as one JSON object and a line end: "entrants",
/// "courses" (each {"course", "results"}), "total" (null when the run
/// stopped), "complete" and "diagnostic" (null when none); names whole,
/// invalid UTF-8 as U+FFFD.
extern const ReportSink JSON_SINK;

/// Writes the results as RFC 4180 CSV with CR LF line ends: a header line,
/// the rows of each course ranked, then the total's rows.
extern const ReportSink CSV_SINK;

/// The results with rules as JSON: "title", "rules", then the members of
/// JSON_SINK with each course row's "status" (rank, time, ticks and date
/// null without a result), each total row's "course_points" and "counted",
/// and "problems" last.
extern const SeasonSink SEASON_JSON_SINK;

/// The results with rules as CSV_SINK writes them, with a last column
/// "status" (empty for the total's rows).
extern const SeasonSink SEASON_CSV_SINK;

/// The standings grid as CSV: rank, name, each course's points (a dropped
/// one in brackets, "[12]", none without a result) and the total.
extern const SeasonSink GRID_SINK;

/// The longest text the data formats write: a diagnostic, a name and its
/// message.
constexpr std::size_t DATA_TEXT_LENGTH = HELD_CONSOLE_SIZE - 1;

/// Bytes of such text as a JSON string, its quotes and a NUL: room for six
/// bytes (an escape) for each byte of the text made valid UTF-8.
constexpr std::size_t JSON_TEXT_SIZE = 6 * REPLACEMENT_SIZE * DATA_TEXT_LENGTH + 3;

/// Bytes of such text as a CSV field, quoted, with its apostrophe and a NUL.
constexpr std::size_t CSV_TEXT_SIZE = 2 * REPLACEMENT_SIZE * DATA_TEXT_LENGTH + 3;

/// Writes length bytes of text (length <= DATA_TEXT_LENGTH) into quoted as a
/// JSON string: quoted, made valid UTF-8 by U+FFFD, with every quote,
/// backslash and control character escaped; it cannot fail.
void quote_json(const char* text, std::size_t length, char (&quoted)[JSON_TEXT_SIZE]);

/// Writes length bytes of text (length <= DATA_TEXT_LENGTH) into field as a
/// CSV field: made valid UTF-8 by U+FFFD, an apostrophe put first when it
/// starts with =, +, -, @, a TAB or a CR (so a spreadsheet takes it for
/// text, not a formula), and quoted with its quotes doubled when it holds a
/// comma, a semicolon, a quote, a CR or an LF; it cannot fail.
void quote_csv(const char* text, std::size_t length, char (&field)[CSV_TEXT_SIZE]);

#endif
