// The reader of a season's CSV lists: a byte-order mark skipped, `,` or `;`
// as the header line has it, RFC 4180 quoting, CR LF or LF, blanks around
// a field outside quotes trimmed, blank lines and lines of separators only
// passed over, and each record with the file's line it starts on.
#ifndef ROVARANK_CSV_READER_HPP
#define ROVARANK_CSV_READER_HPP

#include <cstddef>
#include <cstdint>

/// Most fields of one record.
constexpr int16_t MAX_CSV_FIELDS = 64;

/// Most bytes of one record's fields, unquoted, with a NUL after each.
constexpr std::size_t CSV_RECORD_BYTES = 65536;

/// One record: its fields, each NUL-terminated in text, and the line of
/// the file it starts on (the header being line 1).
struct CsvRecord {
    int32_t line;
    int16_t field_count;
    uint32_t field_at[MAX_CSV_FIELDS];      // where each field starts in text
    uint32_t field_length[MAX_CSV_FIELDS];  // its bytes, NULs it holds included
    char text[CSV_RECORD_BYTES];
};

/// Where a reading of a CSV text stands.
struct CsvReader {
    const char* text;
    std::size_t length;
    std::size_t at;  // the next byte to read
    int32_t line;    // the line that byte is on
    char separator;  // ',' or ';', or '\0' for a text of one column
};

/// Starts reading text (length bytes, not NUL-terminated) after its
/// byte-order mark, taking the separator from its first line; it cannot
/// fail.
void start_csv(CsvReader& reader, const char* text, std::size_t length);

/// Returns the field of record (0 to field_count - 1), NUL-terminated.
inline const char* csv_field(const CsvRecord& record, int16_t field) {
    return record.text + record.field_at[field];
}

/// Returns whether field of record (0 to field_count - 1) is text a report
/// may show: valid UTF-8 without control characters (C0, DEL, C1), and so
/// without a line end or a NUL.
bool csv_field_is_text(const CsvRecord& record, int16_t field);

/// Reads the next record that is not blank into record; returns 1, 0 at
/// the end of the text, or -1 with why (at least 64 bytes) set to what is
/// wrong ("a quote left open") and record.line to the line it is on.
int16_t read_csv_record(CsvReader& reader, CsvRecord& record, char* why, std::size_t room);

/// Returns true when text equals name (in small letters) ignoring ASCII
/// letter case; it cannot fail.
bool equal_ignoring_case(const char* text, const char* name);

/// Finds each of the count column names (in small letters) among header's
/// fields, ignoring ASCII case, into at (-1 for a column absent); returns
/// 0, or -1 with error (room bytes) set to "LINE: two NAME columns".
int16_t find_csv_columns(const CsvRecord& header, const char* const* names, int count, int16_t* at,
                         char* error, std::size_t room);

/// Checks that record has no more fields than the header's header_fields;
/// returns 0, or -1 with error (room bytes) set to "LINE: N fields, more
/// than the header's M".
int16_t check_csv_width(const CsvRecord& record, int16_t header_fields, char* error,
                        std::size_t room);

/// Copies field (empty when it is -1 or past record's fields) of the
/// column called name into target (limit bytes and its NUL); returns 0, or
/// -1 with error (room bytes) set to "LINE: NAME longer than LIMIT bytes"
/// or "LINE: NAME not one line of UTF-8 text".
int16_t take_csv_field(const CsvRecord& record, int16_t field, const char* name, std::size_t limit,
                       char* target, char* error, std::size_t room);

#endif
