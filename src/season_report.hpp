// The text report with rules: the title, the course tables with the
// entrants without a result after the ranked, and the standings grid.
#ifndef ROVARANK_SEASON_REPORT_HPP
#define ROVARANK_SEASON_REPORT_HPP

#include <cstdio>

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
/// entrants (8 to 24 columns), the headings with it.
extern const SeasonSink SEASON_TEXT_SINK;

/// The text report as the run without rules writes it (TEXT_SINK), for a
/// season ranked by the rules' defaults with missing stop, which rank as
/// that run ranks; mid-season, which that run cannot rank, and with an
/// entrant list in force, as SEASON_TEXT_SINK writes it.
extern const SeasonSink PLAIN_TEXT_SINK;

#endif
