// Tie-breaks on the total: of entrants with equal totals, countback ranks
// ahead the one with more first places, then more second places and so
// on, and last the one with the better place on the latest course where
// their places differ; the places are those the course tables show.
#ifndef ROVARANK_TIEBREAK_HPP
#define ROVARANK_TIEBREAK_HPP

#include <cstdint>

#include "rovarank/types.hpp"
#include "rules.hpp"
#include "season.hpp"

/// Keeps in season.place the place each entrant of table shows on course
/// (0 to 7): the shared rank by time among the season.ranked[course]
/// first rows of order, 0 for the rows after them; it cannot fail.
void note_places(const EntrantTable& table, SeasonTable& season, int16_t course,
                 const RankOrder& order);

/// Reorders each run of equal totals in order (ordered by table.points, ties
/// in entrant order) by rules' tie-breaks, entrants still equal keeping
/// their order, and sets season's total_rank, decided_by and tie_breaks for
/// it as decide_rows does; it cannot fail.
void break_ties(const Rules& rules, const EntrantTable& table, SeasonTable& season,
                RankOrder& order);

/// Sets, for the rows of order as they stand, season.total_rank (one more
/// than the rows above, or the rank of the row above when its total is
/// equal and no tie-break of rules separates them) and season.decided_by
/// (the first of rules' tie-breaks that does, as a TieBreak, -1 for none)
/// and season.tie_breaks (rules has a tie-break); it cannot fail.
void decide_rows(const Rules& rules, const EntrantTable& table, SeasonTable& season,
                 const RankOrder& order);

#endif
