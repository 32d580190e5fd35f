/*
 * Turns the command line into a single run and its exit status. Help, version and completion
 * scripts are answered at once; otherwise the options are settled step by step into a RunRequest
 * for run_request. A step that fails ends the program with USAGE_EXIT_STATUS before the later ones
 * start.
 */
#include "command_line.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adjustments.hpp"
#include "completions.hpp"
#include "driver.hpp"
#include "list_source.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "results_page.hpp"
#include "sink.hpp"
#include "text.hpp"

namespace {

#ifdef _WIN32
// Goes to both parse_options and write_usage, so the parser and the usage text agree.
constexpr bool SLASH_HELP = true;
#else
constexpr bool SLASH_HELP = false;
#endif

int write_and_finish(void (*write)(std::FILE*)) {
    write(stdout);
    // Failed writes surface only here, so even a help text that could not be written gives status
    // 1.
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

// The results page says when it was made: at SOURCE_DATE_EPOCH when the
// environment sets it, so that a build or a script gives the same bytes
// for the same input.
int16_t settle_made_on(const Options& options) {
    // Other formats never look at the variable, so a malformed value stops only an html run. Unset
    // is no error.
    if (options.format != ReportFormat::html) return 0;
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr) return 0;
    long long seconds = 0;
    if (read_epoch_seconds(epoch, seconds) != 0) {
        write_message(stderr,
                      "rovarank: SOURCE_DATE_EPOCH: not a number of seconds since 1970: "
                      "'%s'\nTry 'rovarank --help'.\n",
                      shown_whole(epoch).c_str());
        return -1;
    }
    set_made_on(seconds);
    return 0;
}

}  // namespace

int run_command_line(int argc, char** argv) {
    const std::vector<std::string> arguments = utf8_arguments(argc, argv);
    // These point into the strings of arguments, which therefore has to stay unchanged and alive
    // while options is in use.
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    Options options;
    if (parse_options(static_cast<int>(pointers.size()), pointers.data(), SLASH_HELP, options,
                      stderr) != 0)
        return USAGE_EXIT_STATUS;
    // The order of these tests decides when several are given: help wins over version, and version
    // over a script.
    if (options.help) return write_and_finish([](std::FILE* out) { write_usage(out, SLASH_HELP); });
    if (options.version) return write_and_finish(write_version);
    if (options.generate != Generated::nothing) {
        write_completion_script(stdout, options.generate);
        return finish_report(stdout) == 0 ? 0 : 1;
    }
    if (settle_made_on(options) != 0) return USAGE_EXIT_STATUS;
    ListSource list;
    ListSource adjustments;
    // Both sources are read before the folder is entered, so entering it cannot change which files
    // their names lead to.
    if (read_option_source(options, RuleKey::entrants, list) != 0 ||
        read_option_source(options, RuleKey::adjustments, adjustments) != 0)
        return USAGE_EXIT_STATUS;
    if (options.folder != nullptr && enter_named_folder(options.folder) != 0)
        return USAGE_EXIT_STATUS;
    RunRequest request{
        options.format, options.check, {}, options.folder ? options.folder : ".", options.bom, {}};
    // The rules come first because the later calls receive the request that holds them; the first
    // failure skips the rest.
    if (settle_rules(options, request.rules, stderr) != 0 ||
        settle_list(options, list, request) != 0 ||
        settle_adjustments(options, adjustments, request) != 0 ||
        settle_category(options, request) != 0)
        return USAGE_EXIT_STATUS;
    return run_request(request).exit_status;
}
