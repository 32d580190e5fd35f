/*
 * Writes the course tables and the total ranking as fixed-width text, row by row in an order the
 * caller has already worked out. A row is built from separate column writers, the date column
 * coming last because it also ends the line. One RankState runs through the rows of a table and
 * carries what shared ranks need, so rows must be written from position 0 upward. TEXT_SINK hands
 * the two table printers to code that works through a ReportSink.
 */
#include "report.hpp"

#include <cstring>

#include "platform.hpp"

namespace {

void write_time_column(std::FILE* out, const CourseRecord& record) {
    report_format(out, "  %2.1d'%2.2d\"%2.2d", record.minutes, record.seconds,
                  hundredths_of_ticks(record.ticks));
}

void write_date_column(std::FILE* out, DirEntry& entry, char course_digit) {
    refresh_date(entry, course_digit);
    // The packed date holds the day in bits 0 to 4, the month in bits 5 to 8 and the year above
    // them: 7727 is 15 * 512 + 1 * 32 + 15 and prints as 01/15/95.
    report_format(out, "  %2.2d/%2.2d/%2.2d\n", (entry.date >> 5) & 0x0F, entry.date & 0x1F,
                  two_digit_year(entry.date));
}

// The plain run's date column stays one write; a marked one is another.
void write_marked_date_column(std::FILE* out, DirEntry& entry, char course_digit,
                              const char* mark) {
    refresh_date(entry, course_digit);
    report_format(out, "  %2.2d/%2.2d/%2.2d%s\n", (entry.date >> 5) & 0x0F, entry.date & 0x1F,
                  two_digit_year(entry.date), mark);
}

}  // namespace

void write_rank_field(std::FILE* out, RankState& state, int16_t position, int32_t value) {
    report_format(out, "   %3d  ", shared_rank(state, position, value));
}

void write_name_column(std::FILE* out, const char* name) {
    char column[NAME_COLUMN_SIZE];
    format_name_column(name, column);
    report_text(out, column);
}

// Writes the run in pieces of at most WIDEST_NAME_COLUMN bytes, so count may exceed the buffer;
// zero or a negative count writes nothing.
void write_repeated(std::FILE* out, int count, const char* fill) {
    char run[WIDEST_NAME_COLUMN + 1];
    while (count > 0) {
        const int piece = count < WIDEST_NAME_COLUMN ? count : WIDEST_NAME_COLUMN;
        std::memset(run, fill[0], static_cast<std::size_t>(piece));
        run[piece] = '\0';
        report_text(out, run);
        count -= piece;
    }
}

// The plain run's heading stays the three writes it always was.
void write_course_heading(std::FILE* out, int16_t course, int name_width) {
    char heading[] = "\nCOURSE  \n";
    // Index 8 is the second blank after COURSE, counting the leading line break as 0; course 4
    // puts a 5 there.
    heading[8] = static_cast<char>('1' + course);
    report_text(out, heading);
    write_course_columns(out, name_width);
}

void write_course_columns(std::FILE* out, int name_width) {
    // A width at or below the standard one takes the fixed texts; otherwise the blanks after Name
    // and the rule grow by the same amount, so 4 extra columns give a rule of 42 dashes.
    const int wider = name_width - NAME_COLUMN_WIDTH;
    if (wider <= 0) {
        report_text(out, "  Rank    Name      Time      Date\n");
        report_text(out, "--------------------------------------\n");
        return;
    }
    report_text(out, "  Rank    Name");
    write_repeated(out, wider);
    report_text(out, "      Time      Date\n");
    write_repeated(out, 38 + wider, "-");
    report_text(out, "\n");
}

void write_time_and_date(std::FILE* out, EntrantTable& table, int16_t entrant, int16_t course) {
    write_time_column(out, table.records[entrant]);
    write_date_column(out, table.entries[entrant], static_cast<char>('1' + course));
}

void write_time_and_marked_date(std::FILE* out, EntrantTable& table, int16_t entrant,
                                int16_t course, const char* mark) {
    write_time_column(out, table.records[entrant]);
    write_marked_date_column(out, table.entries[entrant], static_cast<char>('1' + course), mark);
}

void write_course_row(std::FILE* out, EntrantTable& table, RankState& state, int16_t position,
                      int16_t entrant, int16_t course) {
    write_rank_field(out, state, position, table.records[entrant].total_ticks);
    write_name_column(out, table.entries[entrant].name);
    write_time_and_date(out, table, entrant, course);
}

int two_digit_year(uint16_t date) {
    // The top seven bits count years from 1980: 19 gives 99, 20 gives 0 and 23 gives 3.
    int years = date >> 9;
    return years < 20 ? years + 80 : years - 20;
}

void print_course_report(std::FILE* out, EntrantTable& table, int16_t course,
                         const RankOrder& order) {
    write_course_heading(out, course);
    // A fresh state for each table keeps the last row of one course from sharing a rank with the
    // first row of the next.
    RankState state;
    for (int16_t position = 0; position < table.count; ++position)
        write_course_row(out, table, state, position, order[position], course);
}

void print_total_report(std::FILE* out, const EntrantTable& table, const RankOrder& order) {
    report_text(out, "\nTotal Ranking\n");
    report_text(out, "  Rank    Name     Points\n");
    report_text(out, "---------------------------\n");
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        // Points are the ranking value here, so entrants with equal points are the ones that tie.
        write_rank_field(out, state, position, table.points[entrant]);
        write_name_column(out, table.entries[entrant].name);
        report_format(out, " %4d pts\n", table.points[entrant]);
    }
}

const ReportSink TEXT_SINK = {nullptr, print_course_report, print_total_report, nullptr};
