#include "options.hpp"

#include <cstring>

#include "sink.hpp"

namespace {

enum class OptionId { help, version, format };

struct LongOption {
    const char* name;
    OptionId id;
    bool takes_value;
};

constexpr LongOption LONG_OPTIONS[] = {
    {"help", OptionId::help, false},
    {"version", OptionId::version, false},
    {"format", OptionId::format, true},
};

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
    } FORMATS[] = {
        {"text", ReportFormat::text}, {"json", ReportFormat::json}, {"csv", ReportFormat::csv}};
    for (const auto& known : FORMATS) {
        if (std::strcmp(value, known.name) == 0) {
            parse.options.format = known.format;
            return Step::go_on;
        }
    }
    return fail(parse, "unknown format '", value, "' (text, json or csv)");
}

// Help and version end the parse where they stand, as getopt_long users do.
Step take_flag(Parse& parse, OptionId id) {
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
    if (equals) return take_format(parse, equals + 1);
    if (parse.next >= parse.count)
        return fail(parse, "option '--", option->name, "' requires an argument");
    return take_format(parse, parse.arguments[parse.next++]);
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
    return 0;
}

void write_usage(std::FILE* out, bool slash_help) {
    report_text(out,
                "Usage: rovarank [--format=FORMAT] [FOLDER]\n"
                "Rank the season of record files (NAME.cd1 to NAME.cd8) in FOLDER, or in the\n"
                "current folder: a table for each of the eight courses, then the total ranking.\n"
                "\n"
                "  --format=FORMAT  text (the report, the default), json or csv\n");
    report_text(out, slash_help ? "  -h, --help, /?   show this help and exit\n"
                                : "  -h, --help       show this help and exit\n");
    report_text(out,
                "  -V, --version    show the version and exit\n"
                "\n"
                "Exit status: 0 when every table was ranked, 1 when a file stopped the run or\n"
                "the results could not be written, 2 when the command line was wrong or FOLDER\n"
                "could not be entered.\n");
    report_text(out, slash_help ? "The manual: rovarank.txt, beside rovarank.exe.\n"
                                : "The manual: man rovarank.\n");
}

void write_version(std::FILE* out) {
    report_text(out, "rovarank " ROVARANK_VERSION "\n");
}
