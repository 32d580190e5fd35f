// The league's list of its entrants (entrants.csv): for each entrant as the
// record files name it, the name to show, the club, the start number and
// the category, read into a fixed table.
#ifndef ROVARANK_ENTRANT_LIST_HPP
#define ROVARANK_ENTRANT_LIST_HPP

#include <cstddef>
#include <cstdint>

#include "season.hpp"

/// Most entrant lines a list holds.
constexpr int32_t MAX_LIST_ENTRANTS = 10000;

/// Most bytes of a field of the list's own columns.
constexpr std::size_t LIST_FIELD_BYTES = 200;

/// The list's own columns, in the order of their fields in a ListLine;
/// every other column is read past and kept nowhere.
enum class ListColumn : uint8_t { file, name, club, number, category };
constexpr int LIST_COLUMNS = 5;

/// One entrant's line: where it stands in the file, and its fields.
struct ListLine {
    int32_t line;  // the file's line it starts on, the header being line 1
    char fields[LIST_COLUMNS][LIST_FIELD_BYTES + 1];
};

/// A list as read: its lines in the file's order.
struct EntrantList {
    int32_t count;
    ListLine lines[MAX_LIST_ENTRANTS];
};

/// Reads the list in text (length bytes, a CSV text with a header line)
/// into list; returns 0, or -1 with error (room bytes) set to what is
/// wrong, "LINE: what" when a line is at fault ("1: no file column").
int16_t read_entrant_list(const char* text, std::size_t length, EntrantList& list, char* error,
                          std::size_t room);

/// Returns the field of column on list line (0 to list.count - 1),
/// empty when the line has none; it cannot fail.
inline const char* list_field(const EntrantList& list, int32_t line, ListColumn column) {
    return list.lines[line].fields[static_cast<int>(column)];
}

/// Which line of a list stands for each of a season's entrants (all of
/// them, those past MAX_ENTRANTS too), and the lines that name no record
/// files at all.
struct ListMatch {
    int32_t line_of[MAX_COURSE_FILES];  // by entrant of SeasonFiles::entrants; -1 for none
    bool no_record_files[MAX_LIST_ENTRANTS];
};

/// Returns the season's entrants (all files.entrant_count of them) in the
/// order find_entrant looks them up in: by name ignoring ASCII case, then
/// as spelled; the table is this module's, rewritten by the next call; it
/// cannot fail.
const int32_t* entrants_by_name(const SeasonFiles& files);

/// Returns the entrant of files (order as entrants_by_name gives it) whose
/// name is name (at most LIST_FIELD_BYTES bytes) as spelled, else the one
/// whose name equals it ignoring ASCII case; -1 when there is none, or -2
/// with error (room bytes) set to "LINE: anna could be ANNA or Anna" when
/// two differ from it in case alone.
int32_t find_entrant(const SeasonFiles& files, const int32_t* order, const char* name, int32_t line,
                     char* error, std::size_t room);

/// Matches each line of list to the entrant of files whose name is its
/// file as spelled, else to the one whose name equals it ignoring ASCII
/// case; returns 0, or -1 with error (room bytes) set to "LINE: what" when
/// a line's file could be either of two entrants ("4: anna could be ANNA
/// or Anna") or an entrant has two lines ("9: ASTRID is listed twice (line
/// 3)").
int16_t match_entrant_list(const EntrantList& list, const SeasonFiles& files, ListMatch& match,
                           char* error, std::size_t room);

#endif
