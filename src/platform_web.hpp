// The web page's side of the platform layer: the page hands over the files
// of the folder the user picked, and reads back what console_write wrote.
// The listing, look-ups and record-file reads then work on those files.
#ifndef ROVARANK_PLATFORM_WEB_HPP
#define ROVARANK_PLATFORM_WEB_HPP

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform_internal.hpp"
#include "rovarank/types.hpp"

/// The head_length of a file whose head the page has not read yet.
constexpr int32_t WEB_HEAD_NOT_READ = -2;

/// One file of the picked folder as the page describes it.
struct HandedFile {
    const char* name;           // UTF-8, NUL-terminated
    uint64_t size;              // bytes
    const unsigned char* head;  // the file's first head_length bytes
    int32_t head_length;        // 0 to HEADER_SIZE, -1 when the browser could not read the file,
                                // or WEB_HEAD_NOT_READ
    CivilTime modified;         // local time of the last write, as the browser gave it
};

/// Adds file to the folder the web platform works on, replacing a file of
/// the same name; returns 0, or -1 (nothing added) when the name is empty
/// or head_length is out of range.  A file whose head is not read yet
/// opens on a stand-in head of a sound record, and is noted as wanted.
int16_t web_add_file(const HandedFile& file);

/// Forgets the files noted as wanted; it cannot fail.
void web_clear_wanted();

/// Returns how many files whose heads were not read the runs since the
/// last web_clear_wanted opened; while it is not 0, what they wrote came
/// of stand-in heads.  It cannot fail.
std::size_t web_wanted_count();

/// Returns the name of the index-th file wanted, in the order opened, or
/// nullptr past the last; it cannot fail.
const char* web_wanted_name(std::size_t index);

/// What the page says of a file it was asked to read whole.
enum class WebTextState : int8_t { readable, absent, unreadable };

/// Returns room for the size bytes of the next text file the page hands
/// over, which web_add_text_file then takes; it cannot fail.
char* web_text_buffer(std::size_t size);

/// Makes name a file of the folder that the program reads whole (an
/// entrant list), the bytes web_text_buffer gave room for when readable,
/// else one the folder does not hold or the browser could not read,
/// replacing a file of that name handed over before; it cannot fail.
void web_add_text_file(const char* name, WebTextState state);

/// Makes spellings the names the folder holds its entrants.csv and its
/// adjustments.csv under, in any order (two or more of one file are the
/// usage error the other systems give); it cannot fail.
void web_set_list_spellings(const std::vector<std::string>& spellings);

/// Returns how many files, to be read whole, the runs since the last
/// web_clear_wanted opened before the page handed them over; while it is
/// not 0, what they wrote stands for nothing.  It cannot fail.
std::size_t web_wanted_text_count();

/// Returns the path of the index-th such file, in the order opened, or
/// nullptr past the last; it cannot fail.
const char* web_wanted_text_name(std::size_t index);

/// Makes text (length bytes, or its first bytes when longer than the
/// program takes) the folder's season file, or with text nullptr leaves the
/// folder without one; it cannot fail.
void web_set_season_file(const char* text, std::size_t length);

/// Makes the folder hold its season file under each of spellings, names
/// equal ignoring ASCII case, which settle_rules then refuses as the other
/// systems do two spellings; it cannot fail.
void web_set_season_spellings(const std::vector<std::string>& spellings);

/// Makes the folder hold files named as Notepad names a season file
/// (rovarank.ini.txt), which the season file's look-up then reports beside
/// no season file, as the other systems do; set after the season file;
/// it cannot fail.
void web_set_misnamed_season_files(const std::vector<std::string>& names);

/// Gives the folder a season file the browser could not read; it cannot
/// fail.
void web_set_unreadable_season_file();

/// Empties the folder, its season file, its files read whole and the
/// spellings of its entrants.csv, the files wanted and the console
/// text; it cannot fail.
void web_clear();

/// Empties the console text, so the next run's diagnostic stands alone; it
/// cannot fail.
void web_clear_console();

/// Returns what console_write wrote since the last web_clear or
/// web_clear_console, NUL-terminated;
/// it cannot fail.
const char* web_console_text();

/// Returns how many record files are open; it cannot fail.
std::size_t web_open_file_count();

#endif
