// The web page's side of the platform layer: the page hands over the files
// of the folder the user picked, and reads back what console_write wrote.
// The listing, look-ups and record-file reads then work on those files.
#ifndef ROVARANK_PLATFORM_WEB_HPP
#define ROVARANK_PLATFORM_WEB_HPP

#include <cstddef>
#include <cstdint>

#include "platform_internal.hpp"
#include "rovarank/types.hpp"

/// One file of the picked folder as the page describes it.
struct HandedFile {
    const char* name;           // UTF-8, NUL-terminated
    uint64_t size;              // bytes
    const unsigned char* head;  // the file's first head_length bytes
    int32_t head_length;        // 0 to HEADER_SIZE, or -1 when the browser could not read the file
    CivilTime modified;         // local time of the last write, as the browser gave it
};

/// Adds file to the folder the web platform works on, replacing a file of
/// the same name; returns 0, or -1 (nothing added) when the name is empty
/// or head_length is out of range.
int16_t web_add_file(const HandedFile& file);

/// Makes text (length bytes, or its first bytes when longer than the
/// program takes) the folder's season file, or with text nullptr leaves the
/// folder without one; it cannot fail.
void web_set_season_file(const char* text, std::size_t length);

/// Gives the folder a season file the browser could not read; it cannot
/// fail.
void web_set_unreadable_season_file();

/// Empties the folder and the console text; it cannot fail.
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
