// The entrant list and the corrections a run ranks by: each read from the
// file an option or the season file names, else from the folder's own
// (entrants.csv, adjustments.csv), and the one category asked for looked
// up in the list.  The console and the page settle them alike.
#ifndef ROVARANK_LIST_SOURCE_HPP
#define ROVARANK_LIST_SOURCE_HPP

#include <cstdint>
#include <string>

#include "driver.hpp"
#include "options.hpp"

/// The bytes of a list's file, held from before the folder is entered (an
/// option's file is named from where the program started).
struct ListSource {
    std::string text;
    std::string label;  // as the messages name it
    bool found = false;
};

/// Reads the file the option of key (entrants or adjustments) names, when
/// it names one, into source; returns 0, or -1 after the usage error on
/// standard error (no such file, or one that cannot be read).
int16_t read_option_source(const Options& options, RuleKey key, ListSource& source);

/// Puts the entrant list in force for request: source when the option
/// named it, else the key's file or the folder's entrants.csv, read now;
/// returns 0 (request.list nullptr when there is none), or -1 after the
/// usage error, the list's line named, on standard error.
int16_t settle_list(const Options& options, ListSource& source, RunRequest& request);

/// Puts the corrections in force for request as settle_list puts the list,
/// from source, the key's file or the folder's adjustments.csv; returns as
/// it does.
int16_t settle_adjustments(const Options& options, ListSource& source, RunRequest& request);

/// Makes the category of --category request's one category to show;
/// returns 0, or -1 after the usage error when the list in force names no
/// such category or there is no list.
int16_t settle_category(const Options& options, RunRequest& request);

#endif
