#include "report.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "display_width.hpp"
#include "platform.hpp"

const int16_t HUNDREDTHS_BY_TICK[TICKS_PER_SECOND] = {0,  7,  14, 21, 29, 36, 43,
                                                      50, 57, 64, 71, 79, 86, 93};

namespace {

// The reason of the first failed write; later failures tend to repeat it.
int first_write_error = 0;

void note_failure() {
    if (first_write_error == 0) first_write_error = errno != 0 ? errno : EIO;
}

void report_text(std::FILE* out, const char* text) {
    if (!write_report_stream(out, text, std::strlen(text))) note_failure();
}

__attribute__((format(printf, 2, 3))) void report_format(std::FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (!write_report_format(out, format, args)) note_failure();
    va_end(args);
}

// Bytes in the sequence a lead byte announces, or 0 when it starts none.
std::size_t utf8_lead_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return lead < 0xF5 ? 4 : 0;
}

// Length of the valid UTF-8 sequence at text, or 1 for a byte that starts
// none; left is the number of bytes available.
std::size_t utf8_sequence_length(const unsigned char* text, std::size_t left) {
    const unsigned char lead = text[0];
    const std::size_t length = utf8_lead_length(lead);
    if (length <= 1 || length > left) return 1;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (text[1] < low || text[1] > high) return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 1;
    }
    return length;
}

// One character of a name: a valid UTF-8 sequence, or a byte that starts
// none, which a terminal shows as one replacement mark.
struct NameCharacter {
    std::size_t length;  // bytes
    int width;           // display columns
};

NameCharacter next_character(const unsigned char* text, std::size_t left) {
    const std::size_t length = utf8_sequence_length(text, left);
    if (length == 1) return {1, 1};
    auto code_point = static_cast<char32_t>(text[0] & (0x7F >> length));
    for (std::size_t i = 1; i < length; ++i) code_point = code_point << 6 | (text[i] & 0x3Fu);
    return {length, display_width(code_point)};
}

// Shared competition ranks: a row equal to the one above keeps its number.
struct RankState {
    int16_t rank = 0;
    int32_t value = 0;
};

void write_rank_field(std::FILE* out, RankState& state, int16_t position, int32_t value) {
    if (position == 0 || value != state.value) {
        state.rank = static_cast<int16_t>(position + 1);
        state.value = value;
    }
    report_format(out, "   %3d  ", state.rank);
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

void write_date_column(std::FILE* out, DirEntry& entry, char course_digit) {
    refresh_date(entry, course_digit);
    report_format(out, "  %2.2d/%2.2d/%2.2d\n", (entry.date >> 5) & 0x0F, entry.date & 0x1F,
                  two_digit_year(entry.date));
}

}  // namespace

int16_t hundredths_of_ticks(int8_t ticks) {
    if (ticks >= 0 && ticks < TICKS_PER_SECOND) return HUNDREDTHS_BY_TICK[ticks];
    int magnitude = (ticks < 0 ? -ticks : ticks) * 100;
    int rounded = (magnitude + TICKS_PER_SECOND / 2) / TICKS_PER_SECOND;
    return static_cast<int16_t>(ticks < 0 ? -rounded : rounded);
}

// Zero-width characters right after the last column still fit, so they
// stay with the character they belong to; a wide character that would
// cross the column's end is left out and a blank takes its place.
void format_name_column(const char* name, char (&column)[NAME_COLUMN_SIZE]) {
    const std::size_t length = std::strlen(name);
    const std::size_t base = length >= 4 ? length - 4 : 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    std::size_t used = 0;
    int columns = 0;
    while (used < base) {
        const NameCharacter next = next_character(bytes + used, base - used);
        if (columns + next.width > NAME_COLUMN_WIDTH) break;
        used += next.length;
        columns += next.width;
    }
    std::memcpy(column, name, used);
    const auto blanks = static_cast<std::size_t>(NAME_COLUMN_WIDTH - columns);
    std::memset(column + used, ' ', blanks);
    column[used + blanks] = '\0';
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

int16_t finish_report(std::FILE* out) {
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) note_failure();
    const int error = first_write_error;
    first_write_error = 0;
    if (error == 0) return 0;
    std::fprintf(stderr, "rovarank: write error: %s\n", std::strerror(error));
    return -1;
}
