// What the portable part of the platform layer (platform.cpp) and the
// operating-system files share: the listed file, the listing rules and the
// DOS date packing, with the two listing services each system provides.
#ifndef ROVARANK_PLATFORM_INTERNAL_HPP
#define ROVARANK_PLATFORM_INTERNAL_HPP

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform.hpp"

/// One file as a listing found it; the name is UTF-8, as the directory holds it.
struct ListedFile {
    std::string name;
    uint16_t attribute = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t size = 0;
};

/// A local civil date and time, as a conversion from a file's time gives it.
struct CivilTime {
    int year;    // e.g. 2024
    int month;   // 1 to 12
    int day;     // 1 to 31
    int hour;    // 0 to 23
    int minute;  // 0 to 59
    int second;  // 0 to 60
};

/// A last-write moment in the packed DOS form.
struct DosStamp {
    uint16_t time;  // hours, minutes, seconds / 2
    uint16_t date;  // years since 1980, month, day
};

/// The first and last years the packed date can hold.
constexpr int DOS_FIRST_YEAR = 1980;
constexpr int DOS_LAST_YEAR = 2107;

/// The stamps that times before and after the packed range clamp to.
constexpr DosStamp EARLIEST_DOS_STAMP = {0, (1 << 5) | 1};
constexpr DosStamp LATEST_DOS_STAMP = {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};

/// The attribute of a file that nobody may write.
constexpr uint16_t READ_ONLY_ATTRIBUTE = 0x01;

/// Copies the attribute, time, date and size of file into entry, leaving
/// the entry's name; it cannot fail.
void copy_description(const ListedFile& file, DirEntry& entry);

/// Converts seconds since 1970-01-01 00:00 UTC to local civil time; returns
/// false when the system cannot.
using LocalConversion = bool (*)(int64_t seconds, CivilTime& local);

/// Returns c with an ASCII capital letter made small; it cannot fail.
/// Inline, as every look-up ignoring case folds each byte of a name.
constexpr char fold_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Returns name with every ASCII capital letter made small, the key of a
/// look-up ignoring case; it cannot fail.
std::string fold_name(std::string name);

/// Names ordered for look-ups ignoring ASCII case: by folded name, then by
/// the name as held, so the first of a run is the first in byte order.
struct CaseIndex {
    std::vector<std::pair<std::string, std::string>> names;  // (folded, as held)
};

/// Adds a name as held to index; sort_case_index must follow before a
/// look-up; it cannot fail.
void add_to_case_index(CaseIndex& index, const char* name);

/// Orders index after additions; it cannot fail.
void sort_case_index(CaseIndex& index);

/// Returns the first name of index equal to name ignoring ASCII case, in
/// byte order, or nullptr when there is none.
const std::string* first_equal_ignoring_case(const CaseIndex& index, const char* name);

/// Returns true when index holds name exactly as spelled.
bool holds_spelling(const CaseIndex& index, const char* name);

/// Returns true when pattern holds a wildcard, * or ?.
bool has_wildcard(const char* pattern);

/// Returns true when name matches pattern, * standing for any run of bytes
/// and ? for one byte, letters compared ignoring ASCII case.
bool match_pattern(const char* pattern, const char* name);

/// Returns true when a file of that name may be listed: it does not start
/// with a dot and holds no control character (C0, DEL or C1 in UTF-8) and no
/// wildcard.
bool listable_name(const char* name);

/// Returns true when a directory entry of that name belongs in a listing
/// for pattern: it matches and is listable.
bool listed_for(const char* pattern, const char* name);

/// Packs a local civil time: a year before DOS_FIRST_YEAR packs as
/// EARLIEST_DOS_STAMP, one after DOS_LAST_YEAR as LATEST_DOS_STAMP; it
/// cannot fail.
DosStamp pack_civil_time(const CivilTime& local);

/// Packs the local time of the moment seconds after 1970 as to_local gives
/// it, as pack_civil_time does, and a moment to_local cannot convert as
/// EARLIEST_DOS_STAMP or LATEST_DOS_STAMP by its sign; it cannot fail.
DosStamp pack_dos_time(int64_t seconds, LocalConversion to_local);

/// Returns a file size as the directory entry holds it, capped at
/// 4294967295; it cannot fail.
uint32_t capped_size(uint64_t size);

/// Appends every file of the current directory for which listed_for(pattern,
/// name) holds and that is an ordinary file to the system, described, and
/// notes in left_out the ordinary files that match pattern but are not
/// listed for their names (hidden ones apart); appends nothing, with
/// left_out's reason set, when the directory cannot be read.  Without
/// describe a file may be listed by its name alone (its attribute, time,
/// date and size 0) where describing it would cost a call of its own.  Each
/// system provides it.
void list_directory(const char* pattern, std::vector<ListedFile>& files, LeftOutFiles& left_out,
                    bool describe = true);

/// Describes the ordinary file that the exact name (no wildcard) reaches
/// under the system's rules for letter case, when its name is listable;
/// returns false when there is none.  Each system provides it.
bool describe_exact(const char* name, ListedFile& file);

/// Reads the named file of the current folder as read_season_file does,
/// through RecordFile; the systems that read files themselves use it.
int16_t read_whole_file(const char* name, std::string& text, std::string& reason);

/// Reads what is left of file into text, at most limit bytes; returns 0,
/// or -1 with reason "cannot be read" or "longer than LIMIT bytes".
int16_t read_rest(RecordFile& file, std::size_t limit, std::string& text, std::string& reason);

/// Picks the season file among spellings, the folder's names equal to its
/// name ignoring ASCII case: returns 0 with chosen set when there is one,
/// 1 when there is none, or -1 with reason naming them all in byte order
/// ("found as both ROVARANK.INI and rovarank.ini"); it sorts spellings.
int16_t choose_season_spelling(std::vector<std::string>& spellings, std::string& chosen,
                               std::string& reason);

/// Returns true when name equals season_name ignoring ASCII case.
bool season_spelling(const char* name, const char* season_name);

/// Returns true when name is season_name with ".txt" after it, ignoring
/// ASCII case.
bool misnamed_season_spelling(const char* name, const char* season_name);

/// Keeps names, sorted, as misnamed_season_files gives them; it cannot fail.
void keep_misnamed_season_files(std::vector<std::string> names);

/// Writes text to standard output at once, unbuffered and unchanged;
/// returns 0, or -1 when the write fails.  Each system provides it.
int16_t write_console_device(const char* text);

#endif
