/*
 * Reads the command line into Options and settles the rules of a run. LONG_OPTIONS drives the
 * parse: parse_options sends each argument to a take_ function, whose Step says whether to go on,
 * stop early or fail. Rule values are only checked and remembered there. settle_rules comes later,
 * once the season's folder is the current one, and lays them over the season file's rules. Options
 * keeps pointers to the argument strings, so these must outlive it.
 */
#include "options.hpp"

#include <cstring>
#include <string>

#include "platform.hpp"
#include "sink.hpp"
#include "text.hpp"

// The rows for rules share OptionId::rule and differ by key. The values of format and generate
// must stay in the order of their enums, because a value's position is cast to the enum. A new row
// needs LONG_OPTION_COUNT raised with it; a count above the rows would leave a null name for
// find_long_option to read.
const LongOption LONG_OPTIONS[LONG_OPTION_COUNT] = {
    {"help", OptionId::help, false, {}, 'h', "", "show the usage text and exit"},
    {"version", OptionId::version, false, {}, 'V', "", "show the version and exit"},
    {"format",
     OptionId::format,
     true,
     {},
     '\0',
     "text json csv grid html",
     "how to write the results"},
    {"check", OptionId::check, false, {}, '\0', "", "list the season's problems, rank nothing"},
    {"missing", OptionId::rule, true, RuleKey::missing, '\0', "stop dns",
     "what a missing or bad course file does"},
    {"ties", OptionId::rule, true, RuleKey::ties, '\0', "place share", "what equal times earn"},
    {"points", OptionId::rule, true, RuleKey::points, '\0', "design",
     "design, or the points of each place"},
    {"best", OptionId::rule, true, RuleKey::best, '\0', "1 2 3 4 5 6 7 8",
     "how many of the courses count"},
    {"title", OptionId::rule, true, RuleKey::title, '\0', "", "the season's title"},
    {"entrants", OptionId::rule, true, RuleKey::entrants, '\0', "",
     "the entrant list (default: the folder's entrants.csv)"},
    {"categories", OptionId::rule, true, RuleKey::categories, '\0', "overall own",
     "rank each category within the total, or on its own"},
    {"adjustments", OptionId::rule, true, RuleKey::adjustments, '\0', "",
     "the corrections file (default: the folder's adjustments.csv)"},
    {"tiebreak", OptionId::rule, true, RuleKey::tiebreak, '\0',
     "none countback last countback,last last,countback", "how equal totals are ordered"},
    {"lang", OptionId::rule, true, RuleKey::lang, '\0', "en de fr es sv cs",
     "the results page's language"},
    {"category", OptionId::category, true, {}, '\0', "", "show one category's standings"},
    {"bom", OptionId::bom, false, {}, '\0', "", "a byte-order mark before CSV, for Excel"},
    {"generate",
     OptionId::generate,
     true,
     {},
     '\0',
     "complete-bash complete-zsh complete-fish",
     "write a shell's completion script"},
};

namespace {

// The name of the season file in the season's folder.
constexpr const char* SEASON_FILE = "rovarank.ini";

// What the parse has come to after an argument.
enum class Step { go_on, stop, fail };

// options is a reference, so the take_ functions write straight into the caller's Options, even
// through a const Parse, and what was set before a failure stays set.
struct Parse {
    int count;
    const char* const* arguments;
    int next;  // the argument to read after the current one
    Options& options;
    std::FILE* err;
};

// The argument named is shown as text that cannot act on the terminal.
Step fail(const Parse& parse, const char* what, const char* name, const char* after = "'") {
    // what opens the quote around name and after closes it, so a caller with more to say passes
    // its own closing quote. The fixed result lets callers write "return fail(...)".
    write_message(parse.err, "rovarank: %s%s%s\nTry 'rovarank --help'.\n", what,
                  shown_whole(name).c_str(), after);
    return Step::fail;
}

// The value at index among the option's blank-separated values, empty past
// the last.
std::string value_at(const LongOption& option, std::size_t index) {
    const char* word = option.values;
    // Each turn skips a word and its one blank. In "stop dns", index 1 gives "dns" and index 2 an
    // empty string. Two blanks in a row would give an empty word, which value_index takes for the
    // end.
    for (; index > 0 && *word != '\0'; --index) {
        word += std::strcspn(word, " ");
        word += *word == ' ' ? 1 : 0;
    }
    return std::string(word, std::strcspn(word, " "));
}

// The position of value among the option's values, or -1.
int value_index(const LongOption& option, const char* value) {
    for (std::size_t index = 0;; ++index) {
        const std::string word = value_at(option, index);
        // Tested before the comparison, so an empty value, as in "--format=", is not found rather
        // than matched to the end of the list.
        if (word.empty()) return -1;
        if (word == value) return static_cast<int>(index);
    }
}

// The values as a reader lists them: "a, b or c".
std::string value_list(const LongOption& option) {
    std::string list = option.values;
    // Works from the right, so the blanks still to be replaced keep their positions: "text json
    // csv" first becomes "text json or csv", then "text, json or csv".
    const std::size_t last = list.rfind(' ');
    if (last == std::string::npos) return list;
    list.replace(last, 1, " or ");
    // The test for blank > 0 keeps blank - 1 from wrapping around and starting the search again
    // from the end.
    for (std::size_t blank = list.rfind(' ', last - 1); blank != std::string::npos && blank > 0;
         blank = list.rfind(' ', blank - 1))
        list.replace(blank, 1, ", ");
    return list;
}

Step take_format(const Parse& parse, const LongOption& option, const char* value) {
    const int index = value_index(option, value);
    if (index < 0) {
        const std::string hint = "' (" + value_list(option) + ")";
        return fail(parse, "unknown format '", value, hint.c_str());
    }
    // "json" is at index 1, which is ReportFormat::json; this holds only while the table and the
    // enum keep one order.
    parse.options.format = static_cast<ReportFormat>(index);
    return Step::go_on;
}

// Like help, a script to write ends the parse.
Step take_generate(const Parse& parse, const LongOption& option, const char* value) {
    const int index = value_index(option, value);
    if (index < 0) {
        const std::string hint = "' (" + value_list(option) + ")";
        return fail(parse, "--generate: unknown value '", value, hint.c_str());
    }
    // Generated::nothing holds 0, so positions move up by one: "complete-zsh" at index 1 becomes
    // 2, complete_zsh.
    parse.options.generate = static_cast<Generated>(index + 1);
    return Step::stop;
}

// A rule's value is checked here, so a wrong one is a usage error before
// the folder is entered; it is applied once the season file is read.
Step take_rule(const Parse& parse, const LongOption& option, const char* value) {
    // Takes the value only to learn whether apply_rule accepts it, then is thrown away.
    Rules scratch;
    // The longest rule name makes "--adjustments", 13 characters and a NUL. A name of more than 13
    // letters would be cut in the error.
    char label[16];
    char error[RULE_ERROR_SIZE];
    std::snprintf(label, sizeof label, "--%s", option.name);
    if (apply_rule(scratch, option.key, value, label, error) != 0)
        return fail(parse, error, "", "");
    // A rule given twice keeps its last value: "--best=3 --best=5" counts five courses.
    parse.options.rules[static_cast<std::size_t>(option.key)] = value;
    return Step::go_on;
}

// Whatever is not named here is taken for a rule, so a new option with a value needs its own
// branch before the last line. The category's name is stored unchecked.
Step take_value(const Parse& parse, const LongOption& option, const char* value) {
    if (option.id == OptionId::format) return take_format(parse, option, value);
    if (option.id == OptionId::generate) return take_generate(parse, option, value);
    if (option.id == OptionId::category) {
        parse.options.category = value;
        return Step::go_on;
    }
    return take_rule(parse, option, value);
}

// Help and version end the parse where they stand, as getopt_long users do.
Step take_flag(Parse& parse, OptionId id) {
    // These two only set a flag and let the parse go on. Of the rest, any id but help is taken for
    // version.
    if (id == OptionId::check || id == OptionId::bom) {
        (id == OptionId::check ? parse.options.check : parse.options.bom) = true;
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
        // Compares only length characters, since name may run on into "=value". "tit" finds title
        // alone, while "tie" fits both ties and tiebreak.
        if (std::strncmp(option.name, name, length) != 0) continue;
        // Returns at once, even if an earlier row matched as a prefix, so an exact name is never
        // ambiguous.
        if (option.name[length] == '\0') return &option;
        // found stays set after the first match, so a third match keeps this true.
        ambiguous = found != nullptr;
        found = &option;
    }
    return ambiguous ? nullptr : found;
}

Step take_long_option(Parse& parse, const char* argument) {
    // Only the first '=' divides name from value: "--title=a=b" gives the title "a=b".
    const char* equals = std::strchr(argument, '=');
    const std::size_t length =
        equals ? static_cast<std::size_t>(equals - argument) : std::strlen(argument);
    bool ambiguous = false;
    const LongOption* option = find_long_option(argument, length, ambiguous);
    if (option == nullptr)
        return fail(parse, ambiguous ? "option '--" : "unrecognized option '--", argument,
                    ambiguous ? "' is ambiguous" : "'");
    if (!option->takes_value) {
        // Shows the table's full name, even when the option was typed abbreviated.
        if (equals) return fail(parse, "option '--", option->name, "' doesn't allow an argument");
        return take_flag(parse, option->id);
    }
    // "--title=" passes an empty value here; it does not reach for the next argument.
    if (equals) return take_value(parse, *option, equals + 1);
    if (parse.next >= parse.count)
        return fail(parse, "option '--", option->name, "' requires an argument");
    // Takes the next argument whatever it looks like, so "--title --check" sets the title to
    // "--check". Moving next keeps parse_options from reading it again.
    return take_value(parse, *option, parse.arguments[parse.next++]);
}

// Both short options end the parse, so only the first letter of a cluster
// counts: -hx is help, -xh an invalid option.
Step take_short_option(Parse& parse, char letter) {
    for (const LongOption& option : LONG_OPTIONS) {
        if (option.short_name == letter) return take_flag(parse, option.id);
    }
    const char shown[] = {letter, '\0'};
    return fail(parse, "invalid option -- '", shown);
}

Step take_folder(Parse& parse, const char* argument) {
    if (parse.options.folder != nullptr) return fail(parse, "extra operand '", argument);
    parse.options.folder = argument;
    return Step::go_on;
}

// The search has no end test, so id must have a row in LONG_OPTIONS.
const LongOption& option_of(OptionId id) {
    const LongOption* option = LONG_OPTIONS;
    while (option->id != id) ++option;
    return *option;
}

// The check writes no CSV, and a byte-order mark is for spreadsheets alone.
int16_t check_combination(const Parse& parse) {
    const ReportFormat format = parse.options.format;
    const bool data = format == ReportFormat::csv || format == ReportFormat::grid;
    // The reverse of take_format: the enum's number picks its word from the table for the
    // messages.
    const std::string name =
        value_at(option_of(OptionId::format), static_cast<std::size_t>(format));
    if (parse.options.check && (data || format == ReportFormat::html)) {
        fail(parse, "--check writes text or json, not '--format=", name.c_str());
        return -1;
    }
    const bool table = format == ReportFormat::text || format == ReportFormat::grid;
    if (parse.options.category != nullptr && (!table || parse.options.check)) {
        // The joined string is a temporary that lives until fail returns, so its c_str() holds for
        // the call.
        fail(parse, "--category goes with --format=text or grid, not '",
             parse.options.check ? "--check" : ("--format=" + name).c_str());
        return -1;
    }
    // The default format is text, so "--bom" alone is refused too.
    if (parse.options.bom && !data) {
        fail(parse, "--bom goes with --format=csv or grid, not '--format=", name.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

// options should come in fresh: nothing is reset here, and a folder already set would make the
// first operand an extra one.
int16_t parse_options(int count, const char* const* arguments, bool slash_help, Options& options,
                      std::FILE* err) {
    Parse parse{count, arguments, 0, options, err};
    bool options_ended = false;
    while (parse.next < count) {
        const char* argument = arguments[parse.next++];
        Step step = Step::go_on;
        // An empty argument and a lone "-" count as the folder, as does everything after "--", a
        // second "--" included.
        if (options_ended || argument[0] != '-' || argument[1] == '\0') {
            // "/?" asks for help only before "--"; after it, or without slash_help, it is a
            // folder's name.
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
        // Leaves the later arguments unread and skips check_combination, so "--help --nonsense"
        // succeeds while "--nonsense --help" fails.
        if (step == Step::stop) return 0;
    }
    return check_combination(parse);
}

// This text is kept by hand apart from LONG_OPTIONS, so a new option or value must be added in
// both places.
void write_usage(std::FILE* out, bool slash_help) {
    report_text(out,
                "Usage: rovarank [OPTION]... [FOLDER]\n"
                "       rovarank --check [--format=json] [--missing=dns] [FOLDER]\n"
                "Rank the season of record files (NAME.cd1 to NAME.cd8) in FOLDER, or in the\n"
                "current folder: a table for each of the eight courses, then the total ranking.\n"
                "\n"
                "  --format=FORMAT  text (the report, the default), json, csv, grid (the\n"
                "                   standings as CSV), or html (the results page)\n"
                "  --check          list every problem of the season's files, rank nothing\n"
                "  --category=NAME  the standings of the entrant list's category NAME in place\n"
                "                   of the total's (text and grid)\n"
                "  --bom            start csv and grid output with a UTF-8 byte-order mark,\n"
                "                   for spreadsheets such as Excel\n");
    report_text(out,
                "Rules (also read from the folder's rovarank.ini; options win over it):\n"
                "  --missing=RULE   stop (the run stops at a missing or bad file, the default)\n"
                "                   or dns (such a course is ranked without that entrant)\n"
                "  --ties=RULE      place (equal times earn their places' points, the default)\n"
                "                   or share (equal times all earn the best place's points)\n"
                "  --points=LIST    design (the ranked count down to 1, the default) or the\n"
                "                   points of each place, such as 25,18,15,12,10,8,6,4,2,1\n"
                "  --best=N         count each entrant's N best courses (1 to 8, default 8)\n"
                "  --title=TEXT     the season's title, shown first\n"
                "  --entrants=FILE  the entrant list (names, clubs, numbers, categories), by\n"
                "                   default the folder's entrants.csv\n"
                "  --categories=HOW overall (each category's rows of the total, the default)\n"
                "                   or own (each category ranked as a season of its own)\n"
                "  --adjustments=FILE  the corrections (time, dsq, void, points, each with its\n"
                "                   reason), by default the folder's adjustments.csv\n"
                "  --tiebreak=LIST  none (equal totals share their rank, the default) or\n"
                "                   countback, last or both in the order to try them\n"
                "  --lang=CODE      the results page's language: en (the default), de, fr,\n"
                "                   es, sv or cs\n");
    report_text(out, slash_help ? "  -h, --help, /?   show this help and exit\n"
                                : "  -h, --help       show this help and exit\n");
    report_text(out,
                "  -V, --version    show the version and exit\n"
                "  --generate=KIND  write the completion script of a shell, complete-bash,\n"
                "                   complete-zsh or complete-fish, and exit\n"
                "\n"
                "Exit status: 0 when every table was ranked (with --check: no problem), 1 when\n"
                "a file stopped the run, --check found a problem or the results could not be\n"
                "written, 2 when the command line or rovarank.ini was wrong or FOLDER could not\n"
                "be entered.\n");
    report_text(out, slash_help ? "The manual: rovarank.txt, beside rovarank.exe.\n"
                                : "The manual: man rovarank.\n");
}

namespace {

// No blank follows the colon, so what must bring its own: a reason is given one by settle_rules,
// while a rule error follows the colon directly.
int16_t season_file_fail(std::FILE* err, const char* what) {
    write_message(err, "rovarank: %s:%s\nTry 'rovarank --help'.\n", SEASON_FILE, what);
    return -1;
}

}  // namespace

int16_t settle_rules(const Options& options, RunRules& run, std::FILE* err) {
    // Starts again from the defaults, so nothing of an earlier use of run is left.
    run = RunRules{};
    std::string text;
    std::string reason;
    // -1 is a file that could not be read and 0 is text to parse; with any other result the
    // defaults stand.
    const int16_t found = read_season_file(SEASON_FILE, text, reason);
    if (found == -1) return season_file_fail(err, (" " + reason).c_str());
    char error[RULE_ERROR_SIZE];
    if (found == 0 && read_season_rules(text.data(), text.size(), run.rules, error) != 0)
        return season_file_fail(err, error);
    // The grid and html formats put the rules in force even with no season file and no rule
    // option.
    run.in_force =
        found == 0 || options.format == ReportFormat::grid || options.format == ReportFormat::html;
    // The language is the results page's alone: the other formats stay as
    // the plain run writes them.
    for (std::size_t key = 0; key < RULE_KEY_COUNT; ++key) {
        if (options.rules[key] == nullptr) continue;
        // Comes after the season file so that options win over it. The result is not looked at
        // because take_rule refused wrong values during the parse.
        apply_rule(run.rules, static_cast<RuleKey>(key), options.rules[key], "", error);
        // "--lang=de" alone leaves in_force as it was; adding "--ties=share" sets it.
        if (static_cast<RuleKey>(key) != RuleKey::lang) run.in_force = true;
    }
    return 0;
}

void write_version(std::FILE* out) {
    // The pieces join as string literals, so ROVARANK_VERSION must be a macro for one.
    report_text(out, "rovarank " ROVARANK_VERSION "\n");
}
