#include "tiebreak.hpp"

#include <algorithm>

#include "sink.hpp"

namespace {

// No place comes after every place, so any place beats none.
constexpr int16_t NO_PLACE = INT16_MAX;

// What each tie-break compares, as eight places to compare in turn, the
// lower the better: countback an entrant's places best first, last its
// places from the latest course back; a void course is left out of both.
struct TieKeys {
    int16_t places[MAX_TIE_BREAKS][COURSE_COUNT];
};

TieKeys keys[MAX_ENTRANTS];

void fill_keys(const EntrantTable& table, const SeasonTable& season) {
    for (int16_t e = 0; e < table.count; ++e) {
        int16_t* countback = keys[e].places[static_cast<int>(TieBreak::countback)];
        int16_t* last = keys[e].places[static_cast<int>(TieBreak::last)];
        std::fill_n(countback, COURSE_COUNT, NO_PLACE);
        std::fill_n(last, COURSE_COUNT, NO_PLACE);
        int16_t placed = 0;
        int16_t kept = 0;
        for (int16_t course = COURSE_COUNT - 1; course >= 0; --course) {
            if (season.void_reason[course] != nullptr) continue;
            const int16_t place = season.place[e][course];
            last[kept++] = place > 0 ? place : NO_PLACE;
            if (place > 0) countback[placed++] = place;
        }
        std::sort(countback, countback + placed);
    }
}

// Negative when a ranks ahead of b by tie_break, positive when b does.
int compare_by(TieBreak tie_break, int16_t a, int16_t b) {
    const int16_t* x = keys[a].places[static_cast<int>(tie_break)];
    const int16_t* y = keys[b].places[static_cast<int>(tie_break)];
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        if (x[k] != y[k]) return x[k] < y[k] ? -1 : 1;
    }
    return 0;
}

// The first of the rules' tie-breaks to separate a and b, -1 for none,
// with which of them it puts ahead.
int8_t separating(const Rules& rules, int16_t a, int16_t b, int& sign) {
    for (int8_t i = 0; i < rules.tiebreak_count; ++i) {
        sign = compare_by(rules.tiebreak[i], a, b);
        if (sign != 0) return static_cast<int8_t>(rules.tiebreak[i]);
    }
    sign = 0;
    return -1;
}

bool ranks_after(const Rules& rules, int16_t a, int16_t b) {
    int sign = 0;
    separating(rules, a, b, sign);
    return sign > 0;
}

// A stable insertion sort of each run of equal totals, which is short in
// any real season; the runs themselves keep their places.
void order_runs(const Rules& rules, const EntrantTable& table, RankOrder& order) {
    for (int16_t first = 0; first < table.count;) {
        int16_t last = static_cast<int16_t>(first + 1);
        while (last < table.count && table.points[order[last]] == table.points[order[first]])
            ++last;
        for (int16_t i = static_cast<int16_t>(first + 1); i < last; ++i) {
            const int16_t entrant = order[i];
            int16_t j = static_cast<int16_t>(i - 1);
            while (j >= first && ranks_after(rules, order[j], entrant)) {
                order[j + 1] = order[j];
                --j;
            }
            order[j + 1] = entrant;
        }
        first = last;
    }
}

void decide(const Rules& rules, const EntrantTable& table, SeasonTable& season,
            const RankOrder& order) {
    season.tie_breaks = rules.tiebreak_count > 0;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        season.decided_by[entrant] = -1;
        season.total_rank[entrant] = static_cast<int16_t>(position + 1);
        if (position == 0) continue;
        const int16_t above = order[position - 1];
        if (table.points[above] != table.points[entrant]) continue;
        int sign = 0;
        season.decided_by[entrant] = separating(rules, above, entrant, sign);
        if (sign == 0) season.total_rank[entrant] = season.total_rank[above];
    }
}

}  // namespace

void note_places(const EntrantTable& table, SeasonTable& season, int16_t course,
                 const RankOrder& order) {
    RankState state;
    const int16_t ranked = season.ranked[course];
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        season.place[entrant][course] =
            position < ranked ? shared_rank(state, position, table.records[entrant].total_ticks)
                              : int16_t{0};
    }
}

void break_ties(const Rules& rules, const EntrantTable& table, SeasonTable& season,
                RankOrder& order) {
    if (rules.tiebreak_count > 0) {
        fill_keys(table, season);
        order_runs(rules, table, order);
    }
    decide(rules, table, season, order);
}

void decide_rows(const Rules& rules, const EntrantTable& table, SeasonTable& season,
                 const RankOrder& order) {
    if (rules.tiebreak_count > 0) fill_keys(table, season);
    decide(rules, table, season, order);
}
