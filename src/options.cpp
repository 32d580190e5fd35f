#include "options.hpp"

#include <cstring>
#include <string>

#include "platform.hpp"
#include "sink.hpp"

namespace {

enum class OptionId { help, version, format, check, rule };

struct LongOption {
    const char* name;
    OptionId id;
    bool takes_value;
    RuleKey key;  // for a rule
};

constexpr LongOption LONG_OPTIONS[] = {
    {"help", OptionId::help, false, {}},
    {"version", OptionId::version, false, {}},
    {"format", OptionId::format, true, {}},
    {"check", OptionId::check, false, {}},
    {"missing", OptionId::rule, true, RuleKey::missing},
    {"ties", OptionId::rule, true, RuleKey::ties},
    {"points", OptionId::rule, true, RuleKey::points},
    {"best", OptionId::rule, true, RuleKey::best},
    {"title", OptionId::rule, true, RuleKey::title},
};

// The name of the season file in the season's folder.
constexpr const char* SEASON_FILE = "rovarank.ini";

// What the parse has come to after an argument.
enum class Step { go_on, stop, fail };

struct Parse {
    int count;
    const char* const* arguments;
    int next;  // the argument to read after the current one
    Options& options;
    std::FILE* err;
};

Step fail(const Parse& parse, const char* what, const char* name, const char* after = "'") {
    std::fprintf(parse.err, "rovarank: %s%s%s\nTry 'rovarank --help'.\n", what, name, after);
    return Step::fail;
}

Step take_format(const Parse& parse, const char* value) {
    static constexpr struct {
        const char* name;
        ReportFormat format;
    } FORMATS[] = {{"text", ReportFormat::text},
                   {"json", ReportFormat::json},
                   {"csv", ReportFormat::csv},
                   {"grid", ReportFormat::grid}};
    for (const auto& known : FORMATS) {
        if (std::strcmp(value, known.name) == 0) {
            parse.options.format = known.format;
            return Step::go_on;
        }
    }
    return fail(parse, "unknown format '", value, "' (text, json, csv or grid)");
}

// A rule's value is checked here, so a wrong one is a usage error before
// the folder is entered; it is applied once the season file is read.
Step take_rule(const Parse& parse, const LongOption& option, const char* value) {
    Rules scratch;
    char label[16];
    char error[RULE_ERROR_SIZE];
    std::snprintf(label, sizeof label, "--%s", option.name);
    if (apply_rule(scratch, option.key, value, label, error) != 0)
        return fail(parse, error, "", "");
    parse.options.rules[static_cast<std::size_t>(option.key)] = value;
    return Step::go_on;
}

Step take_value(const Parse& parse, const LongOption& option, const char* value) {
    return option.id == OptionId::format ? take_format(parse, value)
                                         : take_rule(parse, option, value);
}

// Help and version end the parse where they stand, as getopt_long users do.
Step take_flag(Parse& parse, OptionId id) {
    if (id == OptionId::check) {
        parse.options.check = true;
        return Step::go_on;
    }
    (id == OptionId::help ? parse.options.help : parse.options.version) = true;
    return Step::stop;
}

// As getopt_long: an exact name wins, else a prefix of just one option.
const LongOption* find_long_option(const char* name, std::size_t length, bool& ambiguous) {
    const LongOption* found = nullptr;
    ambiguous = false;
    for (const LongOption& option : LONG_OPTIONS) {
        if (std::strncmp(option.name, name, length) != 0) continue;
        if (option.name[length] == '\0') return &option;
        ambiguous = found != nullptr;
        found = &option;
    }
    return ambiguous ? nullptr : found;
}

Step take_long_option(Parse& parse, const char* argument) {
    const char* equals = std::strchr(argument, '=');
    const std::size_t length =
        equals ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
    bool ambiguous = false;
    const LongOption* option = find_long_option(argument, length, ambiguous);
    if (option == nullptr)
        return fail(parse, ambiguous ? "option '--" : "unrecognized option '--", argument,
                    ambiguous ? "' is ambiguous" : "'");
    if (!option->takes_value) {
        if (equals) return fail(parse, "option '--", option->name, "' doesn't allow an argument");
        return take_flag(parse, option->id);
    }
    if (equals) return take_value(parse, *option, equals + 1);
    if (parse.next >= parse.count)
        return fail(parse, "option '--", option->name, "' requires an argument");
    return take_value(parse, *option, parse.arguments[parse.next++]);
}

// Both short options end the parse, so only the first letter of a cluster
// counts: -hx is help, -xh an invalid option.
Step take_short_option(Parse& parse, char letter) {
    if (letter == 'h') return take_flag(parse, OptionId::help);
    if (letter == 'V') return take_flag(parse, OptionId::version);
    const char shown[] = {letter, '\0'};
    return fail(parse, "invalid option -- '", shown);
}

Step take_folder(Parse& parse, const char* argument) {
    if (parse.options.folder != nullptr) return fail(parse, "extra operand '", argument);
    parse.options.folder = argument;
    return Step::go_on;
}

}  // namespace

int16_t parse_options(int count, const char* const* arguments, bool slash_help, Options& options,
                      std::FILE* err) {
    Parse parse{count, arguments, 0, options, err};
    bool options_ended = false;
    while (parse.next < count) {
        const char* argument = arguments[parse.next++];
        Step step = Step::go_on;
        if (options_ended || argument[0] != '-' || argument[1] == '\0') {
            step = slash_help && !options_ended && std::strcmp(argument, "/?") == 0
                       ? take_flag(parse, OptionId::help)
                       : take_folder(parse, argument);
        } else if (std::strcmp(argument, "--") == 0) {
            options_ended = true;
        } else if (argument[1] == '-') {
            step = take_long_option(parse, argument + 2);
        } else {
            step = take_short_option(parse, argument[1]);
        }
        if (step == Step::fail) return -1;
        if (step == Step::stop) return 0;
    }
    if (options.check && options.format != ReportFormat::text &&
        options.format != ReportFormat::json) {
        fail(parse, "--check writes text or json, not '--format=",
             options.format == ReportFormat::csv ? "csv" : "grid");
        return -1;
    }
    return 0;
}

void write_usage(std::FILE* out, bool slash_help) {
    report_text(out,
                "Usage: rovarank [OPTION]... [FOLDER]\n"
                "       rovarank --check [--format=json] [--missing=dns] [FOLDER]\n"
                "Rank the season of record files (NAME.cd1 to NAME.cd8) in FOLDER, or in the\n"
                "current folder: a table for each of the eight courses, then the total ranking.\n"
                "\n"
                "  --format=FORMAT  text (the report, the default), json, csv, or grid (the\n"
                "                   standings as CSV)\n"
                "  --check          list every problem of the season's files, rank nothing\n");
    report_text(out,
                "Rules (also read from the folder's rovarank.ini; options win over it):\n"
                "  --missing=RULE   stop (the run stops at a missing or bad file, the default)\n"
                "                   or dns (such a course is ranked without that entrant)\n"
                "  --ties=RULE      place (equal times earn their places' points, the default)\n"
                "                   or share (equal times all earn the best place's points)\n"
                "  --points=LIST    design (the ranked count down to 1, the default) or the\n"
                "                   points of each place, such as 25,18,15,12,10,8,6,4,2,1\n"
                "  --best=N         count each entrant's N best courses (1 to 8, default 8)\n"
                "  --title=TEXT     the season's title, shown first\n");
    report_text(out, slash_help ? "  -h, --help, /?   show this help and exit\n"
                                : "  -h, --help       show this help and exit\n");
    report_text(out,
                "  -V, --version    show the version and exit\n"
                "\n"
                "Exit status: 0 when every table was ranked (with --check: no problem), 1 when\n"
                "a file stopped the run, --check found a problem or the results could not be\n"
                "written, 2 when the command line or rovarank.ini was wrong or FOLDER could not\n"
                "be entered.\n");
    report_text(out, slash_help ? "The manual: rovarank.txt, beside rovarank.exe.\n"
                                : "The manual: man rovarank.\n");
}

namespace {

int16_t season_file_fail(std::FILE* err, const char* what) {
    std::fprintf(err, "rovarank: %s:%s\nTry 'rovarank --help'.\n", SEASON_FILE, what);
    return -1;
}

}  // namespace

int16_t settle_rules(const Options& options, RunRules& run, std::FILE* err) {
    run = RunRules{};
    std::string text;
    std::string reason;
    const int16_t found = read_season_file(SEASON_FILE, text, reason);
    if (found == -1) return season_file_fail(err, (" " + reason).c_str());
    char error[RULE_ERROR_SIZE];
    if (found == 0 && read_season_rules(text.data(), text.size(), run.rules, error) != 0)
        return season_file_fail(err, error);
    run.in_force = found == 0 || options.format == ReportFormat::grid;
    for (std::size_t key = 0; key < RULE_KEY_COUNT; ++key) {
        if (options.rules[key] == nullptr) continue;
        apply_rule(run.rules, static_cast<RuleKey>(key), options.rules[key], "", error);
        run.in_force = true;
    }
    return 0;
}

void write_version(std::FILE* out) {
    report_text(out, "rovarank " ROVARANK_VERSION "\n");
}
