// The entrant list a run ranks by: read from the file an option or the
// season file names, else from the folder's entrants.csv, and the one
// category asked for looked up in it.  The console and the page settle it
// alike.
#ifndef ROVARANK_LIST_SOURCE_HPP
#define ROVARANK_LIST_SOURCE_HPP

#include <cstdint>
#include <string>

#include "driver.hpp"
#include "options.hpp"

/// The bytes of an entrant list's file, held from before the folder is
/// entered (an option's file is named from where the program started).
struct ListSource {
    std::string text;
    std::string label;  // as the messages name it
    bool found = false;
};

/// Reads the list at path (named: an option's or the key's file, which must
/// be there), else the current folder's entrants.csv, into source; returns
/// 0 (found false when there is no entrants.csv), or -1 after the usage
/// error on standard error.
int16_t read_list_source(const char* path, bool named, ListSource& source);

/// Puts the list in force for request: source when the option named it,
/// else the key's file or the folder's entrants.csv, read now; returns 0
/// (request.list nullptr when there is none), or -1 after the usage error,
/// the list's line named, on standard error.
int16_t settle_list(const Options& options, ListSource& source, RunRequest& request);

/// Makes the category of --category request's one category to show;
/// returns 0, or -1 after the usage error when the list in force names no
/// such category or there is no list.
int16_t settle_category(const Options& options, RunRequest& request);

#endif
