// The run with rules: every entrant with a course file, each course's
// results and the files without one, points by the league's rules and the
// totals of the best courses, written through a season sink.
#ifndef ROVARANK_SEASON_HPP
#define ROVARANK_SEASON_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "records.hpp"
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
    not_raced,        // no entrant has a file of the course: it is not raced yet
    dsq,              // a result the corrections take away
};

/// Most course files a season's listing takes in, far more than 512
/// entrants' eight courses; a folder with more is not ranked.  The fuzzing
/// build lowers it, so that its seasons reach it.
#ifndef ROVARANK_MAX_COURSE_FILES
#define ROVARANK_MAX_COURSE_FILES 65536
#endif
constexpr int32_t MAX_COURSE_FILES = ROVARANK_MAX_COURSE_FILES;

/// Bytes of the listed course files' names, their NULs included, that a
/// season's listing takes in; a folder whose names take more is not ranked.
constexpr std::size_t COURSE_NAME_BYTES = std::size_t{4} << 20;

/// Distinct reasons a season keeps for files that cannot be opened or read.
constexpr std::size_t MAX_REASONS = 8;
constexpr std::size_t REASON_SIZE = 96;

struct EntrantList;
struct AdjustmentTable;
struct AdjustmentMatch;

/// What the run with rules keeps beside the entrant table: each entrant's
/// status, points and counted scores of every course.
struct SeasonTable {
    bool raced[COURSE_COUNT];  // some entrant has a file of the course
    int16_t raced_count;
    int16_t ranked[COURSE_COUNT];  // entrants with a result on each course
    CourseStatus status[MAX_ENTRANTS][COURSE_COUNT];
    int16_t course_points[MAX_ENTRANTS][COURSE_COUNT];
    bool counted[MAX_ENTRANTS][COURSE_COUNT];
    int16_t so_far[MAX_ENTRANTS][COURSE_COUNT];     // the rules' total after each course
    int16_t standing[MAX_ENTRANTS][COURSE_COUNT];   // shared rank by so_far
    int8_t time[MAX_ENTRANTS][COURSE_COUNT][3];     // minutes, seconds, ticks as read
    int32_t ticks[MAX_ENTRANTS][COURSE_COUNT];      // each course's total ticks as ranked
    uint8_t delivered[MAX_ENTRANTS][COURSE_COUNT];  // bytes of a short header
    uint8_t reason[MAX_ENTRANTS][COURSE_COUNT];     // index into reasons
    char reasons[MAX_REASONS][REASON_SIZE];
    std::size_t reason_count;
    const EntrantList* list;             // the entrant list in force, nullptr for none
    int32_t list_line[MAX_ENTRANTS];     // each entrant's line of list, -1 for none
    int16_t courses_read;                // with missing stop, the courses read for every entrant
    int16_t stopped_by;                  // the entrant whose file of course courses_read stopped it
    HeaderRead stop_read;                // and how reading that file went
    const AdjustmentTable* adjustments;  // the corrections in force, nullptr for none
    const AdjustmentMatch* adjusted;     // each correction's entrant
    const char* void_reason[COURSE_COUNT];        // a cancelled course's reason, nullptr for none
    int16_t adjustment[MAX_ENTRANTS];             // points added to each total after best N
    int32_t penalty[MAX_ENTRANTS][COURSE_COUNT];  // seconds the corrections add to a result
    bool time_adjusted[MAX_ENTRANTS][COURSE_COUNT];  // a result with time lines, whatever their sum
    int16_t place[MAX_ENTRANTS][COURSE_COUNT];  // the rank each course's table shows, 0 for none
    int16_t total_rank[MAX_ENTRANTS];           // the rank the standings show, tie-breaks applied
    int8_t decided_by[MAX_ENTRANTS];  // the tie-break that put the row below the one above, -1
    bool tie_breaks;                  // a tie-break is in force
};

/// The longest time a result may show, in ticks: 127'59"13.
constexpr int32_t MAX_SHOWN_TICKS = (127 * 60 + 59) * TICKS_PER_SECOND + TICKS_PER_SECOND - 1;

/// One entrant of a season's listing: its file and the run of the sorted
/// listing that holds every file of its name ignoring ASCII case.
struct SeasonEntrant {
    int32_t file;   // index of the file whose name is the entrant's
    int32_t first;  // the run in sorted: sorted[first] to sorted[last - 1]
    int32_t last;
    bool lead;  // the first of its name's entrants, which its name's problems go with
};

/// How a season's listing went.
enum class ListingOutcome : uint8_t {
    listed,    // every course file is in
    failed,    // the folder cannot be listed
    too_many,  // more than MAX_COURSE_FILES, or their names past COURSE_NAME_BYTES
};

/// The course files a season's listing found, and the entrants they make:
/// those beyond MAX_ENTRANTS and the names left out stay here for the
/// problems.
struct SeasonFiles {
    char names[COURSE_NAME_BYTES];       // the files' names, each with its NUL
    std::size_t name_bytes;              // of names in use
    uint32_t name_at[MAX_COURSE_FILES];  // where each file's name starts in names
    int32_t file_count;
    ListingOutcome outcome;
    int32_t sorted[MAX_COURSE_FILES];          // files by folded base, course, name
    uint64_t sort_key[MAX_COURSE_FILES];       // each file's first folded bytes, for the sort
    uint16_t stem[MAX_COURSE_FILES];           // bytes of each file's name before its course digit
    bool read[MAX_COURSE_FILES];               // the file is one an entrant reads
    SeasonEntrant entrants[MAX_COURSE_FILES];  // in entrant order
    int32_t entrant_count;                     // all of them, those beyond MAX_ENTRANTS too
    int32_t left_out[MAX_COURSE_FILES];        // a file of each name that makes no entrant
    int32_t left_out_count;
};

/// Returns the name of file (0 to files.file_count - 1) as listed; it
/// cannot fail.
inline const char* course_file_name(const SeasonFiles& files, int32_t file) {
    return files.names + files.name_at[file];
}

struct ProblemScope;

/// How a run with rules ended, as the data formats record it.
struct SeasonOutcome {
    int16_t entrants;              // entrants ranked, 0 when none was found
    bool complete;                 // every course and the total were ranked
    const char* diagnostic;        // what stopped the run, empty when nothing did
    const ProblemScope* problems;  // the season's problems
};

struct CategoryStandings;

/// A writer of the results with rules: called before the run (the season
/// table holding the entrant list in force, if any), after each course is
/// ordered (the ranked first, then the others in entrant order), after the
/// total order, once for each category's standings after the total
/// (category may be nullptr for a writer that writes none) and at the end.
struct SeasonSink {
    void (*begin)(std::FILE* out, const Rules& rules, const SeasonTable& season);
    void (*course)(std::FILE* out, EntrantTable& table, const SeasonTable& season, int16_t course,
                   const RankOrder& order);
    void (*total)(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                  const RankOrder& order);
    void (*end)(std::FILE* out, const SeasonOutcome& outcome);
    void (*category)(std::FILE* out, const CategoryStandings& standings) = nullptr;
};

/// Lists the course files of the current folder into files and picks the
/// entrants: every usable course 1 file, and with rules.missing dns every
/// other name one of whose course files gives a result; table gets the
/// first MAX_ENTRANTS with zero points.  Returns their count (0 when there
/// is none), or -1 when the folder cannot be listed or holds too many
/// course files (files.outcome says which; table then holds none).
int16_t discover_season(const Rules& rules, EntrantTable& table, SeasonFiles& files);

/// Reads the file of course (0 to 7) for every entrant of table into its
/// record and season's status for that course (not_raced for all when
/// season's raced courses, set before, say it is not raced), writing
/// nothing; it cannot fail.
void examine_course(EntrantTable& table, SeasonTable& season, int16_t course);

/// Sets season's raced courses from the listing in files: a course is
/// raced when one of table's entrants has a file of it; it cannot fail.
void find_raced_courses(const EntrantTable& table, const SeasonFiles& files, SeasonTable& season);

/// Runs the season in the current folder under rules, writing through
/// sink; returns the entrant count, or -1 when the run stopped (no entrant,
/// or with missing stop a course file, its diagnostic written to the
/// console; or a folder that cannot be listed or holds too many course
/// files, which season_folder_failure tells, nothing written).
int16_t run_season(EntrantTable& table, SeasonTable& season, SeasonFiles& files, const Rules& rules,
                   std::FILE* out, const SeasonSink& sink);

/// Runs the season as run_season does, on the entrants that
/// discover_season already put in table and files (found, as it
/// returned), with the corrections of season.adjustments (matched by
/// season.adjusted) when it is not nullptr: a disqualified result taken
/// away before its course is ranked (status dsq), a void course ranked but
/// earning nothing and counting for no total, points lines added after
/// best N; returns as run_season.
int16_t rank_season(EntrantTable& table, SeasonTable& season, const SeasonFiles& files,
                    const Rules& rules, std::FILE* out, const SeasonSink& sink, int16_t found);

/// Orders the entrants of table on course (0 to 7) by the results that
/// season's status and ticks hold, the others after them, into order, and
/// gives each its points (none on a void course) and its standing so far
/// under rules, adding the points to table.points; it cannot fail.
void rank_course(const Rules& rules, EntrantTable& table, SeasonTable& season, int16_t course,
                 RankOrder& order);

/// Sets table.points to each entrant's total of its best courses under
/// rules and its points lines, marking the courses counted in season, and
/// orders the entrants by it into order; it cannot fail.
void rank_total(const Rules& rules, EntrantTable& table, SeasonTable& season, RankOrder& order);

/// Completes season's statuses after a run under missing stop that read
/// the courses its courses_read and stopped_by say: the files that run
/// read are judged from what it kept, the others read now; it cannot fail.
void examine_after_stop(EntrantTable& table, SeasonTable& season);

/// Checks, before any output, the time lines of table that season.adjusted
/// matched to the entrants of table: the result of each entrant and course
/// they add up for is read, and must stay from 0 to MAX_SHOWN_TICKS once
/// they are added; returns 0, or -1 with error (room bytes) set to "LINE:
/// what", naming the last line of the first result at fault in the file's
/// order.
int16_t check_time_sums(const EntrantTable& table, const SeasonTable& season, char* error,
                        std::size_t room);

/// Gives the run of files.sorted, first to last - 1, that holds the
/// listed files of entrant's course (0 to 7) in every spelling, in byte
/// order; the run is empty when there is none; it cannot fail.
void course_spellings(const SeasonFiles& files, const SeasonEntrant& entrant, int16_t course,
                      int32_t& first, int32_t& last);

/// Returns the file of the run first to last - 1 of files.sorted that an
/// entrant named as stem (its name up to its course digit) reads: the one
/// spelt so, else the first in byte order (as the systems resolve a name
/// absent as spelled); the run must not be empty.
int32_t spelling_read(const SeasonFiles& files, const char* stem, std::size_t length, int32_t first,
                      int32_t last);

/// Returns what stopped the latest listing of files before any entrant was
/// picked ("cannot be listed: Permission denied"), or nullptr when the
/// listing went through; it cannot fail.
const char* season_folder_failure(const SeasonFiles& files);

/// Returns the words of status as the data formats give it ("ok",
/// "missing", "not-record-data"...); it cannot fail.
const char* course_status_name(CourseStatus status);

#endif
