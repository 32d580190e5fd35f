// The WebAssembly module of the web page, in place of main.  For each file
// the page writes its UTF-8 name into rovarank_name_buffer() and its first
// bytes (at most rovarank_head_buffer_size()) into rovarank_head_buffer(),
// then calls rovarank_add_file with the name's length, the file's size, the
// count of bytes read (-1: the browser could not read it) and its local
// last-write time; rovarank_add_file returns 0, or -1 when it refused the
// file.  rovarank_run_arguments(count) then runs as the command line
// would on the files handed over so far, with count NUL-terminated UTF-8
// arguments that the page
// wrote into rovarank_argument_buffer() (no folder among them), after
// rovarank_set_season_file(length) gave the folder's rovarank.ini from the
// same buffer (-1: none, -2: the browser could not read it; a longer file
// than the program takes is given by its first 65537 bytes), or
// rovarank_set_season_spellings(length) the names of its several
// spellings, and rovarank_set_misnamed_season_files(length) the names of
// its files named as Notepad names a season file.  rovarank_run_arguments_and_text(count, plain)
// runs in the same way and, for JSON or CSV with rules, writes from the same ranking the text
// report on descriptor 3 (with plain not 0, as the run without rules writes it, for the rules'
// defaults) and what the text run writes after it to standard error on descriptor 4, whose
// diagnostic is then rovarank_diagnostic's; each returns the exit status. rovarank_diagnostic gives
// the run's NUL-terminated diagnostic, empty when none.  A file may be handed over before its head
// is read (-2 for the count of bytes read): a run that opens one uses a stand-in, and
// rovarank_wanted_count() then says how many such files it opened and
// rovarank_wanted_name(i) names each, NUL-terminated, for the page to
// read and hand over anew before it runs again; its output stands for
// nothing.  A file the program reads whole (an entrant list) is handed
// over by its name in the name buffer and rovarank_add_text_file(length,
// state), state 0 for one whose bytes the page wrote into
// rovarank_text_buffer(size) (at most a byte past the 16 MiB the program
// takes), 1 for none of that name, 2 for one the browser could not read;
// rovarank_set_list_spellings(length) names, as the season file's
// spellings are named, the folder's files named entrants.csv or
// adjustments.csv in any letter case.  A run that looks for such a file
// not handed over takes it for absent, and rovarank_wanted_text_count() and
// rovarank_wanted_text_name(i) name each for the page to hand over before
// it runs again.  rovarank_season_file_text(count) settles the rules as a run
// with the same arguments would and writes them on standard output as a
// season file that gives the same rules, returning 0, or the usage
// error's status after its diagnostic.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver.hpp"
#include "list_source.hpp"
#include "messages.hpp"
#include "options.hpp"
#include "platform.hpp"
#include "platform_web.hpp"

namespace {

// Room for any name a browser hands over: 255 UTF-16 units, each up to
// three bytes in UTF-8, and the NUL.
constexpr std::size_t NAME_BUFFER_SIZE = 1024;

// Room for the arguments of a run, or the bytes of a season file.
constexpr std::size_t ARGUMENT_BUFFER_SIZE = 65536 + 1;

char name_buffer[NAME_BUFFER_SIZE];
char argument_buffer[ARGUMENT_BUFFER_SIZE];
unsigned char head_buffer[HEADER_SIZE];
ReportFormat latest_format = ReportFormat::text;

}  // namespace

#define ROVARANK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

ROVARANK_EXPORT(rovarank_name_buffer) char* rovarank_name_buffer() {
    return name_buffer;
}

ROVARANK_EXPORT(rovarank_name_buffer_size) uint32_t rovarank_name_buffer_size() {
    return NAME_BUFFER_SIZE;
}

ROVARANK_EXPORT(rovarank_head_buffer) unsigned char* rovarank_head_buffer() {
    return head_buffer;
}

ROVARANK_EXPORT(rovarank_head_buffer_size) uint32_t rovarank_head_buffer_size() {
    return HEADER_SIZE;
}

// A name that holds a NUL would be listed as its first part: refused.
ROVARANK_EXPORT(rovarank_add_file)
int32_t rovarank_add_file(uint32_t name_length, uint64_t size, int32_t head_length, int32_t year,
                          int32_t month, int32_t day, int32_t hour, int32_t minute,
                          int32_t second) {
    if (name_length >= NAME_BUFFER_SIZE) return -1;
    name_buffer[name_length] = '\0';
    if (std::strlen(name_buffer) != name_length) return -1;
    const HandedFile file{name_buffer, size, head_buffer, head_length,
                          CivilTime{year, month, day, hour, minute, second}};
    return web_add_file(file);
}

ROVARANK_EXPORT(rovarank_argument_buffer) char* rovarank_argument_buffer() {
    return argument_buffer;
}

ROVARANK_EXPORT(rovarank_argument_buffer_size) uint32_t rovarank_argument_buffer_size() {
    return ARGUMENT_BUFFER_SIZE - 1;
}

// The page found its season file under several spellings: their names,
// each NUL-terminated, fill the first length bytes of the argument buffer.
namespace {

// The NUL-terminated names in the first length bytes of the argument buffer.
std::vector<std::string> names_handed(int32_t length) {
    std::vector<std::string> names;
    const char* end = argument_buffer + length;
    for (const char* at = argument_buffer; at < end;) {
        const auto* nul =
            static_cast<const char*>(std::memchr(at, '\0', static_cast<std::size_t>(end - at)));
        const char* last = nul != nullptr ? nul : end;
        names.emplace_back(at, last);
        at = last + 1;
    }
    return names;
}

bool fits_arguments(int32_t length) {
    return length >= 0 && length <= static_cast<int32_t>(ARGUMENT_BUFFER_SIZE - 1);
}

}  // namespace

ROVARANK_EXPORT(rovarank_set_list_spellings)
int32_t rovarank_set_list_spellings(int32_t length) {
    if (!fits_arguments(length)) return -1;
    web_set_list_spellings(names_handed(length));
    return 0;
}

ROVARANK_EXPORT(rovarank_text_buffer) char* rovarank_text_buffer(uint32_t size) {
    return web_text_buffer(size);
}

ROVARANK_EXPORT(rovarank_add_text_file)
int32_t rovarank_add_text_file(uint32_t name_length, int32_t state) {
    if (name_length >= NAME_BUFFER_SIZE || state < 0 || state > 2) return -1;
    name_buffer[name_length] = '\0';
    if (std::strlen(name_buffer) != name_length) return -1;
    web_add_text_file(name_buffer, static_cast<WebTextState>(state));
    return 0;
}

ROVARANK_EXPORT(rovarank_set_season_spellings)
int32_t rovarank_set_season_spellings(int32_t length) {
    if (!fits_arguments(length)) return -1;
    web_set_season_spellings(names_handed(length));
    return 0;
}

// The folder's files named as Notepad names a season file, each
// NUL-terminated, in the first length bytes of the argument buffer.
ROVARANK_EXPORT(rovarank_set_misnamed_season_files)
int32_t rovarank_set_misnamed_season_files(int32_t length) {
    if (!fits_arguments(length)) return -1;
    web_set_misnamed_season_files(names_handed(length));
    return 0;
}

// The whole buffer, one byte past the longest season file, so the
// platform layer can tell a file that is too long.
ROVARANK_EXPORT(rovarank_set_season_file) int32_t rovarank_set_season_file(int32_t length) {
    if (length > static_cast<int32_t>(ARGUMENT_BUFFER_SIZE) || length < -2) return -1;
    if (length == -2)
        web_set_unreadable_season_file();
    else
        web_set_season_file(length < 0 ? nullptr : argument_buffer,
                            static_cast<std::size_t>(length < 0 ? 0 : length));
    return 0;
}

namespace {

// The descriptors the page collects the text report and its problem lines
// on, beside standard output and standard error, in a run of both.
constexpr int TEXT_REPORT_DESCRIPTOR = 3;
constexpr int TEXT_PROBLEMS_DESCRIPTOR = 4;

TextBeside text_beside(bool plain) {
    static std::FILE* report = fdopen(TEXT_REPORT_DESCRIPTOR, "w");
    static std::FILE* problems = fdopen(TEXT_PROBLEMS_DESCRIPTOR, "w");
    return {report, problems, plain};
}

// The count arguments of the argument buffer, parsed as the command
// line's; returns 0, or -1 after the usage error's diagnostic, if any.
int16_t parse_page_options(int32_t count, Options& options) {
    const char* arguments[256];
    if (count < 0 || count > 256) return -1;
    const char* at = argument_buffer;
    argument_buffer[ARGUMENT_BUFFER_SIZE - 1] = '\0';
    for (int32_t i = 0; i < count; ++i, at += std::strlen(at) + 1) {
        if (at >= argument_buffer + ARGUMENT_BUFFER_SIZE - 1) return -1;
        arguments[i] = at;
    }
    return parse_options(count, arguments, false, options, stderr);
}

// The page has no folder to name and no shell to complete in; help and
// version print as they do for the command, and --bom goes with CSV and
// the grid as it does there.  Each run starts with no diagnostic, so a
// usage error shows none of an earlier run's.
int32_t run_page_arguments(int32_t count, bool with_text, bool plain_text) {
    latest_format = ReportFormat::text;
    web_clear_console();
    web_clear_wanted();
    Options options;
    if (parse_page_options(count, options) != 0) return USAGE_EXIT_STATUS;
    if (options.folder != nullptr) {
        std::fprintf(stderr, "rovarank: the page takes no folder ('%s')\n", options.folder);
        return USAGE_EXIT_STATUS;
    }
    if (options.generate != Generated::nothing) {
        std::fprintf(stderr, "rovarank: the page writes no completion script\n");
        return USAGE_EXIT_STATUS;
    }
    if (options.help || options.version) {
        options.help ? write_usage(stdout, false) : write_version(stdout);
        return finish_report(stdout) == 0 ? 0 : 1;
    }
    RunRequest request{options.format, options.check, {}, ".", options.bom, {}};
    ListSource list;
    ListSource adjustments;
    if (read_option_source(options, RuleKey::entrants, list) != 0 ||
        read_option_source(options, RuleKey::adjustments, adjustments) != 0)
        return USAGE_EXIT_STATUS;
    if (settle_rules(options, request.rules, stderr) != 0 ||
        settle_list(options, list, request) != 0 ||
        settle_adjustments(options, adjustments, request) != 0 ||
        settle_category(options, request) != 0)
        return USAGE_EXIT_STATUS;
    if (with_text) request.text = text_beside(plain_text);
    latest_format = options.format == ReportFormat::text ? ReportFormat::text : ReportFormat::json;
    const ProgramResult result = run_request(request);
    if (with_text) {
        std::fflush(request.text.report);
        std::fflush(request.text.problems);
    }
    return result.exit_status;
}

// Every rule is written, so that the file ranks alike whatever the
// program's defaults become; the title as kept, so its controls stay
// shown as they were.
void write_season_file(const Rules& rules, std::FILE* out) {
    std::fprintf(out, "missing = %s\n", rules.missing == MissingRule::dns ? "dns" : "stop");
    std::fprintf(out, "ties = %s\n", rules.ties == TieRule::share ? "share" : "place");
    std::fputs("points = ", out);
    if (rules.points_count == 0) std::fputs("design", out);
    for (int16_t place = 0; place < rules.points_count; ++place)
        std::fprintf(out, "%s%d", place == 0 ? "" : ",", rules.points[place]);
    std::fprintf(out, "\nbest = %d\n", rules.best);
    if (rules.categories == CategoryRule::own) std::fputs("categories = own\n", out);
    if (rules.entrants[0] != '\0') std::fprintf(out, "entrants = %s\n", rules.entrants);
    if (rules.adjustments[0] != '\0') std::fprintf(out, "adjustments = %s\n", rules.adjustments);
    for (int8_t k = 0; k < rules.tiebreak_count; ++k)
        std::fprintf(out, "%s%s", k == 0 ? "tiebreak = " : ",", tie_break_name(rules.tiebreak[k]));
    if (rules.tiebreak_count > 0) std::fputs("\n", out);
    if (rules.lang[0] != '\0') std::fprintf(out, "lang = %s\n", rules.lang);
    if (!rules.has_title) return;
    // A file's value loses its blanks at either end and one pair of quotes
    // around it, so a title that starts or ends so is put in quotes.
    const std::size_t length = std::strlen(rules.title);
    const char first = rules.title[0];
    const char last = length > 0 ? rules.title[length - 1] : '\0';
    const bool guarded = length > 0 && (std::strchr(" \t\"", first) != nullptr ||
                                        std::strchr(" \t\"", last) != nullptr);
    std::fprintf(out, guarded ? "title = \"%s\"\n" : "title = %s\n", rules.title);
}

}  // namespace

ROVARANK_EXPORT(rovarank_season_file_text) int32_t rovarank_season_file_text(int32_t count) {
    latest_format = ReportFormat::text;
    web_clear_console();
    Options options;
    if (parse_page_options(count, options) != 0) return USAGE_EXIT_STATUS;
    RunRules settled;
    if (settle_rules(options, settled, stderr) != 0) return USAGE_EXIT_STATUS;
    write_season_file(settled.rules, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

ROVARANK_EXPORT(rovarank_run_arguments) int32_t rovarank_run_arguments(int32_t count) {
    return run_page_arguments(count, false, false);
}

ROVARANK_EXPORT(rovarank_run_arguments_and_text)
int32_t rovarank_run_arguments_and_text(int32_t count, int32_t plain) {
    return run_page_arguments(count, true, plain != 0);
}

ROVARANK_EXPORT(rovarank_diagnostic) const char* rovarank_diagnostic() {
    return latest_format == ReportFormat::text ? web_console_text() : held_console_text();
}

ROVARANK_EXPORT(rovarank_wanted_count) uint32_t rovarank_wanted_count() {
    return static_cast<uint32_t>(web_wanted_count());
}

ROVARANK_EXPORT(rovarank_wanted_name) const char* rovarank_wanted_name(uint32_t index) {
    return web_wanted_name(index);
}

ROVARANK_EXPORT(rovarank_wanted_text_count) uint32_t rovarank_wanted_text_count() {
    return static_cast<uint32_t>(web_wanted_text_count());
}

ROVARANK_EXPORT(rovarank_wanted_text_name) const char* rovarank_wanted_text_name(uint32_t index) {
    return web_wanted_text_name(index);
}

namespace {

const LanguageCatalog* shown_language = &default_language();
char shown_buffer[SHOWN_SIZE];

}  // namespace

ROVARANK_EXPORT(rovarank_set_language) int32_t rovarank_set_language(int32_t length) {
    if (!fits_arguments(length)) return -1;
    argument_buffer[length] = '\0';
    const LanguageCatalog* language = find_language(argument_buffer);
    if (language == nullptr) return -1;
    shown_language = language;
    return 0;
}

ROVARANK_EXPORT(rovarank_shown_number) const char* rovarank_shown_number(int32_t count) {
    return shown_number(*shown_language, count, shown_buffer);
}

ROVARANK_EXPORT(rovarank_shown_date)
const char* rovarank_shown_date(int32_t year, int32_t month, int32_t day) {
    return shown_date(*shown_language, year, month, day, shown_buffer);
}

ROVARANK_EXPORT(rovarank_shown_time) const char* rovarank_shown_time(int32_t hour, int32_t minute) {
    return shown_time(*shown_language, hour, minute, shown_buffer);
}
