// The text report with rules: the title, the course tables with the
// entrants without a result after the ranked, and the standings grid.
#ifndef ROVARANK_SEASON_REPORT_HPP
#define ROVARANK_SEASON_REPORT_HPP

#include <cstdio>

#include "rovarank/types.hpp"
#include "season.hpp"

/// The text report with rules: a title line when there is one; each course
/// table as the plain report lays it out, then a row "     -  NAME      DNS"
/// for each entrant without a result, or for a course not raced yet its
/// COURSE line and "Not raced yet"; then the standings grid: rank, name,
/// each course's points ("(n)" when dropped, "-" without a result, blank
/// when not raced) and the total, 80 columns; each category's standings
/// after it as a line "Category NAME" and the same grid; at the end, under
/// "Tie-breaks", a line "AHEAD ahead of BEHIND: countback" for each row of
/// those standings a tie-break put below the row above ("Category NAME: "
/// first for a category's).  With an entrant list in force the name column
/// shows display names and is as wide as the widest of the season's
/// entrants (8 to 24 columns), the headings with it.  With corrections shown
/// a result with time lines has " *" after its date, a disqualified one's
/// row reads "DSQ" in place of "DNS" (and its grid cell "DSQ"), and a void
/// course has "Void: REASON" under its COURSE line and blank grid cells.
extern const SeasonSink SEASON_TEXT_SINK;

/// Writes the corrections in force after the standings: a blank line,
/// "Adjustments" and one line for each of season.adjustments in the file's
/// order: the entrant in the report's name column ("*" for everyone), two
/// blanks, "course N" (or "total" padded to its width for a points line),
/// three blanks, what it does ("time +10 s", "dsq", "void", "points -5"),
/// three blanks and the reason, shown as a title is; nothing without
/// corrections or with a file of none; write failures are kept for
/// finish_report.
void write_adjustment_lines(std::FILE* out, const EntrantTable& table, const SeasonTable& season);

/// The text report as the run without rules writes it (TEXT_SINK), for a
/// season ranked by the rules' defaults with missing stop, which rank as
/// that run ranks; mid-season, which that run cannot rank, and with an
/// entrant list, corrections or a tie-break in force, as SEASON_TEXT_SINK writes it.
extern const SeasonSink PLAIN_TEXT_SINK;

#endif
