// The categories of the entrant list: which entrants each holds, and each
// category's standings, as its rows of the total or as a season of its own.
#ifndef ROVARANK_CATEGORIES_HPP
#define ROVARANK_CATEGORIES_HPP

#include <cstdint>
#include <cstdio>

#include "entrant_list.hpp"
#include "rovarank/types.hpp"
#include "rules.hpp"
#include "season.hpp"

/// Most categories a season has: each holds at least one entrant.
constexpr int16_t MAX_CATEGORIES = MAX_ENTRANTS;

/// A season's categories, in the order the list first names them, each a
/// run of entrant numbers in entrant order.
struct CategoryTable {
    int16_t count;
    int32_t named_on[MAX_CATEGORIES];   // the list's line that first names each
    int16_t first[MAX_CATEGORIES];      // where each one's entrants start in members
    int16_t size[MAX_CATEGORIES];       // and how many it holds
    int16_t members[MAX_ENTRANTS];      // the entrants of every category, category by category
    int16_t category_of[MAX_ENTRANTS];  // each entrant's category, -1 for none
};

/// Fills categories with those of table's entrants that list's lines
/// (season.list_line) give a category: the categories with at least one
/// entrant, in the order of the first of list's lines, matched or not, to
/// name each; it cannot fail.
void find_categories(const EntrantList& list, const EntrantTable& table, const SeasonTable& season,
                     CategoryTable& categories);

/// Returns the name of categories' category (0 to categories.count - 1)
/// as list holds it; it cannot fail.
const char* category_name(const EntrantList& list, const CategoryTable& categories,
                          int16_t category);

/// One category's standings as the writers take them: its entrants as a
/// table and season of their own, in entrant order.
struct CategoryStandings {
    const char* name;               // the category, as the list holds it
    int16_t index;                  // 0 for the first category written
    EntrantTable table;             // its entrants, their totals in points
    SeasonTable season;             // their courses' points, counted and statuses
    int16_t entrant[MAX_ENTRANTS];  // each one's entrant number in the season
    RankOrder order;                // the standings, best first
};

/// Gives standings category's standings (0 to categories.count - 1) of the
/// season ranked in table and season, whose total order is total: under
/// categories overall its entrants' rows of the total in that order, under
/// own each course of files ranked among its entrants alone by rules, a
/// course none of them has a file of not raced; it cannot fail.
void rank_category(const Rules& rules, const EntrantTable& table, const SeasonTable& season,
                   const SeasonFiles& files, const RankOrder& total,
                   const CategoryTable& categories, int16_t category, CategoryStandings& standings);

/// Ranks every category of the season ranked in table and season under
/// rules and writes each through sink's category writer, or with only not
/// nullptr the category so named alone (no entrant of it: its name and no
/// rows); it cannot fail.
void write_categories(const Rules& rules, const EntrantList& list, const EntrantTable& table,
                      const SeasonTable& season, const SeasonFiles& files, const char* only,
                      std::FILE* out, const SeasonSink& sink);

#endif
