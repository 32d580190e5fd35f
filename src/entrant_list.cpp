#include "entrant_list.hpp"

#include <cstdio>
#include <cstring>

#include "csv_reader.hpp"
#include "text.hpp"

namespace {

constexpr const char* COLUMN_NAMES[LIST_COLUMNS] = {"file", "name", "club", "number", "category"};
constexpr const char* TWO[LIST_COLUMNS] = {"two file", "two name", "two club", "two number",
                                           "two category"};

// Which field of a record holds each of the list's columns, -1 for none.
struct Columns {
    int16_t at[LIST_COLUMNS];
    int16_t count;  // fields of the header
};

bool equal_ignoring_case(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        if (x != *b) return false;
    }
    return *a == *b;
}

int16_t fail(char* error, std::size_t room, int32_t line, const char* what, const char* column) {
    std::snprintf(error, room, "%d: %s%s", static_cast<int>(line), column, what);
    return -1;
}

int16_t read_header(const CsvRecord& header, Columns& columns, char* error, std::size_t room) {
    columns.count = header.field_count;
    for (int16_t& at : columns.at) at = -1;
    for (int16_t f = 0; f < header.field_count; ++f) {
        for (int c = 0; c < LIST_COLUMNS; ++c) {
            if (!equal_ignoring_case(csv_field(header, f), COLUMN_NAMES[c])) continue;
            if (columns.at[c] != -1) return fail(error, room, header.line, " columns", TWO[c]);
            columns.at[c] = f;
        }
    }
    if (columns.at[0] == -1) return fail(error, room, header.line, "no file column", "");
    return 0;
}

// Text a report may show: valid UTF-8 without control characters (C0, DEL,
// C1), so no line end either.
bool showable(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t at = 0; at < length;) {
        const TextCharacter c = next_character(bytes + at, length - at);
        const bool c1 = bytes[at] == 0xC2 && at + 1 < length && bytes[at + 1] < 0xA0;
        if (!c.valid || bytes[at] < 0x20 || bytes[at] == 0x7F || c1) return false;
        at += c.length;
    }
    return true;
}

int16_t take_field(const CsvRecord& record, int16_t field, int column, ListLine& line, char* error,
                   std::size_t room) {
    char* target = line.fields[column];
    target[0] = '\0';
    if (field < 0 || field >= record.field_count) return 0;
    const std::size_t length = record.field_length[field];
    char what[64];
    if (length > LIST_FIELD_BYTES) {
        std::snprintf(what, sizeof what, " longer than %d bytes",
                      static_cast<int>(LIST_FIELD_BYTES));
        return fail(error, room, record.line, what, COLUMN_NAMES[column]);
    }
    if (!showable(csv_field(record, field), length))
        return fail(error, room, record.line, " not one line of UTF-8 text", COLUMN_NAMES[column]);
    std::memcpy(target, csv_field(record, field), length + 1);
    return 0;
}

int16_t take_line(const CsvRecord& record, const Columns& columns, ListLine& line, char* error,
                  std::size_t room) {
    if (record.field_count > columns.count) {
        char what[64];
        std::snprintf(what, sizeof what, "%d fields, more than the header's %d",
                      static_cast<int>(record.field_count), static_cast<int>(columns.count));
        return fail(error, room, record.line, what, "");
    }
    line.line = record.line;
    for (int c = 0; c < LIST_COLUMNS; ++c) {
        if (take_field(record, columns.at[c], c, line, error, room) != 0) return -1;
    }
    if (line.fields[0][0] == '\0') return fail(error, room, record.line, "no file", "");
    return 0;
}

}  // namespace

int16_t read_entrant_list(const char* text, std::size_t length, EntrantList& list, char* error,
                          std::size_t room) {
    static CsvRecord record;
    CsvReader reader;
    start_csv(reader, text, length);
    list.count = 0;
    char why[64];
    int16_t got = read_csv_record(reader, record, why, sizeof why);
    if (got == 0) return fail(error, room, 1, "no file column", "");
    Columns columns{};
    if (got == -1) return fail(error, room, record.line, why, "");
    if (read_header(record, columns, error, room) != 0) return -1;
    while ((got = read_csv_record(reader, record, why, sizeof why)) == 1) {
        if (list.count == MAX_LIST_ENTRANTS)
            return fail(error, room, record.line, "more than 10000 entrants", "");
        if (take_line(record, columns, list.lines[list.count], error, room) != 0) return -1;
        ++list.count;
    }
    return got == -1 ? fail(error, room, record.line, why, "") : 0;
}
