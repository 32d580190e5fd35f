#include "data_report.hpp"

#include <cstring>

#include "adjustments.hpp"
#include "categories.hpp"
#include "entrant_names.hpp"
#include "platform.hpp"
#include "problems.hpp"

// The data formats carry a held diagnostic whole.
static_assert(DATA_TEXT_LENGTH == HELD_CONSOLE_SIZE - 1, "a held diagnostic fits the data's text");

namespace {

// A packed date as the data formats give it: YYYY-MM-DD.
struct CivilDate {
    int year, month, day;
};

CivilDate civil_date(uint16_t date) {
    return {1980 + (date >> 9), (date >> 5) & 0x0F, date & 0x1F};
}

void write_json_name(std::FILE* out, const char* name) {
    char quoted[JSON_TEXT_SIZE];
    quote_json(name, base_name_length(name), quoted);
    report_text(out, quoted);
}

void write_csv_name(std::FILE* out, const char* name) {
    char field[CSV_TEXT_SIZE];
    quote_csv(name, base_name_length(name), field);
    report_text(out, field);
}

// One row of a table as both data formats write it.
struct DataRow {
    int16_t position;            // 0 for the first row
    int16_t rank;                // shared by equal values
    int16_t entrant;             // index in discovery order
    const char* name;            // the entry's listed name
    int16_t points;              // a course's points for the place, or the total
    int16_t points_so_far;       // after this course, in a course table
    const CourseRecord* record;  // nullptr in the total
    CivilDate date;
    const SeasonTable* season = nullptr;  // with rules, else nullptr
    CourseStatus status = CourseStatus::ok;
    int16_t course = 0;                           // the course of a course row, with rules
    const CategoryStandings* category = nullptr;  // the category whose standings hold the row
};

using RowWriter = void (*)(std::FILE* out, int16_t course, const DataRow& row);

// The rows of a course table as both data formats write them, each date
// the one taken from the file read, as in the text report.  Without rules (season nullptr) every
// entrant is ranked and a place earns the count of places from the last;
// with rules the ranked come first, the others without rank or date.
void write_course_rows(std::FILE* out, EntrantTable& table, const SeasonTable* season,
                       int16_t course, const RankOrder& order, RowWriter write) {
    const char digit = static_cast<char>('1' + course);
    const int16_t ranked = season != nullptr ? season->ranked[course] : table.count;
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        DirEntry& entry = table.entries[entrant];
        const CourseRecord& record = table.records[entrant];
        DataRow row{position,
                    0,
                    entrant,
                    entry.name,
                    season != nullptr ? season->course_points[entrant][course]
                                      : static_cast<int16_t>(table.count - position),
                    season != nullptr ? season->so_far[entrant][course] : table.points[entrant],
                    &record,
                    {},
                    season,
                    season != nullptr ? season->status[entrant][course] : CourseStatus::ok,
                    course};
        if (position < ranked) {
            refresh_date(entry, digit);
            row.rank = shared_rank(state, position, record.total_ticks);
            row.date = civil_date(entry.date);
        }
        write(out, course, row);
    }
}

// The total's rows, or a category's; with rules each row carries the
// season for its course points.
void write_total_rows(std::FILE* out, const EntrantTable& table, const SeasonTable* season,
                      const RankOrder& order, RowWriter write,
                      const CategoryStandings* category = nullptr) {
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        const int16_t points = table.points[entrant];
        const int16_t rank = season != nullptr
                                 ? shared_rank(state, position, season->total_rank[entrant])
                                 : shared_rank(state, position, points);
        DataRow row{position, rank, entrant, table.entries[entrant].name, points, points,
                    nullptr,  {},   season};
        row.category = category;
        write(out, COURSE_COUNT, row);
    }
}

// A row's entrant number in the season, a category's rows' too.
int16_t season_entrant(const DataRow& row) {
    return row.category == nullptr ? row.entrant : row.category->entrant[row.entrant];
}

// The CSV's first column: the course, "total" or "category".
const char* csv_table_name(const DataRow& row) {
    return row.category == nullptr ? "total" : "category";
}

void begin_json(std::FILE* out) {
    report_text(out, "{\"courses\":[");
}

// Digits of a number 0 to 9999, the most a course's points can be.
char* append_points(char* at, int points) {
    char digits[8];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + points % 10);
        points /= 10;
    } while (points > 0 && count < 4);
    while (count > 0) *at++ = digits[--count];
    return at;
}

char* append_text(char* at, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(at, text, length + 1);
    return at + length;
}

// Sixteen small values a row: written in one piece rather than as sixteen
// formatted writes.
void write_json_flags(std::FILE* out, const SeasonTable& season, int16_t entrant) {
    char text[160];
    char* at = append_text(text, ",\"course_points\":[");
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        if (k > 0) at = append_text(at, ",");
        at = append_points(at, season.course_points[entrant][k]);
    }
    at = append_text(at, "],\"counted\":[");
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        if (k > 0) at = append_text(at, ",");
        at = append_text(at, season.counted[entrant][k] ? "true" : "false");
    }
    append_text(at, "]");
    report_text(out, text);
}

// A row of standings ranked with a tie-break says which one put it below
// the row above; without one the row is as it always was.
void write_json_decision(std::FILE* out, const SeasonTable& season, int16_t entrant) {
    if (!season.tie_breaks) return;
    const int8_t decided_by = season.decided_by[entrant];
    if (decided_by < 0) return report_text(out, ",\"decided_by\":null");
    report_format(out, ",\"decided_by\":\"%s\"", tie_break_name(static_cast<TieBreak>(decided_by)));
}

// Without rules a row's pieces are the plain run's own; with rules the
// rank so far and the status follow in pieces of their own.
void write_json_result(std::FILE* out, const DataRow& row) {
    if (row.status != CourseStatus::ok) {
        report_format(out, ",\"time\":null,\"ticks\":null,\"points\":0,\"points_so_far\":%d,",
                      row.points_so_far);
        report_format(out, "\"rank_so_far\":%d,\"date\":null,\"status\":\"%s\"",
                      row.season->standing[row.entrant][row.course],
                      course_status_name(row.status));
        return;
    }
    const CourseRecord& record = *row.record;
    report_format(out, ",\"time\":\"%d'%.2d\\\"%.2d\",\"ticks\":%d,", record.minutes,
                  record.seconds, hundredths_of_ticks(record.ticks), record.total_ticks);
    if (row.season == nullptr) {
        report_format(out, "\"points\":%d,\"points_so_far\":%d,\"date\":\"%04d-%02d-%02d\"",
                      row.points, row.points_so_far, row.date.year, row.date.month, row.date.day);
        return;
    }
    report_format(out, "\"points\":%d,\"points_so_far\":%d,\"rank_so_far\":%d,", row.points,
                  row.points_so_far, row.season->standing[row.entrant][row.course]);
    report_format(out, "\"date\":\"%04d-%02d-%02d\",\"status\":\"ok\"", row.date.year,
                  row.date.month, row.date.day);
}

// With corrections in force: the seconds added to a course result (none
// to a result taken away, whose times change nothing), and the points
// added to a total.
int32_t row_penalty(const DataRow& row) {
    return row.status == CourseStatus::ok ? row.season->penalty[row.entrant][row.course] : 0;
}

bool corrected(const DataRow& row) {
    return row.season != nullptr && corrections_shown(*row.season);
}

void write_json_penalty(std::FILE* out, const DataRow& row) {
    if (corrected(row)) report_format(out, ",\"penalty\":%d", static_cast<int>(row_penalty(row)));
}

void write_json_adjustment(std::FILE* out, const DataRow& row) {
    if (corrected(row))
        report_format(out, ",\"adjustment\":%d", row.season->adjustment[row.entrant]);
}

// Each formatted piece stays under the 64 bytes a formatted write may take.
void write_json_row(std::FILE* out, int16_t, const DataRow& row) {
    const char* comma = row.position == 0 ? "" : ",";
    if (row.status == CourseStatus::ok)
        report_format(out, "%s{\"rank\":%d,\"entrant\":%d,\"name\":", comma, row.rank,
                      season_entrant(row));
    else
        report_format(out, "%s{\"rank\":null,\"entrant\":%d,\"name\":", comma, row.entrant);
    write_json_name(out, row.name);
    if (row.season != nullptr) write_json_list_members(out, row.name, *row.season, row.entrant);
    if (row.record != nullptr) {
        write_json_result(out, row);
        write_json_penalty(out, row);
        return report_text(out, "}");
    }
    if (row.season == nullptr) return report_format(out, ",\"points\":%d}", row.points);
    report_format(out, ",\"points\":%d", row.points);
    write_json_flags(out, *row.season, row.entrant);
    write_json_adjustment(out, row);
    write_json_decision(out, *row.season, row.entrant);
    report_text(out, "}");
}

void print_course_json(std::FILE* out, EntrantTable& table, int16_t course,
                       const RankOrder& order) {
    report_format(out, "%s{\"course\":%d,\"results\":[", course == 0 ? "" : ",", course + 1);
    write_course_rows(out, table, nullptr, course, order, write_json_row);
    report_text(out, "]}");
}

void print_total_json(std::FILE* out, const EntrantTable& table, const RankOrder& order) {
    report_text(out, "],\"total\":[");
    write_total_rows(out, table, nullptr, order, write_json_row);
    report_text(out, "]");
}

void write_json_text(std::FILE* out, const char* text, std::size_t length) {
    char quoted[JSON_TEXT_SIZE];
    quote_json(text, length, quoted);
    report_text(out, quoted);
}

// The total's writer closes the courses' list; a stopped run closes it here.
void write_json_outcome(std::FILE* out, const RunOutcome& outcome) {
    report_format(out, ",\"complete\":%s,\"entrants\":%d,\"diagnostic\":",
                  outcome.complete ? "true" : "false", outcome.entrants);
    if (outcome.diagnostic[0] == '\0')
        report_text(out, "null");
    else
        write_json_text(out, outcome.diagnostic, std::strlen(outcome.diagnostic));
}

void end_json_members(std::FILE* out, const RunOutcome& outcome) {
    if (!outcome.complete) report_text(out, "],\"total\":null");
    write_json_outcome(out, outcome);
}

void end_json(std::FILE* out, const RunOutcome& outcome) {
    end_json_members(out, outcome);
    report_text(out, "}\n");
}

// CR LF by the standard on every system, so the stream must not add a CR.
void begin_csv(std::FILE* out) {
    use_binary_report(out);
    report_text(out, "table,rank,name,time,ticks,points,date\r\n");
}

// A CSV row up to its status, without its line end.
void write_csv_row_start(std::FILE* out, int16_t course, const DataRow& row) {
    if (row.record == nullptr) {
        report_format(out, "%s,%d,", csv_table_name(row), row.rank);
        write_csv_name(out, row.name);
        report_format(out, ",,,%d,%s", row.points, row.season == nullptr ? "" : ",");
        return;
    }
    if (row.status != CourseStatus::ok) {
        report_format(out, "%d,,", course + 1);
        write_csv_name(out, row.name);
        report_format(out, ",,,0,,%s", course_status_name(row.status));
        return;
    }
    const CourseRecord& record = *row.record;
    report_format(out, "%d,%d,", course + 1, row.rank);
    write_csv_name(out, row.name);
    report_format(out, ",\"%d'%.2d\"\"%.2d\",%d,", record.minutes, record.seconds,
                  hundredths_of_ticks(record.ticks), record.total_ticks);
    report_format(out, "%d,%04d-%02d-%02d%s", row.points, row.date.year, row.date.month,
                  row.date.day, row.season == nullptr ? "" : ",ok");
}

// With rules every row ends in a status (the total's empty), with a list
// in force its fields after that, and with corrections a course row's
// penalty (the total's empty).
void write_csv_row(std::FILE* out, int16_t course, const DataRow& row) {
    write_csv_row_start(out, course, row);
    if (row.season == nullptr) return report_text(out, "\r\n");
    write_csv_list_fields(out, row.name, *row.season, row.entrant);
    if (corrected(row) && row.record != nullptr)
        report_format(out, ",%d", static_cast<int>(row_penalty(row)));
    else if (corrected(row))
        report_text(out, ",");
    report_text(out, "\r\n");
}

void print_course_csv(std::FILE* out, EntrantTable& table, int16_t course, const RankOrder& order) {
    write_course_rows(out, table, nullptr, course, order, write_csv_row);
}

void print_total_csv(std::FILE* out, const EntrantTable& table, const RankOrder& order) {
    write_total_rows(out, table, nullptr, order, write_csv_row);
}

// The tie-breaks in the order they are tried, [] for none.
void write_json_tie_breaks(std::FILE* out, const Rules& rules) {
    report_text(out, ",\"tiebreak\":[");
    for (int8_t i = 0; i < rules.tiebreak_count; ++i)
        report_format(out, "%s\"%s\"", i == 0 ? "" : ",", tie_break_name(rules.tiebreak[i]));
    report_text(out, "]");
}

void write_json_rules(std::FILE* out, const Rules& rules) {
    report_format(out, ",\"rules\":{\"missing\":\"%s\",\"ties\":\"%s\",\"points\":",
                  rules.missing == MissingRule::dns ? "dns" : "stop",
                  rules.ties == TieRule::share ? "share" : "place");
    if (rules.points_count == 0) report_text(out, "\"design\"");
    for (int16_t place = 0; place < rules.points_count; ++place)
        report_format(out, "%s%d", place == 0 ? "[" : ",", rules.points[place]);
    if (rules.points_count > 0) report_text(out, "]");
    report_format(out, ",\"best\":%d", rules.best);
    write_json_tie_breaks(out, rules);
    report_text(out, "}");
}

void begin_season_json(std::FILE* out, const Rules& rules, const SeasonTable&) {
    report_text(out, "{\"title\":");
    if (rules.has_title)
        write_json_text(out, rules.title, std::strlen(rules.title));
    else
        report_text(out, "null");
    write_json_rules(out, rules);
    report_text(out, ",\"courses\":[");
}

// With corrections in force a course says whether it is void, and why.
void write_json_void(std::FILE* out, const SeasonTable& season, int16_t course) {
    if (!corrections_shown(season)) return;
    const char* reason = season.void_reason[course];
    report_text(out, ",\"void\":");
    if (reason == nullptr) return report_text(out, "null");
    write_json_text(out, reason, std::strlen(reason));
}

void print_season_course_json(std::FILE* out, EntrantTable& table, const SeasonTable& season,
                              int16_t course, const RankOrder& order) {
    report_format(out, "%s{\"course\":%d,\"raced\":%s", course == 0 ? "" : ",", course + 1,
                  season.raced[course] ? "true" : "false");
    write_json_void(out, season, course);
    report_text(out, ",\"results\":[");
    if (season.raced[course]) write_course_rows(out, table, &season, course, order, write_json_row);
    report_text(out, "]}");
}

// With a list in force the categories follow the total, each writer
// adding its own; the end closes them, or gives none when the run stopped.
void print_season_total_json(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                             const RankOrder& order) {
    report_text(out, "],\"total\":[");
    write_total_rows(out, table, &season, order, write_json_row);
    report_text(out, season.list != nullptr ? "],\"categories\":[" : "]");
}

void print_category_json(std::FILE* out, const CategoryStandings& standings) {
    report_text(out, standings.index == 0 ? "{\"category\":" : ",{\"category\":");
    write_json_text(out, standings.name, std::strlen(standings.name));
    report_text(out, ",\"total\":[");
    write_total_rows(out, standings.table, &standings.season, standings.order, write_json_row,
                     &standings);
    report_text(out, "]}");
}

// A line's entrant: its number and file name once matched to one of the
// entrants ranked, else none and the name as the file gives it ("*").
void write_json_adjusted_entrant(std::FILE* out, const ProblemScope& scope, int32_t index) {
    const Adjustment& line = scope.season.adjustments->lines[index];
    const int32_t entrant = scope.adjustments != nullptr ? scope.adjusted->entrant_of[index] : -1;
    if (entrant < 0 || entrant >= scope.table.count) {
        report_text(out, "\"entrant\":null,\"name\":");
        return write_json_text(out, line.entrant, std::strlen(line.entrant));
    }
    report_format(out, "\"entrant\":%d,\"name\":", static_cast<int>(entrant));
    write_json_name(out, scope.table.entries[entrant].name);
}

const char* const ACTION_NAMES[] = {"time", "dsq", "void", "points"};

void write_json_adjustment_line(std::FILE* out, const ProblemScope& scope, int32_t index) {
    const Adjustment& line = scope.season.adjustments->lines[index];
    report_format(out, "%s{\"line\":%d,", index == 0 ? "" : ",", static_cast<int>(line.line));
    write_json_adjusted_entrant(out, scope, index);
    if (line.course < 0)
        report_text(out, ",\"course\":null");
    else
        report_format(out, ",\"course\":%d", line.course + 1);
    report_format(out,
                  ",\"action\":\"%s\",\"value\":", ACTION_NAMES[static_cast<int>(line.action)]);
    const bool valued =
        line.action == AdjustmentAction::time || line.action == AdjustmentAction::points;
    if (valued)
        report_format(out, "%d", line.value);
    else
        report_text(out, "null");
    report_text(out, ",\"reason\":");
    write_json_text(out, line.reason, std::strlen(line.reason));
    report_text(out, "}");
}

// The corrections in force, in the file's order, whether or not the run
// got through.
void write_json_adjustments(std::FILE* out, const ProblemScope& scope) {
    if (!corrections_shown(scope.season)) return;
    report_text(out, ",\"adjustments\":[");
    for (int32_t i = 0; i < scope.season.adjustments->count; ++i)
        write_json_adjustment_line(out, scope, i);
    report_text(out, "]");
}

void end_season_json(std::FILE* out, const SeasonOutcome& outcome) {
    const bool listed = outcome.problems->list != nullptr;
    if (!outcome.complete) report_text(out, "],\"total\":null");
    if (listed) report_text(out, outcome.complete ? "]" : ",\"categories\":[]");
    write_json_adjustments(out, *outcome.problems);
    write_json_outcome(out, {outcome.entrants, outcome.complete, outcome.diagnostic});
    report_text(out, ",\"problems\":");
    write_problems_json(out, *outcome.problems);
    report_text(out, "}\n");
}

void begin_season_csv(std::FILE* out, const Rules&, const SeasonTable& season) {
    use_binary_report(out);
    report_text(out, "table,rank,name,time,ticks,points,date,status");
    write_csv_list_header(out, season);
    report_text(out, corrections_shown(season) ? ",penalty\r\n" : "\r\n");
}

void print_season_course_csv(std::FILE* out, EntrantTable& table, const SeasonTable& season,
                             int16_t course, const RankOrder& order) {
    if (season.raced[course]) write_course_rows(out, table, &season, course, order, write_csv_row);
}

void print_season_total_csv(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                            const RankOrder& order) {
    write_total_rows(out, table, &season, order, write_csv_row);
}

void print_category_csv(std::FILE* out, const CategoryStandings& standings) {
    write_total_rows(out, standings.table, &standings.season, standings.order, write_csv_row,
                     &standings);
}

void end_season_csv(std::FILE*, const SeasonOutcome&) {}

void begin_grid(std::FILE* out, const Rules&, const SeasonTable& season) {
    use_binary_report(out);
    report_text(out, "rank,name");
    write_csv_list_header(out, season);
    report_text(out, ",course_1,course_2,course_3,course_4,course_5,course_6,course_7,course_8");
    report_text(out, corrections_shown(season) ? ",adjustment,total\r\n" : ",total\r\n");
}

void print_grid_course(std::FILE*, EntrantTable&, const SeasonTable&, int16_t, const RankOrder&) {}

// A dropped score in brackets, which no spreadsheet reads as a number
// ("(12)" is -12 to one that reads accounting notation), no result and a
// void course as an empty field, a disqualification DSQ whether counted
// or dropped, as the text grid shows it.
void write_grid_cell(std::FILE* out, const SeasonTable& season, int16_t entrant, int16_t course) {
    const CourseStatus status = season.status[entrant][course];
    if (season.void_reason[course] != nullptr)
        report_text(out, ",");
    else if (status == CourseStatus::dsq)
        report_text(out, ",DSQ");
    else if (status != CourseStatus::ok)
        report_text(out, ",");
    else
        report_format(out, season.counted[entrant][course] ? ",%d" : ",[%d]",
                      season.course_points[entrant][course]);
}

void write_grid_row(std::FILE* out, int16_t, const DataRow& row) {
    const SeasonTable& season = *row.season;
    report_format(out, "%d,", row.rank);
    write_csv_name(out, row.name);
    write_csv_list_fields(out, row.name, season, row.entrant);
    for (int16_t k = 0; k < COURSE_COUNT; ++k) write_grid_cell(out, season, row.entrant, k);
    if (corrections_shown(season)) report_format(out, ",%d", season.adjustment[row.entrant]);
    report_format(out, ",%d\r\n", row.points);
}

void print_grid_total(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                      const RankOrder& order) {
    write_total_rows(out, table, &season, order, write_grid_row);
}

void print_grid_category(std::FILE* out, const CategoryStandings& standings) {
    write_total_rows(out, standings.table, &standings.season, standings.order, write_grid_row,
                     &standings);
}

}  // namespace

const SeasonSink SEASON_JSON_SINK = {begin_season_json, print_season_course_json,
                                     print_season_total_json, end_season_json, print_category_json};

const SeasonSink SEASON_CSV_SINK = {begin_season_csv, print_season_course_csv,
                                    print_season_total_csv, end_season_csv, print_category_csv};

const SeasonSink GRID_SINK = {begin_grid, print_grid_course, print_grid_total, end_season_csv,
                              print_grid_category};

const ReportSink JSON_SINK = {begin_json, print_course_json, print_total_json, end_json};

const ReportSink CSV_SINK = {begin_csv, print_course_csv, print_total_csv, nullptr};
