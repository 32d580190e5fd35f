#include "driver.hpp"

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

int16_t run_rankings(EntrantTable& table, std::FILE* report) {
    if (discover_entrants(table) == -1) return -1;
    RankOrder order;
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        if (load_course(table, course) != 0) return -1;
        order_course(table, order);
        print_course_report(report, table, course, order);
    }
    order_total(table, order);
    print_total_report(report, table, order);
    return table.count;
}

int16_t run_rankings() {
    return run_rankings(entrant_table, stdout);
}

ProgramResult run_executable() {
    begin_console();
    const int16_t entrants = run_rankings();
    const int16_t written = finish_report(stdout);
    end_console();
    return {entrants, entrants == -1 || written == -1 ? 1 : 0};
}
