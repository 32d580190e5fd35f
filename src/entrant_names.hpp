// How the writers show an entrant while an entrant list is in force: the
// display name, in the text report's name column as wide as the season's
// widest, and the list's four fields in the data formats.
#ifndef ROVARANK_ENTRANT_NAMES_HPP
#define ROVARANK_ENTRANT_NAMES_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "entrant_list.hpp"
#include "rovarank/types.hpp"
#include "season.hpp"

/// Returns the field of column on entrant's line of the list in force, or
/// "" without a list or a line; it cannot fail.
const char* entrant_field(const SeasonTable& season, int16_t entrant, ListColumn column);

/// Bytes that hold an entrant's display name as the text report shows it,
/// its NUL included.
constexpr std::size_t SHOWN_NAME_SIZE =
    ENTRY_NAME_SIZE > 3 * LIST_FIELD_BYTES + 1 ? ENTRY_NAME_SIZE : 3 * LIST_FIELD_BYTES + 1;

/// Puts into shown entrant's display name as the text report shows it: the
/// list's name as shown_text shows it, else (without a list, a line or a
/// name) the base of its file name as it stands; returns its bytes, the
/// NUL left out; it cannot fail.
std::size_t shown_name(const EntrantTable& table, const SeasonTable& season, int16_t entrant,
                       char (&shown)[SHOWN_NAME_SIZE]);

/// Returns the name column's display width: NAME_COLUMN_WIDTH without a
/// list, else that of the widest display name among table's entrants, at
/// least NAME_COLUMN_WIDTH and at most WIDEST_NAME_COLUMN; it cannot fail.
int name_column_width(const EntrantTable& table, const SeasonTable& season);

/// Writes entrant's name column, width display columns (name_column_width's):
/// without a list as write_name_column writes it, else its display name
/// laid out by format_shown_column; write failures are kept for
/// finish_report.
void write_entrant_name_column(std::FILE* out, const EntrantTable& table, const SeasonTable& season,
                               int16_t entrant, int width);

/// Writes the members a list in force adds to the JSON row of entrant,
/// whose listed file name is file: ,"display_name" (the file's base name
/// where the list has no name), "club", "number" and "category" (null
/// where empty or without a line); without a list nothing; write failures
/// are kept for finish_report.
void write_json_list_members(std::FILE* out, const char* file, const SeasonTable& season,
                             int16_t entrant);

/// Writes the header names of the fields a list in force adds to a CSV
/// row (",display_name,club,number,category"); without a list nothing;
/// write failures are kept for finish_report.
void write_csv_list_header(std::FILE* out, const SeasonTable& season);

/// Writes the fields a list in force adds to the CSV row of entrant, whose
/// listed file name is file, each after a comma and quoted by quote_csv, as
/// write_csv_list_header names them; without a list nothing; write
/// failures are kept for finish_report.
void write_csv_list_fields(std::FILE* out, const char* file, const SeasonTable& season,
                           int16_t entrant);

#endif
