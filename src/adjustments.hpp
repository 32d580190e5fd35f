// The league's corrections (adjustments.csv): time penalties,
// disqualifications, cancelled courses and points added or taken off, each
// with its reason, read into a fixed table and matched to the season's
// entrants.  The record files stay as they are.
//
// The reading and the matching check each line on its own and the lines
// against each other; what they cannot check, the sum of the time lines
// of one result against that result's time (which must not become
// negative), is the season's to check before the run (check_time_sums).
#ifndef ROVARANK_ADJUSTMENTS_HPP
#define ROVARANK_ADJUSTMENTS_HPP

#include <cstddef>
#include <cstdint>

#include "season.hpp"

/// Most correction lines a file holds.
constexpr int32_t MAX_ADJUSTMENTS = 10000;

/// Most bytes of a field of the file's own columns.
constexpr std::size_t ADJUSTMENT_FIELD_BYTES = 200;

/// Most seconds one time line adds or takes off, and most points one
/// points line does.
constexpr int16_t MAX_TIME_ADJUSTMENT = 3600;
constexpr int16_t MAX_POINTS_ADJUSTMENT = 10000;

/// What a line does: adds seconds to a result, takes a result away, cancels
/// a course for everyone, or adds points to a total after best N.
enum class AdjustmentAction : uint8_t { time, dsq, void_course, points };

/// One correction as the file gives it.
struct Adjustment {
    int32_t line;  // the file's line it starts on, the header being line 1
    AdjustmentAction action;
    int8_t course;                             // 0 to 7; -1 with points, which name none
    bool everyone;                             // the entrant is '*' (with void alone)
    int16_t value;                             // seconds with time, points with points, else 0
    char entrant[ADJUSTMENT_FIELD_BYTES + 1];  // as given, '*' for everyone
    char reason[ADJUSTMENT_FIELD_BYTES + 1];
};

/// A corrections file as read: its lines in the file's order.
struct AdjustmentTable {
    int32_t count;
    Adjustment lines[MAX_ADJUSTMENTS];
};

/// Returns whether season has corrections its writers show: a file of
/// corrections in force holding at least one line (one of none ranks and
/// writes as the same rules without it); it cannot fail.
inline bool corrections_shown(const SeasonTable& season) {
    return season.adjustments != nullptr && season.adjustments->count > 0;
}

/// Reads the corrections in text (length bytes, a CSV text read as the
/// entrant list is, with a header line naming the columns entrant, course,
/// action, value and reason in any order and letter case, others read past
/// and kept nowhere) into table; returns 0, or -1 with error (room bytes)
/// set to "LINE: what" for the first line at fault ("3: unknown action
/// 'dsk' (time, dsq, void or points)", "5: course 4 is void twice (line
/// 2)").  A disqualification given twice is the matching's to find, since
/// two spellings may name one entrant.
int16_t read_adjustments(const char* text, std::size_t length, AdjustmentTable& table, char* error,
                         std::size_t room);

/// Which of a season's entrants each line of a table names.
struct AdjustmentMatch {
    int32_t
        entrant_of[MAX_ADJUSTMENTS];  // by line; an entrant of SeasonFiles::entrants, -1 for '*'
};

/// Matches each line of table to the entrant of files it names, as the
/// entrant list's lines are matched (as spelled, else ignoring ASCII case);
/// returns 0, or -1 with error (room bytes) set to "LINE: what" for an
/// unknown entrant ("4: no entrant 'BJRON'"), a name that could be either
/// of two entrants, one entrant disqualified twice on one course ("6:
/// ASTRID is disqualified on course 2 twice (line 3)"), or one entrant's
/// points lines adding up to more than MAX_POINTS_ADJUSTMENT either way
/// (naming the last of them).
int16_t match_adjustments(const AdjustmentTable& table, const SeasonFiles& files,
                          AdjustmentMatch& match, char* error, std::size_t room);

#endif
