/*
 * Gives the text that stands for an entrant in the report, JSON and CSV when a season has an
 * entrant list. Every list lookup goes through entrant_field, whose empty string covers no list,
 * no line and an empty field, so callers need one test. The report's column width is measured over
 * the whole table first and then passed to each row; both steps use shown_name, so they agree. The
 * data writers join a row's pieces in a static buffer and send it with one report_text call.
 */
#include "entrant_names.hpp"

#include <cstring>

#include "report.hpp"
#include "sink.hpp"
#include "text.hpp"

static_assert(LIST_FIELD_BYTES <= DATA_TEXT_LENGTH, "a list's field fits the data's text");

namespace {

// The list's name, else the file's base name, as the data formats take it.
const char* data_name(const char* file, const SeasonTable& season, int16_t entrant,
                      std::size_t& length) {
    const char* name = entrant_field(season, entrant, ListColumn::name);
    if (name[0] != '\0') {
        length = std::strlen(name);
        return name;
    }
    // The pointer is to the whole file name, so callers must go by length and not look for a NUL.
    length = base_name_length(file);
    return file;
}

// The list's text fields after the display name, with their JSON members'
// openings.
struct TextMember {
    ListColumn column;
    const char* opening;
};

// Both data writers walk this table, so its order must match the names in write_csv_list_header;
// the openings serve JSON only.
constexpr TextMember TEXT_MEMBERS[] = {{ListColumn::club, ",\"club\":"},
                                       {ListColumn::number, ",\"number\":"},
                                       {ListColumn::category, ",\"category\":"}};

// Copies the NUL too and returns its address, so the next call overwrites it and the buffer is a
// complete string after each step. It checks no bounds: the caller's buffer must have room.
char* append(char* at, const char* text) {
    const std::size_t length = std::strlen(text);
    std::memcpy(at, text, length + 1);
    return at + length;
}

// A row's members, and its fields, are written in one piece: a season has
// thousands of rows, and a write for each of their eight pieces would show.
constexpr std::size_t JSON_MEMBERS_SIZE = 4 * (JSON_TEXT_SIZE + 16);
// Each of the four parts counts a quoted text's NUL, which leaves room for the final one. The 1 is
// the comma; the 16 above is the length of the longest opening, ,"display_name": with its comma
// and colon.
constexpr std::size_t CSV_FIELDS_SIZE = 4 * (CSV_TEXT_SIZE + 1);

}  // namespace

const char* entrant_field(const SeasonTable& season, int16_t entrant, ListColumn column) {
    // The list is tested first, so list_line is read only when there is a list; a negative line
    // means the list has none for this entrant.
    if (season.list == nullptr || season.list_line[entrant] < 0) return "";
    return list_field(*season.list, season.list_line[entrant], column);
}

// The list's fields hold no control character; shown_text still keeps
// the line and paragraph separators (E2 80 A8 and A9) off the terminal.
std::size_t shown_name(const EntrantTable& table, const SeasonTable& season, int16_t entrant,
                       char (&shown)[SHOWN_NAME_SIZE]) {
    const char* name = entrant_field(season, entrant, ListColumn::name);
    const std::size_t name_length = std::strlen(name);
    // E2 also begins harmless characters, such as the euro sign (E2 82 AC); those names just take
    // the slower path below.
    if (name_length > 0 && std::memchr(name, 0xE2, name_length) == nullptr) {
        std::memcpy(shown, name, name_length + 1);
        return name_length;
    }
    if (name_length > 0) {
        shown_text(name, name_length, shown, sizeof shown);
        // shown_text may change the number of bytes, so the result is measured anew.
        return std::strlen(shown);
    }
    const char* file = table.entries[entrant].name;
    const std::size_t length = base_name_length(file);
    std::memcpy(shown, file, length);
    shown[length] = '\0';
    return length;
}

int name_column_width(const EntrantTable& table, const SeasonTable& season) {
    if (season.list == nullptr) return NAME_COLUMN_WIDTH;
    int widest = NAME_COLUMN_WIDTH;
    char shown[SHOWN_NAME_SIZE];
    // Once one name reaches the cap, no later name can change the result, so the loop ends early.
    for (int16_t entrant = 0; entrant < table.count && widest < WIDEST_NAME_COLUMN; ++entrant) {
        const std::size_t length = shown_name(table, season, entrant, shown);
        const int columns = text_columns(shown, length);
        if (columns > widest) widest = columns;
    }
    // The last name measured may be wider than the cap.
    return widest < WIDEST_NAME_COLUMN ? widest : WIDEST_NAME_COLUMN;
}

void write_entrant_name_column(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                               int16_t entrant, int width) {
    if (season.list == nullptr) return write_name_column(out, table.entries[entrant].name);
    char shown[SHOWN_NAME_SIZE];
    const std::size_t length = shown_name(table, season, entrant, shown);
    // The padding room is sized by the cap that name_column_width keeps to.
    char column[SHOWN_NAME_SIZE + WIDEST_NAME_COLUMN + 4];
    format_shown_column(shown, length, width, column, sizeof column);
    report_text(out, column);
}

void write_json_list_members(std::FILE* out, const char* file, const SeasonTable& season,
                             int16_t entrant) {
    if (season.list == nullptr) return;
    // Shared by all calls, so two must not overlap; each starts again at the front.
    static char members[JSON_MEMBERS_SIZE];
    char quoted[JSON_TEXT_SIZE];
    std::size_t length = 0;
    const char* name = data_name(file, season, entrant, length);
    quote_json(name, length, quoted);
    char* at = append(append(members, ",\"display_name\":"), quoted);
    for (const TextMember& member : TEXT_MEMBERS) {
        const char* field = entrant_field(season, entrant, member.column);
        at = append(at, member.opening);
        // Only these three can be null, since data_name falls back to the file name.
        if (field[0] == '\0') {
            at = append(at, "null");
            continue;
        }
        quote_json(field, std::strlen(field), quoted);
        at = append(at, quoted);
    }
    report_text(out, members);
}

void write_csv_list_header(std::FILE* out, const SeasonTable& season) {
    if (season.list != nullptr) report_text(out, ",display_name,club,number,category");
}

void write_csv_list_fields(std::FILE* out, const char* file, const SeasonTable& season,
                           int16_t entrant) {
    if (season.list == nullptr) return;
    static char fields[CSV_FIELDS_SIZE];
    char field[CSV_TEXT_SIZE];
    std::size_t length = 0;
    const char* name = data_name(file, season, entrant, length);
    quote_csv(name, length, field);
    char* at = append(append(fields, ","), field);
    // An empty field still gets its comma, which keeps the row in step with the header.
    for (const TextMember& member : TEXT_MEMBERS) {
        const char* text = entrant_field(season, entrant, member.column);
        quote_csv(text, std::strlen(text), field);
        at = append(append(at, ","), field);
    }
    report_text(out, fields);
}
