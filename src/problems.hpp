// The problems of a season: every file that gives an entrant no result or
// is left out, listed at once, as lines or as JSON, and the check that
// lists them without ranking.
#ifndef ROVARANK_PROBLEMS_HPP
#define ROVARANK_PROBLEMS_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "adjustments.hpp"
#include "entrant_list.hpp"
#include "rules.hpp"
#include "season.hpp"

/// The kinds of problem, in the order of their names in the data.
enum class ProblemKind : uint8_t {
    missing,
    unreadable,
    empty,
    not_record_data,
    short_header,
    impossible_time,
    no_course_1,
    beyond_512,
    name_rule,
    folder,
    unopenable,
    no_result,
    two_files,
    season_file_name,
    not_in_entrants,
    no_record_files,
    adjustment_without_result,
};

/// What a file the season file's name with ".txt" after it is told:
/// Notepad hides the extension it adds.
constexpr char MISNAMED_SEASON_FILE[] = "not read: the season file must be named rovarank.ini";

/// Bytes of a problem's message, with the NUL: room for the reasons and
/// for three file names.
constexpr std::size_t PROBLEM_MESSAGE_SIZE = REASON_SIZE + 3 * ENTRY_NAME_SIZE + 64;

/// One problem: whose, which course and file, and what is wrong.
struct Problem {
    ProblemKind kind;
    const char* name;  // the entrant's name, a left-out file's base, or the folder
    std::size_t name_length;
    int16_t course;    // 1 to 8, or 0 for none
    const char* file;  // the file's name, or nullptr for none
    char message[PROBLEM_MESSAGE_SIZE];
};

/// What the problems of a season are read from.
struct ProblemScope {
    const Rules& rules;
    EntrantTable& table;
    const SeasonTable& season;
    const SeasonFiles& files;
    const char* folder;                            // as the user named it, "." for the current one
    const EntrantList* list = nullptr;             // the entrant list in force, nullptr for none
    const ListMatch* match = nullptr;              // its lines matched to files' entrants
    const char* list_label = nullptr;              // the list's file as messages name it
    const AdjustmentTable* adjustments = nullptr;  // the corrections in force, nullptr for none
    const AdjustmentMatch* adjusted = nullptr;     // their lines matched to files' entrants
    const char* adjustments_label = nullptr;       // their file as messages name it
};

/// Called for each problem in turn.
using ProblemVisitor = void (*)(const Problem& problem, void* context);

/// Calls visit for every problem of scope (the folder's, then a season
/// file misnamed, then each entrant's in entrant order: its want of a line
/// in the entrant list, then by course each course's file and the other
/// spellings of it that no entrant reads; then the files left out and the
/// list's lines that name no record files, then the corrections of a
/// result that is not there, in the file's order); returns
/// their count; it cannot fail.
int32_t visit_problems(const ProblemScope& scope, ProblemVisitor visit, void* context);

/// Returns the name of kind as the data gives it ("not-record-data"); it
/// cannot fail.
const char* problem_kind_name(ProblemKind kind);

/// Writes every problem of scope to out, one line each ("ELSA: no course 5
/// file (ELSA.cd5)"), the folder's to err; returns their count; write
/// failures are kept for finish_report.
int32_t write_problem_lines(std::FILE* out, std::FILE* err, const ProblemScope& scope);

/// Writes the folder's problem of scope, when the listing of its files
/// failed, to err as "rovarank: FOLDER: what"; returns true when it wrote
/// one; write failures are kept for finish_report.
bool write_folder_failure(std::FILE* err, const ProblemScope& scope);

/// Writes every problem of scope to out as a JSON array of objects with
/// "name", "course", "file", "problem" and "message"; returns their count;
/// write failures are kept for finish_report.
int32_t write_problems_json(std::FILE* out, const ProblemScope& scope);

/// Lists the season's files and reads every course of every entrant into
/// season, writing nothing; returns the entrant count; it cannot fail.
int16_t examine_season(const Rules& rules, EntrantTable& table, SeasonTable& season,
                       SeasonFiles& files);

/// Reads every course of every entrant that discover_season already put in
/// table and files into season, writing nothing; returns the entrant
/// count; it cannot fail.
int16_t examine_discovered(EntrantTable& table, SeasonTable& season, const SeasonFiles& files);

#endif
