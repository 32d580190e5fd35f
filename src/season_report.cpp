#include "season_report.hpp"

#include <cstdio>
#include <cstring>

#include "categories.hpp"
#include "entrant_names.hpp"
#include "report.hpp"
#include "sink.hpp"
#include "text.hpp"

namespace {

void begin_text(std::FILE* out, const Rules& rules, const SeasonTable&) {
    if (!rules.has_title) return;
    report_text(out, rules.title);
    report_text(out, "\n");
}

// A course no entrant has a file of yet is a heading and a line.
void write_not_raced(std::FILE* out, int16_t course) {
    report_format(out, "\nCOURSE %d\nNot raced yet\n", course + 1);
}

void print_course_text(std::FILE* out, EntrantTable& table, const SeasonTable& season,
                       int16_t course, const RankOrder& order) {
    if (!season.raced[course]) return write_not_raced(out, course);
    const int width = name_column_width(table, season);
    write_course_heading(out, course, width);
    RankState state;
    const int16_t ranked = season.ranked[course];
    for (int16_t position = 0; position < ranked; ++position) {
        const int16_t entrant = order[position];
        write_rank_field(out, state, position, table.records[entrant].total_ticks);
        write_entrant_name_column(out, table, season, entrant, width);
        write_time_and_date(out, table, entrant, course);
    }
    for (int16_t position = ranked; position < table.count; ++position) {
        report_text(out, "     -  ");
        write_entrant_name_column(out, table, season, order[position], width);
        report_text(out, "  DNS\n");
    }
}

// Each course's cell is seven columns, so even "(1000)" keeps the grid in
// 80.
void write_grid_cell(std::FILE* out, const SeasonTable& season, int16_t entrant, int16_t course) {
    const int points = season.course_points[entrant][course];
    if (!season.raced[course])
        report_text(out, "       ");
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
        write_rank_field(out, state, position, table.points[entrant]);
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
}

void end_text(std::FILE*, const SeasonOutcome&) {}

void begin_plain(std::FILE*, const Rules&, const SeasonTable&) {}

// An entrant list puts the rules in force, so with one the text run writes
// the rules' report, display names and all.
void print_course_plain(std::FILE* out, EntrantTable& table, const SeasonTable& season,
                        int16_t course, const RankOrder& order) {
    if (season.list != nullptr) return print_course_text(out, table, season, course, order);
    if (!season.raced[course]) return write_not_raced(out, course);
    TEXT_SINK.course(out, table, course, order);
}

// Mid-season no run without rules gets this far: the rules' own grid
// stands in, as the default rules given on the command line print it.
void print_total_plain(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                       const RankOrder& order) {
    if (season.raced_count < COURSE_COUNT || season.list != nullptr)
        return print_total_text(out, table, season, order);
    TEXT_SINK.total(out, table, order);
}

}  // namespace

const SeasonSink SEASON_TEXT_SINK = {begin_text, print_course_text, print_total_text, end_text,
                                     print_category_text};

const SeasonSink PLAIN_TEXT_SINK = {begin_plain, print_course_plain, print_total_plain, end_text,
                                    print_category_text};
