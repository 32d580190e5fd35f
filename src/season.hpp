// The run with rules: every entrant with a course file, each course's
// results and the files without one, points by the league's rules and the
// totals of the best courses, written through a season sink.
#ifndef ROVARANK_SEASON_HPP
#define ROVARANK_SEASON_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "rovarank/types.hpp"
#include "rules.hpp"

/// What an entrant's file of one course gave.
enum class CourseStatus : uint8_t {
    ok,               // a result
    missing,          // no such file
    unreadable,       // it cannot be opened or read
    empty,            // it delivers no byte
    not_record_data,  // it lacks the magic
    short_header,     // it holds fewer bytes than a header
    impossible_time,  // a negative field, seconds of 60 or more, or ticks of 14 or more
};

/// Most course files a listing of the season takes in; further ones are a
/// problem of the folder.
constexpr int32_t MAX_COURSE_FILES = 2 * MAX_ENTRANTS * COURSE_COUNT;

/// Distinct reasons a season keeps for files that cannot be opened or read.
constexpr std::size_t MAX_REASONS = 8;
constexpr std::size_t REASON_SIZE = 96;

/// What the run with rules keeps beside the entrant table: each entrant's
/// status, points and counted scores of every course.
struct SeasonTable {
    int16_t ranked[COURSE_COUNT];  // entrants with a result on each course
    CourseStatus status[MAX_ENTRANTS][COURSE_COUNT];
    int16_t course_points[MAX_ENTRANTS][COURSE_COUNT];
    bool counted[MAX_ENTRANTS][COURSE_COUNT];
    int16_t standing[MAX_ENTRANTS][COURSE_COUNT];   // shared rank by the points after each course
    int8_t time[MAX_ENTRANTS][COURSE_COUNT][3];     // minutes, seconds, ticks as read
    uint8_t delivered[MAX_ENTRANTS][COURSE_COUNT];  // bytes of a short header
    uint8_t reason[MAX_ENTRANTS][COURSE_COUNT];     // index into reasons
    char reasons[MAX_REASONS][REASON_SIZE];
    std::size_t reason_count;
};

/// The course files a season's listing found, and the entrants they make:
/// those beyond MAX_ENTRANTS and the names left out stay here for the
/// problems.
struct SeasonFiles {
    DirEntry files[MAX_COURSE_FILES];
    int32_t file_count;
    bool overflow;                        // more course files than MAX_COURSE_FILES
    int32_t sorted[MAX_COURSE_FILES];     // files by folded base, course, name
    uint64_t sort_key[MAX_COURSE_FILES];  // each file's first folded bytes, for the sort
    uint16_t stem[MAX_COURSE_FILES];      // bytes of each file's name before its course digit
    int32_t entrants[MAX_COURSE_FILES];   // each entrant's file, in entrant order
    int32_t entrant_count;                // all of them, those beyond MAX_ENTRANTS too
    int32_t left_out[MAX_COURSE_FILES];   // a file of each name without a usable course 1 file
    int32_t left_out_count;
};

struct ProblemScope;

/// How a run with rules ended, as the data formats record it.
struct SeasonOutcome {
    int16_t entrants;              // entrants ranked, 0 when none was found
    bool complete;                 // every course and the total were ranked
    const char* diagnostic;        // what stopped the run, empty when nothing did
    const ProblemScope* problems;  // the season's problems
};

/// A writer of the results with rules: called before the run, after each
/// course is ordered (the ranked first, then the others in entrant order),
/// after the total order and at the end.
struct SeasonSink {
    void (*begin)(std::FILE* out, const Rules& rules);
    void (*course)(std::FILE* out, EntrantTable& table, const SeasonTable& season, int16_t course,
                   const RankOrder& order);
    void (*total)(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                  const RankOrder& order);
    void (*end)(std::FILE* out, const SeasonOutcome& outcome);
};

/// Lists the course files of the current folder into files and picks the
/// entrants: with rules.missing dns every name with a course file, else
/// every usable course 1 file; table gets the first MAX_ENTRANTS with zero
/// points.  Returns their count (0 when there is none); it cannot fail.
int16_t discover_season(const Rules& rules, EntrantTable& table, SeasonFiles& files);

/// Reads the file of course (0 to 7) for every entrant of table into its
/// record and season's status for that course, writing nothing; it cannot
/// fail.
void examine_course(EntrantTable& table, SeasonTable& season, int16_t course);

/// Runs the season in the current folder under rules, writing through
/// sink; returns the entrant count, or -1 when the run stopped (no entrant,
/// or with missing stop a course file, its diagnostic written to the
/// console).
int16_t run_season(EntrantTable& table, SeasonTable& season, SeasonFiles& files, const Rules& rules,
                   std::FILE* out, const SeasonSink& sink);

/// Returns the words of status as the data formats give it ("ok",
/// "missing", "not-record-data"...); it cannot fail.
const char* course_status_name(CourseStatus status);

#endif
