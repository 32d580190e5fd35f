#include "driver.hpp"

#include "categories.hpp"
#include "data_report.hpp"
#include "paired_sink.hpp"
#include "platform.hpp"
#include "problems.hpp"
#include "ranking.hpp"
#include "records.hpp"
#include "report.hpp"
#include "results_page.hpp"
#include "season_report.hpp"
#include "text.hpp"

namespace {

EntrantTable entrant_table;
SeasonTable season_table;
SeasonFiles season_files;
ListMatch list_match;
AdjustmentMatch adjustment_match;

// What discovery found before the run: the entrant count, -1 when the
// folder cannot be listed.
int16_t discovered = 0;

int16_t not_found() {
    console_write("ROVA data not found.");
    return -1;
}

int16_t run_as_data(const ReportSink& sink) {
    const int16_t entrants = run_rankings_as_data(entrant_table, stdout, sink);
    const char* diagnostic = held_console_text();
    if (diagnostic[0] != '\0') write_message(stderr, "%s\n", diagnostic);
    return entrants;
}

const SeasonSink& season_sink(ReportFormat format) {
    switch (format) {
        case ReportFormat::json:
            return SEASON_JSON_SINK;
        case ReportFormat::csv:
            return SEASON_CSV_SINK;
        case ReportFormat::grid:
            return GRID_SINK;
        case ReportFormat::html:
            return RESULTS_PAGE_SINK;
        case ReportFormat::text:
            break;
    }
    return SEASON_TEXT_SINK;
}

ProblemScope problem_scope(const RunRequest& request) {
    const bool matched = request.list != nullptr && discovered > 0;
    return {request.rules.rules,
            entrant_table,
            season_table,
            season_files,
            request.folder,
            request.list,
            matched ? &list_match : nullptr,
            request.list_label,
            discovered > 0 ? request.adjustments : nullptr,
            &adjustment_match,
            request.adjustments_label};
}

int16_t matching_fail(const char* label, const char* error) {
    write_message(stderr, "rovarank: %s:%s\nTry 'rovarank --help'.\n", shown_whole(label).c_str(),
                  error);
    return -1;
}

// The list and the corrections are matched before anything is written: a
// line that could be either of two entrants, an entrant listed twice or a
// correction for no entrant is the command line's to mend, as a wrong
// option is.
int16_t discover_for(const RunRequest& request) {
    season_table.list = request.list;
    season_table.adjustments = request.adjustments;
    season_table.adjusted = &adjustment_match;
    discovered = discover_season(request.rules.rules, entrant_table, season_files);
    if (discovered <= 0) return 0;
    char error[3 * LIST_FIELD_BYTES + 128];
    if (request.adjustments != nullptr &&
        match_adjustments(*request.adjustments, season_files, adjustment_match, error,
                          sizeof error) != 0)
        return matching_fail(request.adjustments_label, error);
    if (request.adjustments != nullptr &&
        check_time_sums(entrant_table, season_table, error, sizeof error) != 0)
        return matching_fail(request.adjustments_label, error);
    if (request.list == nullptr) return 0;
    if (match_entrant_list(*request.list, season_files, list_match, error, sizeof error) != 0)
        return matching_fail(request.list_label, error);
    for (int16_t e = 0; e < entrant_table.count; ++e)
        season_table.list_line[e] = list_match.line_of[e];
    return 0;
}

void skip_total(std::FILE*, const EntrantTable&, const SeasonTable&, const RankOrder&) {}

// With --category that category's standings stand in place of the total's.
SeasonSink shown_sink(const SeasonSink& sink, const RunRequest& request) {
    SeasonSink shown = sink;
    if (request.category != nullptr) shown.total = skip_total;
    return shown;
}

// Each category's standings after the total, the grid's only when asked
// for by name.
void write_category_standings(const RunRequest& request, const SeasonSink& sink, int16_t entrants) {
    if (entrants == -1 || request.list == nullptr) return;
    if (request.format == ReportFormat::grid && request.category == nullptr) return;
    write_categories(request.rules.rules, *request.list, entrant_table, season_table, season_files,
                     request.category, stdout, sink);
}

// The corrections in force close the text report, after the categories.
void write_text_adjustments(std::FILE* out, int16_t entrants) {
    if (entrants != -1) write_adjustment_lines(out, entrant_table, season_table);
}

// A season file saved by Notepad as rovarank.ini.txt sets no rule; a run
// that lists no problems says so, so the rules' absence is no surprise.
void say_misnamed_season_files() {
    for (const std::string& name : misnamed_season_files())
        write_message(stderr, "rovarank: %s: %s\n", name.c_str(), MISNAMED_SEASON_FILE);
}

// A season ranked without the files its problems name (missing dns) has
// them written after its text report, one line each.
void write_text_problems(std::FILE* out, const RunRequest& request, int16_t entrants) {
    if (entrants == -1 || request.rules.rules.missing != MissingRule::dns) return;
    write_problem_lines(out, out, problem_scope(request));
    std::fflush(out);
}

// With missing stop the run may end before a course is read; the problems
// then come from what the run read and from the files it never reached.
int16_t run_season_as_data(const RunRequest& request, const SeasonSink& data) {
    const Rules& rules = request.rules.rules;
    const TextBeside& text = request.text;
    const SeasonSink& text_sink = text.plain ? PLAIN_TEXT_SINK : SEASON_TEXT_SINK;
    const SeasonSink sink = shown_sink(
        text.report == nullptr ? data : pair_season_sinks(data, text_sink, text.report), request);
    hold_console_output(true);
    sink.begin(stdout, rules, season_table);
    const int16_t entrants =
        rank_season(entrant_table, season_table, season_files, rules, stdout, sink, discovered);
    write_category_standings(request, sink, entrants);
    const int16_t found = entrant_table.count;
    if (text.report != nullptr) write_text_problems(text.problems, request, entrants);
    const ProblemScope scope = problem_scope(request);
    if (rules.missing == MissingRule::stop) examine_after_stop(entrant_table, season_table);
    const char* failure = season_folder_failure(season_files);
    sink.end(stdout, {found, entrants != -1, failure ? failure : held_console_text(), &scope});
    if (text.report != nullptr) write_text_adjustments(text.report, entrants);
    hold_console_output(false);
    const char* diagnostic = held_console_text();
    if (!write_folder_failure(stderr, scope) && diagnostic[0] != '\0')
        write_message(stderr, "%s\n", diagnostic);
    return entrants;
}

// What the text report writes after the standings and the categories.
void end_text_report(const RunRequest& request, const SeasonSink& sink, int16_t entrants) {
    if (entrants == -1) return;
    const ProblemScope scope = problem_scope(request);
    sink.end(stdout, {entrant_table.count, true, "", &scope});
}

// The report first, then the problems of a season ranked without the
// files they name.
ProgramResult run_season_as_text(const RunRequest& request) {
    const Rules& rules = request.rules.rules;
    const SeasonSink sink = shown_sink(SEASON_TEXT_SINK, request);
    sink.begin(stdout, rules, season_table);
    const int16_t entrants =
        rank_season(entrant_table, season_table, season_files, rules, stdout, sink, discovered);
    write_category_standings(request, sink, entrants);
    end_text_report(request, sink, entrants);
    write_text_adjustments(stdout, entrants);
    const int16_t written = finish_report(stdout);
    if (entrants == -1 && !write_folder_failure(stderr, problem_scope(request)))
        close_console_line();
    write_text_problems(stderr, request, entrants);
    if (rules.missing != MissingRule::dns) say_misnamed_season_files();
    return {entrants, written == -1 || entrants == -1 ? 1 : 0};
}

ProgramResult run_check(const RunRequest& request) {
    const int16_t entrants = examine_discovered(entrant_table, season_table, season_files);
    const ProblemScope scope = problem_scope(request);
    int32_t problems = 0;
    if (request.format == ReportFormat::json) {
        report_format(stdout, "{\"entrants\":%d,\"problems\":", entrants);
        problems = write_problems_json(stdout, scope);
        report_text(stdout, "}\n");
    } else {
        problems = write_problem_lines(stdout, stderr, scope);
        report_format(stdout, "%d problem%s; %d entrant%s", static_cast<int>(problems),
                      problems == 1 ? "" : "s", entrants, entrants == 1 ? "" : "s");
        // Mid-season the courses to come are said apart, as no problem.
        if (entrants > 0 && season_table.raced_count < COURSE_COUNT)
            report_format(stdout, "; %d of %d courses raced", season_table.raced_count,
                          static_cast<int>(COURSE_COUNT));
        report_text(stdout, "\n");
    }
    const int16_t written = finish_report(stdout);
    return {entrants, written == -1 || problems > 0 ? 1 : 0};
}

}  // namespace

int16_t discover_entrants(EntrantTable& table) {
    if (find_first_entry("*.cd1", 0, table.entries[0]) != 0) return not_found();
    int16_t count = probe_record_file(table.entries[0].name) == 0 ? 1 : 0;
    // A rejected file's slot takes the next result, so entrants stay gapless.
    while (count < MAX_ENTRANTS && find_next_entry(table.entries[count]) == 0) {
        if (probe_record_file(table.entries[count].name) == 0) ++count;
    }
    if (count == 0) return not_found();
    table.count = count;
    for (int16_t entrant = 0; entrant < count; ++entrant) table.points[entrant] = 0;
    return count;
}

int16_t run_rankings(EntrantTable& table, std::FILE* report, const ReportSink& sink) {
    if (discover_entrants(table) == -1) return -1;
    RankOrder order;
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        if (load_course(table, course) != 0) return -1;
        order_course(table, order);
        sink.course(report, table, course, order);
    }
    order_total(table, order);
    sink.total(report, table, order);
    return table.count;
}

int16_t run_rankings(EntrantTable& table, std::FILE* report) {
    return run_rankings(table, report, TEXT_SINK);
}

// The count is cleared first, so a season without entrants says 0 however
// the table was used before; diagnostics are data here, not console text.
int16_t run_rankings_as_data(EntrantTable& table, std::FILE* out, const ReportSink& sink) {
    hold_console_output(true);
    table.count = 0;
    if (sink.begin != nullptr) sink.begin(out);
    const int16_t entrants = run_rankings(table, out, sink);
    if (sink.end != nullptr) sink.end(out, {table.count, entrants != -1, held_console_text()});
    hold_console_output(false);
    return entrants;
}

int16_t run_rankings() {
    return run_rankings(entrant_table, stdout);
}

namespace {

// The mark follows begin_console, which on Windows may give standard
// output a buffer, and so must come before any output.
void begin_output(bool bom) {
    begin_console();
    if (bom) report_text(stdout, "\xEF\xBB\xBF");
}

// The design's diagnostic names the file that stopped the run, not the
// ways past it; a user at a terminal is told them, beside standard output,
// whose bytes stay the design's.
void hint_past_the_stop() {
    if (entrant_table.count == 0 || !error_is_terminal()) return;
    write_message(stderr,
                  "rovarank: to rank with missing results as DNS, run rovarank --missing=dns; "
                  "to list every problem, rovarank --check\n");
}

ProgramResult run_plain(ReportFormat format, bool bom) {
    begin_output(bom);
    const int16_t entrants = format == ReportFormat::text
                                 ? run_rankings()
                                 : run_as_data(format == ReportFormat::json ? JSON_SINK : CSV_SINK);
    const int16_t written = finish_report(stdout);
    if (entrants == -1 && format == ReportFormat::text) close_console_line();
    say_misnamed_season_files();
    if (entrants == -1) hint_past_the_stop();
    end_console();
    return {entrants, entrants == -1 || written == -1 ? 1 : 0};
}

}  // namespace

ProgramResult run_executable(ReportFormat format) {
    return run_plain(format, false);
}

ProgramResult run_request(const RunRequest& request) {
    if (!request.check && !request.rules.in_force) return run_plain(request.format, request.bom);
    if (discover_for(request) != 0) return {0, USAGE_EXIT_STATUS};
    begin_output(request.bom);
    ProgramResult result{};
    if (request.check) {
        result = run_check(request);
    } else if (request.format == ReportFormat::text) {
        result = run_season_as_text(request);
    } else {
        const int16_t entrants = run_season_as_data(request, season_sink(request.format));
        if (request.format != ReportFormat::json) say_misnamed_season_files();
        const int16_t written = finish_report(stdout);
        result = {entrants, written == -1 || entrants == -1 ? 1 : 0};
    }
    end_console();
    return result;
}
