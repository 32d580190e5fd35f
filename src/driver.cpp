#include "driver.hpp"

#include "data_report.hpp"
#include "platform.hpp"
#include "ranking.hpp"
#include "records.hpp"
#include "report.hpp"

namespace {

EntrantTable entrant_table;

int16_t not_found() {
    console_write("ROVA data not found.");
    return -1;
}

int16_t run_as_data(const ReportSink& sink) {
    const int16_t entrants = run_rankings_as_data(entrant_table, stdout, sink);
    const char* diagnostic = held_console_text();
    if (diagnostic[0] != '\0') std::fprintf(stderr, "%s\n", diagnostic);
    return entrants;
}

}  // namespace

int16_t probe_record_file(const char* name) {
    unsigned char header[HEADER_SIZE];
    if (read_header(name, header) != HeaderRead::ok) return -1;
    return has_record_magic(header) ? 0 : -1;
}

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

ProgramResult run_executable(ReportFormat format) {
    begin_console();
    const int16_t entrants = format == ReportFormat::text
                                 ? run_rankings()
                                 : run_as_data(format == ReportFormat::json ? JSON_SINK : CSV_SINK);
    const int16_t written = finish_report(stdout);
    if (entrants == -1 && format == ReportFormat::text) close_console_line();
    end_console();
    return {entrants, entrants == -1 || written == -1 ? 1 : 0};
}
