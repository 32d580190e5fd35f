// Reading the entrant list of a run, on the console and the page alike.
#include "list_source.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "entrant_list.hpp"
#include "platform.hpp"
#include "text.hpp"

namespace {

EntrantList entrant_list;

int16_t list_fail(const std::string& label, const char* what) {
    write_message(stderr, "rovarank: %s:%s\nTry 'rovarank --help'.\n",
                  shown_whole(label.c_str()).c_str(), what);
    return -1;
}

}  // namespace

// A file named, by an option or the season file, must be there;
// entrants.csv is looked for and may be absent.
int16_t read_list_source(const char* path, bool named, ListSource& source) {
    source.label = named ? path : ENTRANT_LIST_FILE;
    std::string reason;
    const int16_t got = named ? read_text_file(path, LIST_FILE_LIMIT, source.text, reason)
                              : read_folder_list(source.text, reason);
    if (got == 1 && named) return list_fail(source.label, " no such file");
    if (got == -1) return list_fail(source.label, (" " + reason).c_str());
    source.found = got == 0;
    return 0;
}

int16_t settle_list(const Options& options, ListSource& source, RunRequest& request) {
    const bool given = options.rules[static_cast<std::size_t>(RuleKey::entrants)] != nullptr;
    const char* key = request.rules.rules.entrants;
    if (!given && read_list_source(key, key[0] != '\0', source) != 0) return -1;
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

// A category is asked for by its name in the list, exactly.
int16_t settle_category(const Options& options, RunRequest& request) {
    if (options.category == nullptr) return 0;
    request.category = options.category;
    const EntrantList* list = request.list;
    for (int32_t line = 0; list != nullptr && line < list->count; ++line) {
        if (std::strcmp(list_field(*list, line, ListColumn::category), options.category) == 0)
            return 0;
    }
    write_message(
        stderr, "rovarank: --category: no category '%s' in %s\nTry 'rovarank --help'.\n",
        shown_whole(options.category).c_str(),
        list ? shown_whole(request.list_label).c_str() : "the entrant list, as there is none");
    return -1;
}
