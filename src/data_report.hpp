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
/// null without a result), each total row's "course_points" and "counted"
/// (and with a tie-break in force "decided_by", the tie-break that put it
/// below the row above or null), "rules" with its "tiebreak" list, and
/// "problems" last; with an entrant list in force every row has its
/// "display_name", "club", "number" and "category" after "name", and
/// "categories" follows "total" (each {"category", "total"}, its rows as
/// the total's, the season's entrant numbers; none when the run stopped).
/// With corrections shown each course has "void" (null or the reason)
/// after "raced", each course result "penalty" last (0 without a result),
/// each total row "adjustment" last, and "adjustments" follows "total" and
/// "categories" (each {"line", "entrant", "name", "course", "action",
/// "value", "reason"}).
extern const SeasonSink SEASON_JSON_SINK;

/// The results with rules as CSV_SINK writes them, with a column "status"
/// (empty for the total's rows), with an entrant list in force
/// "display_name", "club", "number" and "category" after it, and after the
/// total each category's rows, their table "category"; with corrections
/// shown a last column "penalty" (empty for the total's rows).
extern const SeasonSink SEASON_CSV_SINK;

/// The standings grid as CSV: rank, name (with an entrant list in force
/// then display_name, club, number and category), each course's points (a
/// dropped one in brackets, "[12]", none without a result) and the total;
/// its category writer writes a category's rows alike; with corrections
/// shown a column "adjustment" before the total, a disqualified result's
/// cell "DSQ" and a void course's cells empty.
extern const SeasonSink GRID_SINK;

#endif
