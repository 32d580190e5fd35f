#include "report.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform.hpp"

const int16_t HUNDREDTHS_BY_TICK[TICKS_PER_SECOND] = {0,  7,  14, 21, 29, 36, 43,
                                                      50, 57, 64, 71, 79, 86, 93};

namespace {

// The reason of the first failed write; later failures tend to repeat it.
int first_write_error = 0;

void note_failure() {
    if (first_write_error == 0) first_write_error = errno != 0 ? errno : EIO;
}

void write_rank_field(std::FILE* out, RankState& state, int16_t position, int32_t value) {
    report_format(out, "   %3d  ", shared_rank(state, position, value));
}

void write_name_column(std::FILE* out, const char* name) {
    char column[NAME_COLUMN_SIZE];
    format_name_column(name, column);
    report_text(out, column);
}

void write_time_column(std::FILE* out, const CourseRecord& record) {
    report_format(out, "  %2.1d'%2.2d\"%2.2d", record.minutes, record.seconds,
                  hundredths_of_ticks(record.ticks));
}

void write_date_column(std::FILE* out, DirEntry& entry, char course_digit) {
    refresh_date(entry, course_digit);
    report_format(out, "  %2.2d/%2.2d/%2.2d\n", (entry.date >> 5) & 0x0F, entry.date & 0x1F,
                  two_digit_year(entry.date));
}

}  // namespace

void report_text(std::FILE* out, const char* text) {
    if (!write_report_stream(out, text, std::strlen(text))) note_failure();
}

void report_format(std::FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (!write_report_format(out, format, args)) note_failure();
    va_end(args);
}

int16_t shared_rank(RankState& state, int16_t position, int32_t value) {
    if (position == 0 || value != state.value) {
        state.rank = static_cast<int16_t>(position + 1);
        state.value = value;
    }
    return state.rank;
}

// The look-up may find the file under another letter case; the entrant keeps
// the name it was listed under, so its column and diagnostics never change.
void refresh_date(DirEntry& entry, char course_digit) {
    entry.name[std::strlen(entry.name) - 1] = course_digit;
    DirEntry found = entry;
    if (find_first_entry(entry.name, 0, found) != 0) return;
    entry.attribute = found.attribute;
    entry.time = found.time;
    entry.date = found.date;
    entry.size = found.size;
}

int16_t hundredths_of_ticks(int8_t ticks) {
    if (ticks >= 0 && ticks < TICKS_PER_SECOND) return HUNDREDTHS_BY_TICK[ticks];
    int magnitude = (ticks < 0 ? -ticks : ticks) * 100;
    int rounded = (magnitude + TICKS_PER_SECOND / 2) / TICKS_PER_SECOND;
    return static_cast<int16_t>(ticks < 0 ? -rounded : rounded);
}

int two_digit_year(uint16_t date) {
    int years = date >> 9;
    return years < 20 ? years + 80 : years - 20;
}

void print_course_report(std::FILE* out, EntrantTable& table, int16_t course,
                         const RankOrder& order) {
    const char digit = static_cast<char>('1' + course);
    char heading[] = "\nCOURSE  \n";
    heading[8] = digit;
    report_text(out, heading);
    report_text(out, "  Rank    Name      Time      Date\n");
    report_text(out, "--------------------------------------\n");
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        write_rank_field(out, state, position, table.records[entrant].total_ticks);
        write_name_column(out, table.entries[entrant].name);
        write_time_column(out, table.records[entrant]);
        write_date_column(out, table.entries[entrant], digit);
    }
}

void print_total_report(std::FILE* out, const EntrantTable& table, const RankOrder& order) {
    report_text(out, "\nTotal Ranking\n");
    report_text(out, "  Rank    Name     Points\n");
    report_text(out, "---------------------------\n");
    RankState state;
    for (int16_t position = 0; position < table.count; ++position) {
        const int16_t entrant = order[position];
        write_rank_field(out, state, position, table.points[entrant]);
        write_name_column(out, table.entries[entrant].name);
        report_format(out, " %4d pts\n", table.points[entrant]);
    }
}

const ReportSink TEXT_SINK = {nullptr, print_course_report, print_total_report, nullptr};

int16_t finish_report(std::FILE* out) {
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) note_failure();
    const int error = first_write_error;
    first_write_error = 0;
    if (error == 0) return 0;
    std::fprintf(stderr, "rovarank: write error: %s\n", std::strerror(error));
    return -1;
}
