#include "csv_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform_internal.hpp"
#include "text.hpp"

namespace {

enum class State : uint8_t {
    field_start,      // blanks before a field are skipped
    unquoted,         // a field's own bytes; blanks at its end are trimmed
    quoted,           // inside quotes: separators and line ends are text
    quote_in_quoted,  // a quote inside quotes: a doubled quote or the end
};

enum class Overflow : uint8_t { none, bytes, fields };

// The record being built: its bytes so far and the end of the current
// field's bytes without its trailing blanks.
struct Building {
    CsvRecord& record;
    std::size_t used = 0;
    std::size_t kept = 0;
    bool any_text = false;  // a field with a byte or quotes: not a blank line
    Overflow overflow = Overflow::none;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// One byte of the field; past the record's room the rest is dropped and
// the record is refused when it ends.
void add_byte(Building& b, char c, bool counts) {
    if (b.used + 1 >= CSV_RECORD_BYTES) {
        b.overflow = Overflow::bytes;
        return;
    }
    b.record.text[b.used++] = c;
    if (counts) b.kept = b.used;
    b.any_text = true;
}

void begin_field(Building& b) {
    CsvRecord& r = b.record;
    if (r.field_count == MAX_CSV_FIELDS) {
        b.overflow = Overflow::fields;
        return;
    }
    r.field_at[r.field_count] = static_cast<uint32_t>(b.used);
    b.kept = b.used;
}

void end_field(Building& b) {
    CsvRecord& r = b.record;
    if (b.overflow != Overflow::none || r.field_count == MAX_CSV_FIELDS) return;
    b.used = b.kept;
    r.field_length[r.field_count] = static_cast<uint32_t>(b.used - r.field_at[r.field_count]);
    r.text[b.used++] = '\0';
    ++r.field_count;
}

// The bytes of a line end at at (LF, CR LF or a lone CR), 0 for none.
std::size_t line_end_at(const CsvReader& reader, std::size_t at) {
    const char c = reader.text[at];
    if (c == '\n') return 1;
    if (c != '\r') return 0;
    return at + 1 < reader.length && reader.text[at + 1] == '\n' ? 2 : 1;
}

// Steps the state machine over the byte at reader.at that is no line end
// outside quotes.
State step(const CsvReader& reader, Building& b, State state, char c) {
    const bool separator = c == reader.separator && reader.separator != '\0';
    switch (state) {
        case State::field_start:
            if (is_blank(c)) return state;
            if (c == '"') {
                b.any_text = true;
                return State::quoted;
            }
            [[fallthrough]];
        case State::unquoted:
            if (separator) {
                end_field(b);
                begin_field(b);
                return State::field_start;
            }
            add_byte(b, c, !is_blank(c));
            return State::unquoted;
        case State::quoted:
            if (c == '"') return State::quote_in_quoted;
            add_byte(b, c, true);
            return state;
        case State::quote_in_quoted:
            if (c == '"') {
                add_byte(b, c, true);
                return State::quoted;
            }
            // Text after the closing quote joins the field, as spreadsheets
            // read it; blanks at its end are trimmed as any field's.
            return step(reader, b, State::unquoted, c);
    }
    return state;
}

bool blank_record(const Building& b) {
    return !b.any_text;
}

int16_t refuse(char* why, std::size_t room, const char* what) {
    std::snprintf(why, room, "%s", what);
    return -1;
}

// Reads one record, blank or not, from reader.at; returns 1, 0 when the
// text ended before any byte of it, or -1.
int16_t read_one(CsvReader& reader, Building& b, char* why, std::size_t room) {
    CsvRecord& record = b.record;
    record.field_count = 0;
    record.line = reader.line;
    if (reader.at >= reader.length) return 0;
    begin_field(b);
    State state = State::field_start;
    int32_t quote_line = reader.line;
    while (reader.at < reader.length) {
        const std::size_t end = line_end_at(reader, reader.at);
        if (end != 0) {
            ++reader.line;
            if (state != State::quoted) {
                reader.at += end;
                break;
            }
            for (std::size_t i = 0; i < end; ++i) add_byte(b, reader.text[reader.at + i], true);
            reader.at += end;
            continue;
        }
        const State next = step(reader, b, state, reader.text[reader.at++]);
        if (next == State::quoted && state == State::field_start) quote_line = reader.line;
        state = next;
    }
    if (state == State::quoted) {
        record.line = quote_line;
        return refuse(why, room, "a quote left open");
    }
    end_field(b);
    if (b.overflow == Overflow::bytes) return refuse(why, room, "a line of more than 65536 bytes");
    if (b.overflow == Overflow::fields) return refuse(why, room, "a line of more than 64 fields");
    return 1;
}

// The separator is the first ',' or ';' of the first line outside quotes.
char find_separator(const char* text, std::size_t length) {
    bool quoted = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == ',' || c == ';') return c;
        if (c == '\n' || c == '\r') break;
    }
    return '\0';
}

}  // namespace

void start_csv(CsvReader& reader, const char* text, std::size_t length) {
    const bool mark = length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    reader = {text, length, mark ? std::size_t{3} : 0, 1, '\0'};
    reader.separator = find_separator(text + reader.at, length - reader.at);
}

int16_t read_csv_record(CsvReader& reader, CsvRecord& record, char* why, std::size_t room) {
    for (;;) {
        Building b{record};
        const int16_t got = read_one(reader, b, why, room);
        if (got != 1 || !blank_record(b)) return got;
    }
}

bool csv_field_is_text(const CsvRecord& record, int16_t field) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(csv_field(record, field));
    const std::size_t length = record.field_length[field];
    for (std::size_t at = 0; at < length;) {
        const TextCharacter c = next_character(bytes + at, length - at);
        const bool c1 = bytes[at] == 0xC2 && at + 1 < length && bytes[at + 1] < 0xA0;
        if (!c.valid || bytes[at] < 0x20 || bytes[at] == 0x7F || c1) return false;
        at += c.length;
    }
    return true;
}

bool equal_ignoring_case(const char* text, const char* name) {
    for (; *text != '\0' && *name != '\0'; ++text, ++name) {
        if (fold_ascii(*text) != *name) return false;
    }
    return *text == *name;
}

int16_t find_csv_columns(const CsvRecord& header, const char* const* names, int count, int16_t* at,
                         char* error, std::size_t room) {
    std::fill(at, at + count, int16_t{-1});
    for (int16_t f = 0; f < header.field_count; ++f) {
        for (int c = 0; c < count; ++c) {
            if (!equal_ignoring_case(csv_field(header, f), names[c])) continue;
            if (at[c] != -1) {
                std::snprintf(error, room, "%d: two %s columns", static_cast<int>(header.line),
                              names[c]);
                return -1;
            }
            at[c] = f;
        }
    }
    return 0;
}

int16_t check_csv_width(const CsvRecord& record, int16_t header_fields, char* error,
                        std::size_t room) {
    if (record.field_count <= header_fields) return 0;
    std::snprintf(error, room, "%d: %d fields, more than the header's %d",
                  static_cast<int>(record.line), static_cast<int>(record.field_count),
                  static_cast<int>(header_fields));
    return -1;
}

int16_t take_csv_field(const CsvRecord& record, int16_t field, const char* name, std::size_t limit,
                       char* target, char* error, std::size_t room) {
    target[0] = '\0';
    if (field < 0 || field >= record.field_count) return 0;
    const std::size_t length = record.field_length[field];
    const int line = static_cast<int>(record.line);
    if (length > limit) {
        std::snprintf(error, room, "%d: %s longer than %d bytes", line, name,
                      static_cast<int>(limit));
        return -1;
    }
    if (!csv_field_is_text(record, field)) {
        std::snprintf(error, room, "%d: %s not one line of UTF-8 text", line, name);
        return -1;
    }
    std::memcpy(target, csv_field(record, field), length + 1);
    return 0;
}
