// The program driver: discovery of the entrants, the loop over the courses
// and the total ranking.
#ifndef ROVARANK_DRIVER_HPP
#define ROVARANK_DRIVER_HPP

#include <cstdint>
#include <cstdio>

#include "adjustments.hpp"
#include "entrant_list.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "report.hpp"
#include "rovarank/types.hpp"
#include "season.hpp"

/// Fills table with the first MAX_ENTRANTS files listed for "*.cd1" that
/// pass probe_record_file, with zero points; returns their count, or -1
/// after writing "ROVA data not found." to the console when there is none.
int16_t discover_entrants(EntrantTable& table);

/// Runs the whole season in the current directory on table, writing the
/// eight course tables and the total ranking to report; returns the entrant
/// count, or -1 when discovery or a course file stopped the run (its
/// diagnostic written).
int16_t run_rankings(EntrantTable& table, std::FILE* report);

/// Runs the season as the two-argument form does, handing each ordered
/// course and the total order to sink's writers in place of the text
/// report's (sink's begin and end are the caller's to call); returns as
/// the two-argument form.
int16_t run_rankings(EntrantTable& table, std::FILE* report, const ReportSink& sink);

/// Runs the season as the sink form does with sink's begin and end
/// writers too, the console held so that a diagnostic goes into the data
/// (held_console_text gives it afterwards); returns as run_rankings.
int16_t run_rankings_as_data(EntrantTable& table, std::FILE* out, const ReportSink& sink);

/// Runs the season on the program's own table and standard output; returns
/// as the two-argument form.
int16_t run_rankings();

/// What a whole run of the program came to.
struct ProgramResult {
    int16_t entrants;  // as run_rankings returns it
    int exit_status;   // 0, or 1 when the run stopped or the report could not be written
};

/// Runs the program as its executable does in the current directory:
/// readies the console, runs the season on standard output in format,
/// flushes it and puts the console back.  The text report's diagnostic goes
/// to the console (a terminal's line then ended); the data formats' goes
/// into the data and, with a line end, to standard error.  Returns the
/// entrant count and the exit status.
ProgramResult run_executable(ReportFormat format = ReportFormat::text);

/// Where a run of the data with rules writes the text report too, as the
/// text run would write it, from the same ranking of the season.
struct TextBeside {
    std::FILE* report = nullptr;    // the text report; none when null
    std::FILE* problems = nullptr;  // what the text run writes after it to standard error
    bool plain = false;             // as the run without rules writes it (the rules' defaults)
};

/// What a run of the program is asked for beyond the plain run.
struct RunRequest {
    ReportFormat format = ReportFormat::text;
    bool check = false;                 // list the problems, rank nothing
    RunRules rules;                     // not in force: the plain run
    const char* folder = ".";           // as the user named it, for the problems
    bool bom = false;                   // a UTF-8 byte-order mark before the output
    TextBeside text;                    // for JSON or CSV with rules: the text report as well
    const EntrantList* list = nullptr;  // the entrant list read, nullptr for none
    const char* list_label = ENTRANT_LIST_FILE;        // the list's file as messages name it
    const char* category = nullptr;                    // the one category to show, nullptr for all
    const AdjustmentTable* adjustments = nullptr;      // the corrections read, nullptr for none
    const char* adjustments_label = ADJUSTMENTS_FILE;  // their file as messages name it
};

/// Runs the program as run_executable does, after a byte-order mark when
/// the request asks for one, with the request's rules when
/// they are in force (the problems after a text report on standard error
/// with missing dns, in the data formats as "problems"), or its check:
/// every problem on standard output and a summary line, or one JSON object.
/// A run of the data with rules writes the request's text beside them too.
/// Returns the entrant count and the exit status: with missing dns 0
/// unless the results could not be written; with the check 1 when there is
/// a problem.
ProgramResult run_request(const RunRequest& request);

#endif
