// Reading the entrant list and the corrections of a run, on the console and
// the page alike.
#include "list_source.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "adjustments.hpp"
#include "entrant_list.hpp"
#include "platform.hpp"
#include "text.hpp"

namespace {

EntrantList entrant_list;
AdjustmentTable adjustment_table;

int16_t list_fail(const std::string& label, const char* what) {
    write_message(stderr, "rovarank: %s:%s\nTry 'rovarank --help'.\n",
                  shown_whole(label.c_str()).c_str(), what);
    return -1;
}

// A file named, by an option or the season file, must be there; the
// folder's own file (folder_name) is looked for and may be absent.
int16_t read_list_source(const char* path, bool named, const char* folder_name,
                         ListSource& source) {
    source.label = named ? path : folder_name;
    std::string reason;
    const int16_t got = named ? read_text_file(path, LIST_FILE_LIMIT, source.text, reason)
                              : read_folder_list(folder_name, source.text, reason);
    if (got == 1 && named) return list_fail(source.label, " no such file");
    if (got == -1) return list_fail(source.label, (" " + reason).c_str());
    source.found = got == 0;
    return 0;
}

// The option's file was read before the folder was entered; without the
// option, the season file's key names it, else the folder's own is read.
int16_t find_list_source(const Options& options, RuleKey key, const char* named,
                         const char* folder_name, ListSource& source) {
    if (options.rules[static_cast<std::size_t>(key)] != nullptr) return 0;
    return read_list_source(named, named[0] != '\0', folder_name, source);
}

}  // namespace

int16_t settle_list(const Options& options, ListSource& source, RunRequest& request) {
    if (find_list_source(options, RuleKey::entrants, request.rules.rules.entrants,
                         ENTRANT_LIST_FILE, source) != 0)
        return -1;
    if (!source.found) return 0;
    char error[3 * LIST_FIELD_BYTES + 128];
    if (read_entrant_list(source.text.data(), source.text.size(), entrant_list, error,
                          sizeof error) != 0)
        return list_fail(source.label, error);
    request.list = &entrant_list;
    request.list_label = source.label.c_str();
    request.rules.in_force = true;
    return 0;
}

int16_t settle_adjustments(const Options& options, ListSource& source, RunRequest& request) {
    if (find_list_source(options, RuleKey::adjustments, request.rules.rules.adjustments,
                         ADJUSTMENTS_FILE, source) != 0)
        return -1;
    if (!source.found) return 0;
    char error[3 * ADJUSTMENT_FIELD_BYTES + 128];
    if (read_adjustments(source.text.data(), source.text.size(), adjustment_table, error,
                         sizeof error) != 0)
        return list_fail(source.label, error);
    request.adjustments = &adjustment_table;
    request.adjustments_label = source.label.c_str();
    request.rules.in_force = true;
    return 0;
}

// A file named by an option is named from where the program was started.
int16_t read_option_source(const Options& options, RuleKey key, ListSource& source) {
    const char* named = options.rules[static_cast<std::size_t>(key)];
    return named == nullptr ? 0 : read_list_source(named, true, "", source);
}

// A category is asked for by its name in the list, exactly.
int16_t settle_category(const Options& options, RunRequest& request) {
    if (options.category == nullptr) return 0;
    request.category = options.category;
    const EntrantList* list = request.list;
    for (int32_t line = 0; list != nullptr && line < list->count; ++line) {
        if (std::strcmp(list_field(*list, line, ListColumn::category), options.category) == 0)
            return 0;
    }
    const std::string name = shown_whole(options.category);
    if (list == nullptr)
        write_message(stderr, "rovarank: --category: no entrant list to find '%s' in\n%s",
                      name.c_str(), "Try 'rovarank --help'.\n");
    else
        write_message(stderr, "rovarank: --category: no category '%s' in %s\n%s", name.c_str(),
                      shown_whole(request.list_label).c_str(), "Try 'rovarank --help'.\n");
    return -1;
}
