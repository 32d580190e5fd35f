/*
 * Sorts a season's entrants into categories by a field of the entrant list and hands each
 * category's standings to a sink. write_categories drives it: find_categories numbers the
 * categories, puts them in list order and gathers their members, then rank_category copies one
 * category's rows into a table of its own. That copy is either put in the total's order or ranked
 * again course by course. Inside it an entrant goes by its place in the copy, and
 * standings.entrant leads back to its number in the season.
 */
#include "categories.hpp"

#include <algorithm>
#include <cstring>

#include "tiebreak.hpp"

namespace {

const char* category_on(const EntrantList& list, int32_t line) {
    return list_field(list, line, ListColumn::category);
}

// The first line naming it is at or before the line that gave it.
int32_t first_naming(const EntrantList& list, int32_t line) {
    const char* name = category_on(list, line);
    int32_t first = 0;
    while (std::strcmp(category_on(list, first), name) != 0) ++first;
    return first;
}

int16_t category_called(const EntrantList& list, const CategoryTable& categories,
                        const char* name) {
    // The table holds no names, only the line that first gives each, so every comparison reads the
    // list again. It is byte for byte, and -1 tells number_categories to add the category.
    for (int16_t c = 0; c < categories.count; ++c) {
        if (std::strcmp(category_on(list, categories.named_on[c]), name) == 0) return c;
    }
    return -1;
}

// Each entrant's category, numbered as found, then renumbered in the
// order of the lines that first name them.
void number_categories(const EntrantList& list, const EntrantTable& table,
                       const SeasonTable& season, CategoryTable& categories) {
    for (int16_t e = 0; e < table.count; ++e) {
        categories.category_of[e] = -1;
        const int32_t line = season.list_line[e];
        // The sign test must come first, since a negative line is no line to read a field from.
        // Both kinds of entrant stay at -1 and belong to no category.
        if (line < 0 || category_on(list, line)[0] == '\0') continue;
        int16_t c = category_called(list, categories, category_on(list, line));
        if (c == -1) {
            // This cannot run past MAX_CATEGORIES: a category is added only for an entrant, and
            // each entrant adds at most one.
            c = categories.count++;
            categories.named_on[c] = first_naming(list, line);
        }
        categories.category_of[e] = c;
    }
}

// Sorts the old numbers by line, then inverts that order to renumber the entrants. With named_on
// 7, 2, 5, by_line becomes 1, 2, 0 and rank_of 2, 0, 1, so an entrant of category 0 moves to 2 and
// named_on ends as 2, 5, 7. Different categories never share a line, so the sort meets no ties.
void order_categories(const EntrantTable& table, CategoryTable& categories) {
    int16_t by_line[MAX_CATEGORIES];
    int16_t rank_of[MAX_CATEGORIES];
    for (int16_t c = 0; c < categories.count; ++c) by_line[c] = c;
    std::sort(by_line, by_line + categories.count, [&](int16_t a, int16_t b) {
        return categories.named_on[a] < categories.named_on[b];
    });
    // Collected apart, because writing into categories.named_on during the loop would overwrite
    // lines still to be read.
    int32_t named_on[MAX_CATEGORIES];
    for (int16_t at = 0; at < categories.count; ++at) {
        rank_of[by_line[at]] = at;
        named_on[at] = categories.named_on[by_line[at]];
    }
    std::copy(named_on, named_on + categories.count, categories.named_on);
    for (int16_t e = 0; e < table.count; ++e) {
        int16_t& c = categories.category_of[e];
        if (c != -1) c = rank_of[c];
    }
}

// A counting sort in three passes: sizes, starts, then members. With category_of 1, 0, 1, -1 the
// sizes are 1 and 2, the starts 0 and 1, and members 1, 0, 2. Going through the entrants in
// ascending order keeps each run in entrant order.
void gather_members(const EntrantTable& table, CategoryTable& categories) {
    std::fill(categories.size, categories.size + categories.count, int16_t{0});
    for (int16_t e = 0; e < table.count; ++e) {
        if (categories.category_of[e] != -1) ++categories.size[categories.category_of[e]];
    }
    int16_t start = 0;
    for (int16_t c = 0; c < categories.count; ++c) {
        categories.first[c] = start;
        start = static_cast<int16_t>(start + categories.size[c]);
    }
    int16_t filled[MAX_CATEGORIES] = {};
    for (int16_t e = 0; e < table.count; ++e) {
        const int16_t c = categories.category_of[e];
        if (c != -1) categories.members[categories.first[c] + filled[c]++] = e;
    }
}

// An entrant's row of the season, at in the category's own table.
void take_entrant(const EntrantTable& table, const SeasonTable& season, int16_t e, int16_t at,
                  CategoryStandings& standings) {
    EntrantTable& own = standings.table;
    SeasonTable& kept = standings.season;
    own.entries[at] = table.entries[e];
    own.points[at] = table.points[e];
    // The record starts blank instead of being copied; rank_own loads its total_ticks for one
    // course at a time.
    own.records[at] = CourseRecord{};
    std::copy_n(season.status[e], COURSE_COUNT, kept.status[at]);
    std::copy_n(season.course_points[e], COURSE_COUNT, kept.course_points[at]);
    std::copy_n(season.counted[e], COURSE_COUNT, kept.counted[at]);
    std::copy_n(season.ticks[e], COURSE_COUNT, kept.ticks[at]);
    std::copy_n(season.penalty[e], COURSE_COUNT, kept.penalty[at]);
    std::copy_n(season.time_adjusted[e], COURSE_COUNT, kept.time_adjusted[at]);
    std::copy_n(season.place[e], COURSE_COUNT, kept.place[at]);
    kept.adjustment[at] = season.adjustment[e];
    kept.list_line[at] = season.list_line[e];
    standings.entrant[at] = e;
}

// Fills the copy that both ways of ranking work on, so the season's own tables stay as they are.
// The order is not set here: keep_total_order or rank_own does that afterwards.
void take_members(const EntrantTable& table, const SeasonTable& season,
                  const CategoryTable& categories, int16_t category, CategoryStandings& standings) {
    const int16_t size = categories.size[category];
    for (int16_t at = 0; at < size; ++at)
        take_entrant(table, season, categories.members[categories.first[category] + at], at,
                     standings);
    standings.table.count = size;
    standings.season.list = season.list;
    standings.season.adjustments = season.adjustments;
    std::copy_n(season.raced, COURSE_COUNT, standings.season.raced);
    standings.season.raced_count = season.raced_count;
    // A category ranked on its own keeps the season's corrections: its
    // void courses earn nothing, and its points lines are added.
    std::copy_n(season.void_reason, COURSE_COUNT, standings.season.void_reason);
}

// The total's order kept for the category's entrants, each at its place
// in the category's table.
void keep_total_order(const RankOrder& total, int16_t count, const CategoryTable& categories,
                      int16_t category, CategoryStandings& standings) {
    // Only the category's entrants get a value here, so the category test below must come before
    // at_of is read. With entrants 3 and 8 and a total order of 8, 5, 3, the category's order is
    // 1, 0.
    int16_t at_of[MAX_ENTRANTS];
    for (int16_t at = 0; at < standings.table.count; ++at) at_of[standings.entrant[at]] = at;
    int16_t placed = 0;
    for (int16_t position = 0; position < count; ++position) {
        if (categories.category_of[total[position]] == category)
            standings.order[placed++] = at_of[total[position]];
    }
}

// As a folder of the category's files alone would be raced: a course is
// raced when one of its entrants has a file of it.
void find_own_courses(const SeasonFiles& files, CategoryStandings& standings) {
    // Replaces the raced flags that take_members copied from the season.
    SeasonTable& own = standings.season;
    own.raced_count = 0;
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        own.raced[course] = false;
        // Stops at the first entrant with a file, as one is enough.
        for (int16_t at = 0; at < standings.table.count && !own.raced[course]; ++at) {
            int32_t first = 0;
            int32_t last = 0;
            course_spellings(files, files.entrants[standings.entrant[at]], course, first, last);
            own.raced[course] = first < last;
        }
        own.raced_count = static_cast<int16_t>(own.raced_count + own.raced[course]);
    }
}

void rank_own(const Rules& rules, const SeasonFiles& files, CategoryStandings& standings) {
    EntrantTable& table = standings.table;
    SeasonTable& season = standings.season;
    find_own_courses(files, standings);
    // The rows arrive with the season's totals, which must not enter a ranking of the category
    // alone.
    for (int16_t at = 0; at < table.count; ++at) table.points[at] = 0;
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        for (int16_t at = 0; at < table.count; ++at) {
            // A course raced in the season but by nobody here still carries the season's statuses,
            // so they are overwritten before the course is ranked.
            if (!season.raced[course]) season.status[at][course] = CourseStatus::not_raced;
            table.records[at].total_ticks = season.ticks[at][course];
        }
        rank_course(rules, table, season, course, standings.order);
    }
    rank_total(rules, table, season, standings.order);
}

// The total's order as its ranks give it, tie-breaks and all: entrants
// sharing a rank stand in entrant order, as the total put them.
void order_by_rank(const EntrantTable& table, const SeasonTable& season, RankOrder& order) {
    // A counting sort by rank, where start[rank] is the next free position. Ranks 2, 1, 2, 4 give
    // starts 0, 1 and 3 for ranks 1, 2 and 4, and the order 1, 0, 2, 3. Counts are stored one slot
    // up, so a rank of MAX_ENTRANTS needs index MAX_ENTRANTS + 1.
    int16_t start[MAX_ENTRANTS + 2] = {};
    for (int16_t e = 0; e < table.count; ++e) ++start[season.total_rank[e] + 1];
    for (int16_t rank = 1; rank <= table.count; ++rank)
        start[rank + 1] = static_cast<int16_t>(start[rank + 1] + start[rank]);
    for (int16_t e = 0; e < table.count; ++e) order[start[season.total_rank[e]]++] = e;
}

// Working storage shared by all calls of write_categories and refilled for each category, so what
// a sink is given lasts only until the next one.
CategoryStandings standings_kept;
CategoryTable categories_kept;

}  // namespace

void find_categories(const EntrantList& list, const EntrantTable& table, const SeasonTable& season,
                     CategoryTable& categories) {
    // number_categories searches and appends up to count, so a reused table must be emptied first.
    // gather_members comes last because it needs the final numbers.
    categories.count = 0;
    number_categories(list, table, season, categories);
    order_categories(table, categories);
    gather_members(table, categories);
}

const char* category_name(const EntrantList& list, const CategoryTable& categories,
                          int16_t category) {
    return category_on(list, categories.named_on[category]);
}

void rank_category(const Rules& rules, const EntrantTable& table, const SeasonTable& season,
                   const SeasonFiles& files, const RankOrder& total,
                   const CategoryTable& categories, int16_t category,
                   CategoryStandings& standings) {
    take_members(table, season, categories, category, standings);
    // rank_own makes its own order, so the total's is used only under the other rule.
    if (rules.categories == CategoryRule::own) return rank_own(rules, files, standings);
    keep_total_order(total, table.count, categories, category, standings);
    // The season's places decide the category's rows, as they decided the
    // total's, so each row says what put it below the category's row above.
    decide_rows(rules, standings.table, standings.season, standings.order);
}

void write_categories(const Rules& rules, const EntrantList& list, const EntrantTable& table,
                      const SeasonTable& season, const SeasonFiles& files, const char* only,
                      std::FILE* out, const SeasonSink& sink) {
    if (sink.category == nullptr) return;
    CategoryTable& categories = categories_kept;
    CategoryStandings& standings = standings_kept;
    find_categories(list, table, season, categories);
    RankOrder total;
    order_by_rank(table, season, total);
    // Counts the categories written, not their numbers: if only names the third category, it is
    // still written with index 0.
    standings.index = 0;
    for (int16_t c = 0; c < categories.count; ++c) {
        standings.name = category_name(list, categories, c);
        if (only != nullptr && std::strcmp(only, standings.name) != 0) continue;
        rank_category(rules, table, season, files, total, categories, c, standings);
        sink.category(out, standings);
        ++standings.index;
    }
    // An index still at 0 means that only matched no category with an entrant.
    if (only == nullptr || standings.index > 0) return;
    // A category the list holds whose lines match no entrant has no rows.
    standings.name = only;
    standings.table.count = 0;
    standings.season.list = season.list;
    standings.season.adjustments = season.adjustments;
    std::copy_n(season.raced, COURSE_COUNT, standings.season.raced);
    sink.category(out, standings);
}
