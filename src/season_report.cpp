#include "season_report.hpp"

#include <cstdio>
#include <cstring>

#include "adjustments.hpp"
#include "categories.hpp"
#include "entrant_names.hpp"
#include "report.hpp"
#include "sink.hpp"
#include "text.hpp"
#include "tiebreak.hpp"

namespace {

// The rows a tie-break put below the row above, as the lines after the
// standings give them: the grids are written before the lines, and a
// category's table is gone once the next one is ranked, so each line is
// kept as shown.
struct TieBreakLine {
    const char* category;  // the category whose standings hold the rows, nullptr for the total
    char text[2 * SHOWN_NAME_SIZE + 32];
};

TieBreakLine tie_break_lines[2 * MAX_ENTRANTS];
int16_t tie_break_line_count = 0;

void keep_tie_break_line(const EntrantTable& table, const SeasonTable& season, int16_t above,
                         int16_t entrant, const char* category) {
    if (tie_break_line_count == 2 * MAX_ENTRANTS) return;
    TieBreakLine& line = tie_break_lines[tie_break_line_count++];
    char ahead[SHOWN_NAME_SIZE];
    char behind[SHOWN_NAME_SIZE];
    shown_name(table, season, above, ahead);
    shown_name(table, season, entrant, behind);
    line.category = category;
    std::snprintf(line.text, sizeof line.text, "%s ahead of %s: %s", ahead, behind,
                  tie_break_name(static_cast<TieBreak>(season.decided_by[entrant])));
}

void keep_tie_break_lines(const EntrantTable& table, const SeasonTable& season,
                          const RankOrder& order, const char* category) {
    for (int16_t position = 1; position < table.count; ++position) {
        if (season.decided_by[order[position]] >= 0)
            keep_tie_break_line(table, season, order[position - 1], order[position], category);
    }
}

// After the standings and the categories, under a heading of their own.
void write_tie_break_lines(std::FILE* out) {
    if (tie_break_line_count > 0) report_text(out, "\nTie-breaks\n");
    for (int16_t i = 0; i < tie_break_line_count; ++i) {
        const TieBreakLine& line = tie_break_lines[i];
        if (line.category != nullptr) {
            char shown[3 * LIST_FIELD_BYTES + 1];
            shown_text(line.category, std::strlen(line.category), shown, sizeof shown);
            report_text(out, "Category ");
            report_text(out, shown);
            report_text(out, ": ");
        }
        report_text(out, line.text);
        report_text(out, "\n");
    }
    tie_break_line_count = 0;
}

void begin_text(std::FILE* out, const Rules& rules, const SeasonTable&) {
    tie_break_line_count = 0;
    if (!rules.has_title) return;
    report_text(out, rules.title);
    report_text(out, "\n");
}

// A course no entrant has a file of yet is a heading and a line.
void write_not_raced(std::FILE* out, int16_t course) {
    report_format(out, "\nCOURSE %d\nNot raced yet\n", course + 1);
}

// A void course's reason under its heading, shown as a title is, since
// it comes from a file the organiser edits by hand.
void write_season_course_heading(std::FILE* out, const SeasonTable& season, int16_t course,
                                 int width) {
    const char* reason = season.void_reason[course];
    if (reason == nullptr) return write_course_heading(out, course, width);
    char shown[3 * ADJUSTMENT_FIELD_BYTES + 1];
    shown_text(reason, std::strlen(reason), shown, sizeof shown);
    report_format(out, "\nCOURSE %d\nVoid: ", course + 1);
    report_text(out, shown);
    report_text(out, "\n");
    write_course_columns(out, width);
}

// A result whose time the corrections changed says so after its date.
void write_result_columns(std::FILE* out, EntrantTable& table, const SeasonTable& season,
                          int16_t entrant, int16_t course) {
    if (corrections_shown(season) && season.time_adjusted[entrant][course])
        return write_time_and_marked_date(out, table, entrant, course, " *");
    write_time_and_date(out, table, entrant, course);
}

void print_course_text(std::FILE* out, EntrantTable& table, const SeasonTable& season,
                       int16_t course, const RankOrder& order) {
    if (!season.raced[course]) return write_not_raced(out, course);
    const int width = name_column_width(table, season);
    write_season_course_heading(out, season, course, width);
    RankState state;
    const int16_t ranked = season.ranked[course];
    for (int16_t position = 0; position < ranked; ++position) {
        const int16_t entrant = order[position];
        write_rank_field(out, state, position, table.records[entrant].total_ticks);
        write_entrant_name_column(out, table, season, entrant, width);
        write_result_columns(out, table, season, entrant, course);
    }
    for (int16_t position = ranked; position < table.count; ++position) {
        const int16_t entrant = order[position];
        report_text(out, "     -  ");
        write_entrant_name_column(out, table, season, entrant, width);
        report_text(out,
                    season.status[entrant][course] == CourseStatus::dsq ? "  DSQ\n" : "  DNS\n");
    }
}

// Each course's cell is seven columns, so even "(1000)" keeps the grid in
// 80.  A void course counts for no one, so its cells are as blank as a
// course not raced; a disqualification reads DSQ whether best N counts or
// drops its nothing, as a missing result reads "-".
void write_grid_cell(std::FILE* out, const SeasonTable& season, int16_t entrant, int16_t course) {
    const int points = season.course_points[entrant][course];
    if (!season.raced[course] || season.void_reason[course] != nullptr)
        report_text(out, "       ");
    else if (season.status[entrant][course] == CourseStatus::dsq)
        report_text(out, "    DSQ");
    else if (season.status[entrant][course] != CourseStatus::ok)
        report_text(out, "      -");
    else if (season.counted[entrant][course])
        report_format(out, " %6d", points);
    else {
        char dropped[16];
        std::snprintf(dropped, sizeof dropped, "(%d)", points);
        report_format(out, " %6s", dropped);
    }
}

// The grid's header line and rule: 80 columns with the name column's 8,
// wider with a wider one.
void write_grid_heading(std::FILE* out, int name_width) {
    const int wider = name_width - NAME_COLUMN_WIDTH;
    report_text(out, "  Rank    Name");
    write_repeated(out, wider);
    report_text(out, "        1      2      3      4      5      6      7      8   Total\n");
    write_repeated(out, 80 + wider, "-");
    report_text(out, "\n");
}

// The total's grid and each category's, under their headings.
void write_standings_grid(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                          const RankOrder& order) {
    const int width = name_column_width(table, season);
    write_grid_heading(out, width);
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        write_rank_field(out, state, position, season.total_rank[entrant]);
        write_entrant_name_column(out, table, season, entrant, width);
        for (int16_t course = 0; course < COURSE_COUNT; ++course)
            write_grid_cell(out, season, entrant, course);
        report_format(out, "  %6d\n", table.points[entrant]);
    }
}

void print_total_text(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                      const RankOrder& order) {
    report_text(out, "\nTotal Ranking\n");
    write_standings_grid(out, table, season, order);
    keep_tie_break_lines(table, season, order, nullptr);
}

// The list holds no control character, but a line separator would still
// break the heading, as in a title.
void print_category_text(std::FILE* out, const CategoryStandings& standings) {
    char shown[3 * LIST_FIELD_BYTES + 1];
    shown_text(standings.name, std::strlen(standings.name), shown, sizeof shown);
    report_text(out, "\nCategory ");
    report_text(out, shown);
    report_text(out, "\n");
    write_standings_grid(out, standings.table, standings.season, standings.order);
    keep_tie_break_lines(standings.table, standings.season, standings.order, standings.name);
}

void end_text(std::FILE* out, const SeasonOutcome&) {
    write_tie_break_lines(out);
}

void begin_plain(std::FILE*, const Rules&, const SeasonTable&) {
    tie_break_line_count = 0;
}

// An entrant list puts the rules in force, so with one the text run writes
// the rules' report, display names and all.
void print_course_plain(std::FILE* out, EntrantTable& table, const SeasonTable& season,
                        int16_t course, const RankOrder& order) {
    if (season.list != nullptr || corrections_shown(season))
        return print_course_text(out, table, season, course, order);
    if (!season.raced[course]) return write_not_raced(out, course);
    TEXT_SINK.course(out, table, course, order);
}

// Mid-season no run without rules gets this far: the rules' own grid
// stands in, as the default rules given on the command line print it.
void print_total_plain(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                       const RankOrder& order) {
    if (season.raced_count < COURSE_COUNT || season.list != nullptr || corrections_shown(season) ||
        season.tie_breaks)
        return print_total_text(out, table, season, order);
    TEXT_SINK.total(out, table, order);
}

// The name column of a correction's line: the entrant as the report shows
// it, "*" for everyone, and one beyond the entrants ranked as the file
// spells it.
void write_adjusted_name(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                         const Adjustment& line, int32_t entrant, int width) {
    if (entrant >= 0 && entrant < table.count)
        return write_entrant_name_column(out, table, season, static_cast<int16_t>(entrant), width);
    char shown[3 * ADJUSTMENT_FIELD_BYTES + 1];
    const std::size_t length =
        shown_text(line.entrant, std::strlen(line.entrant), shown, sizeof shown);
    char column[3 * ADJUSTMENT_FIELD_BYTES + WIDEST_NAME_COLUMN + 8];
    format_shown_column(shown, length, width, column, sizeof column);
    report_text(out, column);
}

// What a line does, in the words of the file: "time +10 s", "dsq",
// "void", "points -5".
void write_adjustment_action(std::FILE* out, const Adjustment& line) {
    switch (line.action) {
        case AdjustmentAction::time:
            return report_format(out, "time %+d s", line.value);
        case AdjustmentAction::dsq:
            return report_text(out, "dsq");
        case AdjustmentAction::void_course:
            return report_text(out, "void");
        case AdjustmentAction::points:
            return report_format(out, "points %+d", line.value);
    }
}

void write_adjustment_line(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                           int32_t index, int width) {
    const Adjustment& line = season.adjustments->lines[index];
    write_adjusted_name(out, table, season, line, season.adjusted->entrant_of[index], width);
    if (line.course < 0)
        report_text(out, "  total      ");
    else
        report_format(out, "  course %d   ", line.course + 1);
    write_adjustment_action(out, line);
    char shown[3 * ADJUSTMENT_FIELD_BYTES + 1];
    shown_text(line.reason, std::strlen(line.reason), shown, sizeof shown);
    report_text(out, "   ");
    report_text(out, shown);
    report_text(out, "\n");
}

}  // namespace

void write_adjustment_lines(std::FILE* out, const EntrantTable& table, const SeasonTable& season) {
    if (!corrections_shown(season)) return;
    const int width = name_column_width(table, season);
    report_text(out, "\nAdjustments\n");
    for (int32_t i = 0; i < season.adjustments->count; ++i)
        write_adjustment_line(out, table, season, i, width);
}

const SeasonSink SEASON_TEXT_SINK = {begin_text, print_course_text, print_total_text, end_text,
                                     print_category_text};

const SeasonSink PLAIN_TEXT_SINK = {begin_plain, print_course_plain, print_total_plain, end_text,
                                    print_category_text};
