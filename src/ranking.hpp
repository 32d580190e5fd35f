// Ranking: the order of the entrants on one course, with the points for
// each place, and the total order by points.
#ifndef ROVARANK_RANKING_HPP
#define ROVARANK_RANKING_HPP

#include "rovarank/types.hpp"

/// Fills the first count elements of order with the entrants by total ticks,
/// fastest first and ties in entrant order, and adds count points for the
/// first place down to 1 for the last; it cannot fail.
void order_course(EntrantTable& table, RankOrder& order);

/// Fills the first count elements of order with the entrants by points,
/// most first and ties in entrant order; it cannot fail.
void order_total(const EntrantTable& table, RankOrder& order);

#endif
