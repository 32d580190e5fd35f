// Text of names: UTF-8 decoding, display width, the name column of the
// report, the clean UTF-8 that the data formats carry and their JSON and
// CSV quoting.
#ifndef ROVARANK_TEXT_HPP
#define ROVARANK_TEXT_HPP

#include <cstddef>
#include <string>

#include "rovarank/types.hpp"

/// Display columns of the name column.
constexpr int NAME_COLUMN_WIDTH = 8;

/// Bytes of the name column: the longest base name of a listed name (which
/// may be all zero-width characters), the blanks of a whole column and a NUL.
constexpr std::size_t NAME_COLUMN_SIZE = ENTRY_NAME_SIZE - 5 + NAME_COLUMN_WIDTH + 1;

/// Bytes of a listed name's extension with its dot (".cd1").
constexpr std::size_t EXTENSION_SIZE = 4;

/// Bytes U+FFFD takes in UTF-8, the most any one byte of text becomes in
/// clean_utf8.
constexpr std::size_t REPLACEMENT_SIZE = 3;

/// One character of a name: a valid UTF-8 sequence, or a byte that starts
/// none, which a terminal shows as one replacement mark.
struct TextCharacter {
    std::size_t length;  // bytes
    int width;           // display columns
    bool valid;          // false for a byte that starts no valid sequence
};

/// Returns the character at text, left being the bytes available (at least
/// 1); it cannot fail.
TextCharacter next_character(const unsigned char* text, std::size_t left);

/// Returns the bytes of a listed file name's base: the name without its
/// last EXTENSION_SIZE bytes (0 for a shorter name); it cannot fail.
std::size_t base_name_length(const char* name);

/// Fills column with the base name of a listed file name (the name, shorter
/// than ENTRY_NAME_SIZE bytes, without its last four bytes): its characters
/// from the start while they take at most NAME_COLUMN_WIDTH display columns
/// (a byte that starts no valid UTF-8 sequence being one character of one
/// column), then blanks up to NAME_COLUMN_WIDTH columns; it cannot fail.
void format_name_column(const char* name, char (&column)[NAME_COLUMN_SIZE]);

/// Most display columns of the name column when an entrant list is in
/// force: longer names are cut to one column less and an ellipsis.
constexpr int WIDEST_NAME_COLUMN = 24;

/// Returns the display columns of length bytes of text, a byte that starts
/// no valid UTF-8 sequence being one character of one column; it cannot
/// fail.
int text_columns(const char* text, std::size_t length);

/// Fills column (room bytes, at least length + width + 4) with length bytes
/// of text in width display columns: the text and blanks up to width when
/// it takes at most width columns, else its characters from the start
/// while they take at most width - 1 columns (zero-width ones staying with
/// the character before), "…" and blanks up to width; it cannot fail.
void format_shown_column(const char* text, std::size_t length, int width, char* column,
                         std::size_t room);

/// Copies length bytes of text to clean as valid UTF-8, each maximal subpart
/// of invalid text (a byte that starts no sequence, or the start of one cut
/// short or broken off) written as one U+FFFD, and ends it with a NUL;
/// returns the bytes written before the NUL.  Room must be at least
/// REPLACEMENT_SIZE * length + 1; it cannot fail.
std::size_t clean_utf8(const char* text, std::size_t length, char* clean, std::size_t room);

/// Copies length bytes of text to shown as valid UTF-8 that cannot act on a
/// terminal: each control character (C0, DEL, C1), U+2028 LINE SEPARATOR,
/// U+2029 PARAGRAPH SEPARATOR and each byte that is part of no valid
/// sequence written as U+FFFD.  Stops before the first character whose
/// bytes would not fit in room - 1, never cutting one, and ends it with a
/// NUL; returns the bytes of text copied or replaced.  Room must be at
/// least 1; it cannot fail.
std::size_t shown_text(const char* text, std::size_t length, char* shown, std::size_t room);

/// Returns the NUL-terminated text whole as shown_text shows it; it cannot
/// fail.
std::string shown_whole(const char* text);

/// The longest text the data formats write: a diagnostic, a name and its
/// message (what the console keeps of a diagnostic, HELD_CONSOLE_SIZE - 1).
constexpr std::size_t DATA_TEXT_LENGTH = ENTRY_NAME_SIZE + 31;

/// Bytes of such text as a JSON string, its quotes and a NUL: room for six
/// bytes (an escape) for each byte of the text made valid UTF-8.
constexpr std::size_t JSON_TEXT_SIZE = 6 * REPLACEMENT_SIZE * DATA_TEXT_LENGTH + 3;

/// Bytes of such text as a CSV field, quoted, with its apostrophe and a NUL.
constexpr std::size_t CSV_TEXT_SIZE = 2 * REPLACEMENT_SIZE * DATA_TEXT_LENGTH + 3;

/// Writes length bytes of text (length <= DATA_TEXT_LENGTH) into quoted as a
/// JSON string: quoted, made valid UTF-8 by U+FFFD, with every quote,
/// backslash and control character escaped; it cannot fail.
void quote_json(const char* text, std::size_t length, char (&quoted)[JSON_TEXT_SIZE]);

/// Writes length bytes of text (length <= DATA_TEXT_LENGTH) into field as a
/// CSV field: made valid UTF-8 by U+FFFD, an apostrophe put first when it
/// starts with =, +, -, @, a TAB or a CR (so a spreadsheet takes it for
/// text, not a formula), and quoted with its quotes doubled when it holds a
/// comma, a semicolon, a quote, a CR or an LF; it cannot fail.
void quote_csv(const char* text, std::size_t length, char (&field)[CSV_TEXT_SIZE]);

#endif
