#include "text.hpp"

#include <cstring>

#include "display_width.hpp"

namespace {

// Bytes in the sequence a lead byte announces, or 0 when it starts none.
std::size_t utf8_lead_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xC2) return 0;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return lead < 0xF5 ? 4 : 0;
}

// Whether second may follow lead, a byte that starts a sequence of two to
// four bytes: the narrower ranges keep out overlong forms, surrogates and
// code points past U+10FFFF.
bool second_fits(unsigned char lead, unsigned char second) {
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    return second >= low && second <= high;
}

// Length of the valid UTF-8 sequence at text, or 0 for a byte that starts
// none; left is the number of bytes available.
std::size_t utf8_sequence_length(const unsigned char* text, std::size_t left) {
    const unsigned char lead = text[0];
    const std::size_t length = utf8_lead_length(lead);
    if (length <= 1 || length > left) return length == 1 ? 1 : 0;
    if (!second_fits(lead, text[1])) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 0;
    }
    return length;
}

// Bytes of the invalid text at text that one U+FFFD stands for: a lead
// byte with the continuation bytes that could still have made it a
// sequence, or else the one byte: the Unicode "maximal subpart", as a
// browser's decoder counts them; left is at least 1.
std::size_t maximal_subpart(const unsigned char* text, std::size_t left) {
    const std::size_t length = utf8_lead_length(text[0]);
    if (length <= 1 || left < 2 || !second_fits(text[0], text[1])) return 1;
    std::size_t used = 2;
    while (used < length && used < left && (text[used] & 0xC0) == 0x80) ++used;
    return used;
}

constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";

// What a terminal acts on or takes for a line end: C0, DEL and C1 controls,
// and the line and paragraph separators.
bool shown_as_replacement(const unsigned char* bytes, const TextCharacter& c) {
    if (!c.valid) return true;
    if (c.length == 1) return bytes[0] < 0x20 || bytes[0] == 0x7F;
    if (c.length == 2) return bytes[0] == 0xC2 && bytes[1] <= 0x9F;
    return c.length == 3 && bytes[0] == 0xE2 && bytes[1] == 0x80 &&
           (bytes[2] == 0xA8 || bytes[2] == 0xA9);
}

}  // namespace

TextCharacter next_character(const unsigned char* text, std::size_t left) {
    const std::size_t length = utf8_sequence_length(text, left);
    if (length == 0) return {1, 1, false};
    if (length == 1) return {1, 1, true};
    auto code_point = static_cast<char32_t>(text[0] & (0x7F >> length));
    for (std::size_t i = 1; i < length; ++i) code_point = code_point << 6 | (text[i] & 0x3Fu);
    return {length, display_width(code_point), true};
}

std::size_t base_name_length(const char* name) {
    const std::size_t length = std::strlen(name);
    return length >= EXTENSION_SIZE ? length - EXTENSION_SIZE : 0;
}

// Zero-width characters right after the last column still fit, so they
// stay with the character they belong to; a wide character that would
// cross the column's end is left out and a blank takes its place.
void format_name_column(const char* name, char (&column)[NAME_COLUMN_SIZE]) {
    const std::size_t base = base_name_length(name);
    const auto* bytes = reinterpret_cast<const unsigned char*>(name);
    std::size_t used = 0;
    int columns = 0;
    while (used < base) {
        const TextCharacter next = next_character(bytes + used, base - used);
        if (columns + next.width > NAME_COLUMN_WIDTH) break;
        used += next.length;
        columns += next.width;
    }
    std::memcpy(column, name, used);
    const auto blanks = static_cast<std::size_t>(NAME_COLUMN_WIDTH - columns);
    std::memset(column + used, ' ', blanks);
    column[used + blanks] = '\0';
}

namespace {

constexpr char ELLIPSIS[] = "\xE2\x80\xA6";

}  // namespace

int text_columns(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int columns = 0;
    for (std::size_t used = 0; used < length;) {
        const TextCharacter next = next_character(bytes + used, length - used);
        used += next.length;
        columns += next.width;
    }
    return columns;
}

// One walk: the bytes that fit in width - 1 columns are kept aside in case
// the text turns out wider than width.  A wide character that would cross
// the cut is left out, and a blank after the ellipsis makes up its column.
void format_shown_column(const char* text, std::size_t length, int width, char* column,
                         std::size_t room) {
    column[0] = '\0';
    // The room the callers give never runs out; this only keeps a wrong
    // caller inside the buffer.
    if (room < length + static_cast<std::size_t>(width) + 4) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t used = 0, cut_used = 0;
    int columns = 0, cut_columns = 0;
    while (used < length) {
        const TextCharacter next = next_character(bytes + used, length - used);
        if (columns + next.width > width) break;
        used += next.length;
        columns += next.width;
        if (columns <= width - 1) {
            cut_used = used;
            cut_columns = columns;
        }
    }
    const bool cut = used < length;
    if (cut) {
        used = cut_used;
        columns = cut_columns + 1;
    }
    std::memcpy(column, text, used);
    if (cut) {
        std::memcpy(column + used, ELLIPSIS, 3);
        used += 3;
    }
    const auto blanks = static_cast<std::size_t>(width - columns);
    std::memset(column + used, ' ', blanks);
    column[used + blanks] = '\0';
}

std::size_t clean_utf8(const char* text, std::size_t length, char* clean, std::size_t room) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t read = 0, written = 0;
    while (read < length) {
        // Most names are ASCII, each byte a character of its own.
        if (bytes[read] < 0x80) {
            if (written + 1 >= room) break;
            clean[written++] = text[read++];
            continue;
        }
        const TextCharacter next = next_character(bytes + read, length - read);
        const char* piece = next.valid ? text + read : REPLACEMENT;
        const std::size_t size = next.valid ? next.length : REPLACEMENT_SIZE;
        // The room the caller gives never runs out; this only keeps a wrong
        // caller inside the buffer.
        if (written + size >= room) break;
        std::memcpy(clean + written, piece, size);
        written += size;
        read += next.valid ? next.length : maximal_subpart(bytes + read, length - read);
    }
    clean[written] = '\0';
    return written;
}

std::size_t shown_text(const char* text, std::size_t length, char* shown, std::size_t room) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t read = 0, written = 0;
    while (read < length) {
        const TextCharacter next = next_character(bytes + read, length - read);
        const bool replaced = shown_as_replacement(bytes + read, next);
        const std::size_t size = replaced ? REPLACEMENT_SIZE : next.length;
        if (written + size >= room) break;
        std::memcpy(shown + written, replaced ? REPLACEMENT : text + read, size);
        written += size;
        read += next.length;
    }
    shown[written] = '\0';
    return read;
}

std::string shown_whole(const char* text) {
    const std::size_t length = std::strlen(text);
    std::string shown(REPLACEMENT_SIZE * length + 1, '\0');
    shown_text(text, length, shown.data(), shown.size());
    shown.resize(std::strlen(shown.c_str()));
    return shown;
}

namespace {

// A spreadsheet takes a cell that starts with one of these for a formula
// (or, with TAB and CR, trims them and then may), and would run a name
// such as =HYPERLINK(...); the apostrophe makes it text, and the cell
// shows the name as it stands.
bool starts_formula(const char* text) {
    return text[0] != '\0' && std::strchr("=+-@\t\r", text[0]) != nullptr;
}

}  // namespace

void quote_json(const char* text, std::size_t length, char (&quoted)[JSON_TEXT_SIZE]) {
    char clean[REPLACEMENT_SIZE * DATA_TEXT_LENGTH + 1];
    const std::size_t clean_length = clean_utf8(text, length, clean, sizeof clean);
    static const char HEX[] = "0123456789abcdef";
    std::size_t used = 0;
    quoted[used++] = '"';
    for (std::size_t i = 0; i < clean_length; ++i) {
        const auto c = static_cast<unsigned char>(clean[i]);
        if (c == '"' || c == '\\') {
            quoted[used++] = '\\';
            quoted[used++] = static_cast<char>(c);
        } else if (c < 0x20) {
            std::memcpy(quoted + used, "\\u00", 4);
            quoted[used + 4] = HEX[c >> 4];
            quoted[used + 5] = HEX[c & 0x0F];
            used += 6;
        } else {
            quoted[used++] = static_cast<char>(c);
        }
    }
    quoted[used++] = '"';
    quoted[used] = '\0';
}

// A semicolon is quoted too: a spreadsheet told to split on semicolons as
// well as commas (as in a locale whose decimal mark is the comma) would
// start a cell, perhaps a formula, after one.
void quote_csv(const char* text, std::size_t length, char (&field)[CSV_TEXT_SIZE]) {
    char clean[REPLACEMENT_SIZE * DATA_TEXT_LENGTH + 1];
    const std::size_t clean_length = clean_utf8(text, length, clean, sizeof clean);
    const bool quoted = std::strpbrk(clean, ",;\"\r\n") != nullptr;
    std::size_t used = 0;
    if (quoted) field[used++] = '"';
    if (starts_formula(clean)) field[used++] = '\'';
    if (!quoted) {
        std::memcpy(field + used, clean, clean_length + 1);
        return;
    }
    for (std::size_t i = 0; i < clean_length; ++i) {
        if (clean[i] == '"') field[used++] = '"';
        field[used++] = clean[i];
    }
    field[used++] = '"';
    field[used] = '\0';
}
