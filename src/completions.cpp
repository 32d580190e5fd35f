/*
 * Writes completion scripts for bash, zsh and fish from LONG_OPTIONS, so a change to the option
 * table reaches all three. write_completion_script picks one writer, which sends fixed script text
 * through report_text and fills in pieces built for each option. Bash gets case statements for a
 * completion function written out in full, while zsh and fish get one entry per option for their
 * own completion systems. Text from the table is quoted for the shell that will read it.
 */
#include "completions.hpp"

#include <string>

#include "platform.hpp"
#include "sink.hpp"

namespace {

// Help, version and a script end the run, so nothing completes after them.
bool ends_the_run(const LongOption& option) {
    return option.id == OptionId::help || option.id == OptionId::version ||
           option.id == OptionId::generate;
}

// The entrant list is the one option whose value is a file's name.
bool names_a_file(const LongOption& option) {
    return option.id == OptionId::rule && option.key == RuleKey::entrants;
}

// text in single quotes, for bash and zsh: each quote closes, is escaped
// and reopens.
std::string single_quoted(const std::string& text) {
    std::string quoted = "'";
    // For example, it's becomes 'it'\''s'.
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// text in fish's single quotes, where a backslash escapes a quote or itself.
std::string fish_quoted(const char* text) {
    std::string quoted = "'";
    for (const char* c = text; *c != '\0'; ++c) {
        // Without the escape for backslashes, one at the end of text would swallow the closing
        // quote.
        if (*c == '\'' || *c == '\\') quoted += '\\';
        quoted += *c;
    }
    return quoted + "'";
}

// The brackets of _arguments hold the description, so its own need a
// backslash.
std::string zsh_description(const char* text) {
    std::string escaped;
    for (const char* c = text; *c != '\0'; ++c) {
        // These backslashes are meant for _arguments, not for the shell: zsh_argument puts the
        // result through single_quoted, which leaves them as they are.
        if (*c == '[' || *c == ']' || *c == '\\') escaped += '\\';
        escaped += *c;
    }
    return "[" + escaped + "]";
}

// How many options have a name that starts with the first length bytes of
// name.
int options_starting_with(const char* name, std::size_t length) {
    // name must have at least length bytes. The option that name belongs to is counted as well, so
    // a result of 1 means the abbreviation is its alone.
    int count = 0;
    for (const LongOption& option : LONG_OPTIONS)
        count += std::string(option.name).compare(0, length, name, length) == 0 ? 1 : 0;
    return count;
}

// The names the parse reads as option's: the whole name and each
// abbreviation no other option shares, as case patterns.
std::string bash_patterns(const LongOption& option) {
    const std::string name = option.name;
    std::string patterns;
    for (std::size_t length = 1; length <= name.size(); ++length) {
        // The whole name is kept even when a longer option starts with it. In a table of just
        // format and force, format would give --form|--forma|--format, since f, fo and for fit
        // both.
        if (length < name.size() && options_starting_with(option.name, length) > 1) continue;
        patterns += (patterns.empty() ? "--" : "|--") + name.substr(0, length);
    }
    return patterns;
}

std::string bash_file_cases() {
    std::string cases;
    for (const LongOption& option : LONG_OPTIONS) {
        if (names_a_file(option)) cases += "        " + bash_patterns(option) + ") return 0 ;;\n";
    }
    return cases;
}

std::string bash_value_cases() {
    std::string cases;
    for (const LongOption& option : LONG_OPTIONS) {
        // An option without a value gets no case and falls to the script's *) arm, whose failure
        // tells _rovarank that the next word is not its value. One that takes a value but lists
        // none echoes an empty line and succeeds.
        if (!option.takes_value) continue;
        cases +=
            "        " + bash_patterns(option) + ") echo " + single_quoted(option.values) + " ;;\n";
    }
    return cases;
}

// What an option completes to: --name= for one with a value, so the value
// follows without a blank.
std::string bash_option_words() {
    std::string words;
    for (const LongOption& option : LONG_OPTIONS) {
        words += (words.empty() ? "--" : " --") + std::string(option.name);
        if (option.takes_value) words += '=';
    }
    for (const LongOption& option : LONG_OPTIONS) {
        // Short names follow all the long ones and carry no =, even for an option with a value.
        if (option.short_name != '\0') words += std::string(" -") + option.short_name;
    }
    return words;
}

// The literals and the built cases interlock: one literal opens a case statement, the table fills
// it, and the next literal closes it with a *) arm returning 1. _rovarank relies on that status,
// so the pieces must stay in this order.
void write_bash(std::FILE* out) {
    report_text(out,
                "# Bash completion for rovarank, written by rovarank --generate=complete-bash.\n"
                "\n"
                "# _rovarank_values OPTION: the values OPTION (or an abbreviation the\n"
                "# program reads as it) offers; fails for an option that takes none.\n"
                "_rovarank_values() {\n"
                "    case $1 in\n");
    report_text(out, bash_value_cases().c_str());
    report_text(out,
                "        *) return 1 ;;\n"
                "    esac\n"
                "}\n"
                "\n"
                "# _rovarank_names_file OPTION: whether OPTION's value is a file's name.\n"
                "_rovarank_names_file() {\n"
                "    case $1 in\n");
    report_text(out, bash_file_cases().c_str());
    // In _rovarank, a word after -- can only be a folder. For --format=c split into three words,
    // cur is c, the option stands two words back and lead stays empty, since only c is replaced.
    // Unsplit, the whole word is replaced, so lead is --format= and compgen puts it before each
    // answer.
    report_text(out,
                "        *) return 1 ;;\n"
                "    esac\n"
                "}\n"
                "\n"
                "# _rovarank_files LEAD VALUE: the files and folders VALUE starts, each\n"
                "# after LEAD when the option is in the same word.\n"
                "_rovarank_files() {\n"
                "    [[ -z $1 ]] && compopt -o filenames 2>/dev/null\n"
                "    mapfile -t COMPREPLY < <(compgen -P \"$1\" -f -- \"$2\")\n"
                "}\n"
                "\n"
                "_rovarank_folders() {\n"
                "    compopt -o filenames 2>/dev/null\n"
                "    mapfile -t COMPREPLY < <(compgen -d -- \"$1\")\n"
                "}\n"
                "\n"
                "_rovarank() {\n"
                "    local cur=${COMP_WORDS[COMP_CWORD]} prev= option= value= lead= values i\n"
                "    COMPREPLY=()\n"
                "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
                "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
                "        [[ ${COMP_WORDS[i]} == -- ]] && { _rovarank_folders \"$cur\"; return 0; "
                "}\n"
                "    done\n"
                "    # With = in COMP_WORDBREAKS, as bash has it, --format=c is the three\n"
                "    # words --format, = and c; without, it is one.\n"
                "    if [[ $cur == = && $prev == --* ]]; then\n"
                "        option=$prev\n"
                "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
                "        option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur\n"
                "    elif [[ $cur == --*=* ]]; then\n"
                "        option=${cur%%=*} value=${cur#*=} lead=${cur%%=*}=\n"
                "    elif [[ $prev == --?* ]] && _rovarank_values \"$prev\" >/dev/null; then\n"
                "        option=$prev value=$cur\n"
                "    fi\n"
                "    if [[ -n $option ]] && _rovarank_names_file \"$option\"; then\n"
                "        _rovarank_files \"$lead\" \"$value\"\n"
                "    elif [[ -n $option ]]; then\n"
                "        values=$(_rovarank_values \"$option\") || return 0\n"
                "        mapfile -t COMPREPLY < <(compgen -P \"$lead\" -W \"$values\" -- "
                "\"$value\")\n"
                "    elif [[ $cur == -* ]]; then\n"
                "        mapfile -t COMPREPLY < <(compgen -W ");
    report_text(out, single_quoted(bash_option_words()).c_str());
    // When a single word ending in = is left, nospace keeps bash from adding a blank, so the value
    // can be typed straight on.
    report_text(out,
                " -- \"$cur\")\n"
                "        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] &&\n"
                "            compopt -o nospace 2>/dev/null\n"
                "    else\n"
                "        _rovarank_folders \"$cur\"\n"
                "    fi\n"
                "    return 0\n"
                "}\n"
                "\n"
                "complete -F _rovarank rovarank\n");
}

// One argument of zsh's _arguments: the exclusions, the names, the
// description and, for an option with a value, its message and values.
// The pieces are appended one by one: GCC 12 warns falsely about a sum
// of them (-Wrestrict).
std::string zsh_argument(const LongOption& option) {
    // In _arguments this list rules out every other option and the folder once the option is
    // given.
    const std::string exclusions = ends_the_run(option) ? "(- :)" : "";
    std::string name = "--";
    name += option.name;
    if (option.takes_value) name += '=';
    std::string rest = zsh_description(option.help);
    if (option.takes_value) {
        const std::string values = option.values;
        rest += ':';
        rest += option.name;
        rest += ':';
        // The file test comes first. A lone blank as the action means that a value is needed but
        // none can be offered; otherwise the values go in parentheses, separated by blanks.
        rest += names_a_file(option) ? "_files" : values.empty() ? " " : "(" + values + ")";
    }
    // With a short name the braces must stay outside the quotes, so that zsh expands them into one
    // argument for each name. A short h and a long help described as Show help, ending the run,
    // give '(- :)'{-h,--help}'[Show help]'.
    if (option.short_name == '\0') return single_quoted(exclusions + name + rest);
    std::string argument = single_quoted(exclusions);
    argument += "{-";
    argument += option.short_name;
    argument += ',';
    argument += name;
    argument += '}';
    argument += single_quoted(rest);
    return argument;
}

void write_zsh(std::FILE* out) {
    report_text(out,
                "#compdef rovarank\n"
                "# Zsh completion for rovarank, written by rovarank --generate=complete-zsh.\n"
                "\n"
                "_arguments -S \\\n");
    // Every option line ends in a backslash that continues the _arguments command, so the folder
    // line, which has none, must come last. Its two leading colons make the folder optional.
    for (const LongOption& option : LONG_OPTIONS)
        report_text(out, ("    " + zsh_argument(option) + " \\\n").c_str());
    report_text(out, "    '::folder:_directories'\n");
}

std::string fish_line(const LongOption& option) {
    std::string line = "complete -c rovarank";
    if (option.short_name != '\0') line += std::string(" -s ") + option.short_name;
    line += " -l " + std::string(option.name);
    // The script's opening line turns file names off for the whole command. -F turns them on again
    // for this option, with -r demanding a value; -x demands a value and offers no files.
    if (option.takes_value) line += names_a_file(option) ? " -r -F" : " -x";
    if (option.values[0] != '\0') line += " -a " + fish_quoted(option.values);
    return line + " -d " + fish_quoted(option.help) + "\n";
}

void write_fish(std::FILE* out) {
    report_text(out,
                "# Fish completion for rovarank, written by rovarank --generate=complete-fish.\n"
                "\n"
                "# No files, only the options and, for a word that is no option, a folder.\n"
                "complete -c rovarank -f\n");
    for (const LongOption& option : LONG_OPTIONS) report_text(out, fish_line(option).c_str());
    // The condition holds while the current word does not start with a dash. The -a text is in
    // single quotes, so fish runs the substitution when completing, not when it loads the script.
    report_text(out,
                "complete -c rovarank -n 'not string match -q -- \"-*\" (commandline -ct)' \\\n"
                "    -a '(__fish_complete_directories (commandline -ct) folder)'\n");
}

}  // namespace

// The shells read LF line ends only, also under Windows (Git Bash, MSYS2).
void write_completion_script(std::FILE* out, Generated script) {
    // This has to precede the first write, since line ends already written in text mode would stay
    // translated. For nothing, the stream is left as it was.
    if (script != Generated::nothing) use_binary_report(out);
    switch (script) {
        case Generated::complete_bash:
            write_bash(out);
            break;
        case Generated::complete_zsh:
            write_zsh(out);
            break;
        case Generated::complete_fish:
            write_fish(out);
            break;
        case Generated::nothing:
            break;
    }
}
