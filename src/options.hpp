// The command line: the options, the folder, the usage text and the version.
#ifndef ROVARANK_OPTIONS_HPP
#define ROVARANK_OPTIONS_HPP

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "rules.hpp"

/// How the results are written.
enum class ReportFormat { text, json, csv, grid, html };

/// What --generate writes in place of a run: nothing, or the completion
/// script of bash, zsh or fish.
enum class Generated { nothing, complete_bash, complete_zsh, complete_fish };

/// What an option does to the parse.
enum class OptionId { help, version, format, check, rule, generate, bom, category };

/// One option of the command line, as the parse reads it and the shells'
/// completions offer it.
struct LongOption {
    const char* name;  // the long name, without its dashes
    OptionId id;
    bool takes_value;
    RuleKey key;         // for a rule
    char short_name;     // the one-letter form, '\0' when there is none
    const char* values;  // the values to offer, blank-separated, in the order of their enum
    const char* help;    // what it does, in a few words
};

/// How many options the command line has.
constexpr std::size_t LONG_OPTION_COUNT = 17;

/// The command line's options, the one list the parse and the completion
/// scripts read.
extern const LongOption LONG_OPTIONS[LONG_OPTION_COUNT];

/// What the command line asks for.
struct Options {
    ReportFormat format = ReportFormat::text;
    const char* folder = nullptr;             // the season's folder; nullptr: the current one
    bool help = false;                        // show the usage text, and nothing else
    bool version = false;                     // show the version, and nothing else
    bool check = false;                       // list the season's problems, rank nothing
    bool bom = false;                         // a byte-order mark before CSV and grid output
    Generated generate = Generated::nothing;  // a script to write, and nothing else
    const char* rules[RULE_KEY_COUNT] = {};   // each rule's value as given, nullptr when not
    const char* category = nullptr;           // the one category to show, nullptr for all
};

/// The rules a run goes by, and whether any option or a season file set them.
struct RunRules {
    Rules rules;
    bool in_force = false;
};

/// The exit status of a command line that cannot be run.
constexpr int USAGE_EXIT_STATUS = 2;

/// Parses count arguments (UTF-8, the program's name left out) as
/// getopt_long does: options and the folder in any order, long options
/// abbreviated, "--" ending the options, and with slash_help "/?" asking for
/// help; help, version or generate stop the parse where they stand.  Returns 0 with
/// options filled, or -1 after writing "rovarank: ", what is wrong and
/// "Try 'rovarank --help'." to err.
int16_t parse_options(int count, const char* const* arguments, bool slash_help, Options& options,
                      std::FILE* err);

/// Settles the rules of a run in the current folder: those of its season
/// file (rovarank.ini) when there is one, then those options gives; returns
/// 0, or -1 after writing "rovarank: rovarank.ini:LINE: " and what is wrong,
/// or why the file cannot be read, and "Try 'rovarank --help'." to err.
int16_t settle_rules(const Options& options, RunRules& run, std::FILE* err);

/// Writes the usage text (with slash_help, naming "/?" and the Windows
/// manual) to out through the report stream; write failures are kept for
/// finish_report.
void write_usage(std::FILE* out, bool slash_help);

/// Writes "rovarank " and the version to out through the report stream;
/// write failures are kept for finish_report.
void write_version(std::FILE* out);

#endif
