#include "command_line.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adjustments.hpp"
#include "completions.hpp"
#include "driver.hpp"
#include "entrant_list.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "sink.hpp"
#include "text.hpp"

namespace {

#ifdef _WIN32
constexpr bool SLASH_HELP = true;
#else
constexpr bool SLASH_HELP = false;
#endif

int write_and_finish(void (*write)(std::FILE*)) {
    write(stdout);
    return finish_report(stdout) == 0 ? 0 : 1;
}

// An empty name is no folder anywhere; the system's own words for it
// ("rovarank: : No such file or directory") would name none.
int16_t enter_named_folder(const char* folder) {
    if (folder[0] == '\0') {
        write_message(stderr, "rovarank: '': no such folder\n");
        return -1;
    }
    std::string reason;
    if (enter_folder(folder, reason) == 0) return 0;
    write_message(stderr, "rovarank: %s: %s\n", shown_whole(folder).c_str(), reason.c_str());
    return -1;
}

// The list's text is held from before the folder is entered: an option's
// file is named from where the program was started.
struct ListSource {
    std::string text;
    std::string label;  // as the messages name it
    bool found = false;
};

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

}  // namespace

int run_command_line(int argc, char** argv) {
    const std::vector<std::string> arguments = utf8_arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    Options options;
    if (parse_options(static_cast<int>(pointers.size()), pointers.data(), SLASH_HELP, options,
                      stderr) != 0)
        return USAGE_EXIT_STATUS;
    if (options.help) return write_and_finish([](std::FILE* out) { write_usage(out, SLASH_HELP); });
    if (options.version) return write_and_finish(write_version);
    if (options.generate != Generated::nothing) {
        write_completion_script(stdout, options.generate);
        return finish_report(stdout) == 0 ? 0 : 1;
    }
    ListSource list;
    ListSource adjustments;
    if (read_option_source(options, RuleKey::entrants, list) != 0 ||
        read_option_source(options, RuleKey::adjustments, adjustments) != 0)
        return USAGE_EXIT_STATUS;
    if (options.folder != nullptr && enter_named_folder(options.folder) != 0)
        return USAGE_EXIT_STATUS;
    RunRequest request{
        options.format, options.check, {}, options.folder ? options.folder : ".", options.bom, {}};
    if (settle_rules(options, request.rules, stderr) != 0 ||
        settle_list(options, list, request) != 0 ||
        settle_adjustments(options, adjustments, request) != 0 ||
        settle_category(options, request) != 0)
        return USAGE_EXIT_STATUS;
    return run_request(request).exit_status;
}
