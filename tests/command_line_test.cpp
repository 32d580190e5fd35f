// The program's command line, run as a user runs it: help, version, a
// folder argument, the formats and every way of getting it wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "record_files.hpp"

namespace {

// Compared with the first line of standard output alone, so the rest of the help text can change
// without touching the cases below.
const std::string USAGE_FIRST_LINE = "Usage: rovarank [OPTION]... [FOLDER]";
// The hint that ends the message for a wrong option, value or operand. It carries its own line
// end, so a case appends it to a message that already ends in one.
const std::string TRY_HELP = "Try 'rovarank --help'.\n";

// A text with no line end comes back whole: find gives npos, and substr then takes everything. The
// case for "ROVA data not found." passes with or without a line end after it.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A season in the folder named, beside the working directory's other files.
void write_season_in(const std::string& folder) {
    // The folder has to exist before the record files are written into it.
    make_directory(folder);
    // The two seasons mirror each other: quick has the lower time on courses 1 to 4 and slow on 5
    // to 8. A win earns 2 points and a second place 1, so both total 12, the tie that the
    // tie-break test needs.
    write_season({folder + "/quick", {1, 2, 3, 4, 5, 6, 7, 8}});
    write_season({folder + "/slow", {8, 7, 6, 5, 4, 3, 2, 1}});
}

// One command line and what it must give. Standard output is held by its first line, standard
// error by every byte, so a stray warning beside a good result fails the case.
struct Outcome {
    std::vector<std::string> args;
    int status;
    std::string out_first_line;  // "" when standard output must be empty
    std::string err;             // the whole of standard error
};

}  // namespace

// The season sits in a subfolder and not in the scratch directory itself, which is why the empty
// argument list finds no data and ends with 1, a failed run, where a wrong command line ends with
// 2.
TEST(CommandLine, EachArgumentListGivesItsOutcome) {
    ScratchDir dir;
    write_season_in("season");
    write_file("notes.txt", "not a folder");
    const std::string usage_error = "rovarank: ";
    // Arguments act in the order they stand: "--help --bogus" prints help and ends with 0 before
    // the unknown option counts, while "--bogus --help" ends with 2. Letters in a cluster do the
    // same, -hx against -xh. Long options may be shortened (--he) and may follow the folder, and a
    // value is all that follows the first '=', as in 'xml=1'.
    const Outcome cases[] = {
        {{"--help"}, 0, USAGE_FIRST_LINE, ""},
        {{"-h"}, 0, USAGE_FIRST_LINE, ""},
        {{"--he"}, 0, USAGE_FIRST_LINE, ""},
        {{"season", "--help"}, 0, USAGE_FIRST_LINE, ""},
        {{"--help", "--bogus"}, 0, USAGE_FIRST_LINE, ""},
        {{"--version"}, 0, "rovarank " ROVARANK_VERSION, ""},
        {{"-V"}, 0, "rovarank " ROVARANK_VERSION, ""},
        {{}, 1, "ROVA data not found.", ""},
        {{"--bogus"}, 2, "", "rovarank: unrecognized option '--bogus'\n" + TRY_HELP},
        {{"--bogus", "--help"}, 2, "", "rovarank: unrecognized option '--bogus'\n" + TRY_HELP},
        {{"--format=xml=1"},
         2,
         "",
         "rovarank: unknown format 'xml=1' (text, json, csv, grid or html)\n" + TRY_HELP},
        {{"-x"}, 2, "", "rovarank: invalid option -- 'x'\n" + TRY_HELP},
        {{"-hx"}, 0, USAGE_FIRST_LINE, ""},
        {{"-xh"}, 2, "", "rovarank: invalid option -- 'x'\n" + TRY_HELP},
        {{"season", "--format"},
         2,
         "",
         "rovarank: option '--format' requires an argument\n" + TRY_HELP},
        {{"--format=xml", "season"},
         2,
         "",
         "rovarank: unknown format 'xml' (text, json, csv, grid or html)\n" + TRY_HELP},
        {{"--format="},
         2,
         "",
         "rovarank: unknown format '' (text, json, csv, grid or html)\n" + TRY_HELP},
        {{"--version=2"},
         2,
         "",
         "rovarank: option '--version' doesn't allow an argument\n" + TRY_HELP},
        {{"season", "season"}, 2, "", "rovarank: extra operand 'season'\n" + TRY_HELP},
    };
    for (const Outcome& expected : cases) {
        const RunResult run = run_program(dir.path(), expected.args);
        // The arguments joined by blanks label each failure, since the loop gives every case the
        // same source line.
        std::string shown;
        for (const std::string& arg : expected.args) shown += " " + arg;
        EXPECT_EQ(run.status, expected.status) << shown;
        EXPECT_EQ(first_line(run.out), expected.out_first_line) << shown;
        // An empty first line is not proof of empty output, because text that starts with a line
        // end has one too; here the whole output is compared.
        if (expected.out_first_line.empty()) {
            EXPECT_EQ(run.out, "") << shown;
        }
        EXPECT_EQ(run.err, expected.err) << shown;
    }
}

TEST(CommandLine, HelpAndVersionAreWholeAndEndTheirLines) {
    ScratchDir dir;
    const RunResult version = run_program(dir.path(), {"--version"});
    // The version is compared whole, line end included, where the table above looks at its first
    // line without the end.
    EXPECT_EQ(version.out, "rovarank " ROVARANK_VERSION "\n");
    const RunResult help = run_program(dir.path(), {"--help"});
    // Without a good run the text searched below would mean nothing, so the test stops here.
    ASSERT_EQ(help.status, 0);
    // Samples from the options, the exit statuses and the closing parts stand for the whole text,
    // so rewording elsewhere breaks nothing. The blanks around 2 keep a digit inside a longer
    // number from matching.
    for (const char* piece : {"--format=FORMAT", "json", "csv", "--bom", "--generate=KIND",
                              "complete-fish", "-V, --version", "Exit status", " 2 ", "manual"})
        EXPECT_NE(help.out.find(piece), std::string::npos) << piece;
    EXPECT_EQ(help.out.back(), '\n');
}

#ifndef _WIN32
// Help and version are output like the report: one that cannot be written
// fails the run.
TEST(CommandLine, HelpAndVersionIntoAFullDeviceFail) {
    ScratchDir dir;
    for (const std::string option : {"--help", "--version", "-h", "-V"}) {
        // The third argument is where standard output goes. Every write to /dev/full fails with
        // ENOSPC, so the program must notice the failure and report it instead of ending with 0.
        const RunResult run = run_program(dir.path(), {option}, "/dev/full");
        EXPECT_EQ(run.status, 1) << option;
        EXPECT_EQ(run.err, "rovarank: write error: No space left on device\n") << option;
    }
}
#endif

// The report of a folder named on the command line is, byte for byte, the
// report of the same folder run in it: names, dates, diagnostics, status.
TEST(CommandLine, AFolderGivesTheReportOfRunningInIt) {
    ScratchDir dir;
    write_season_in("season");
    // A folder whose name looks like an option can be given as an operand after "--", which ends
    // the options.
    make_directory("-x");
    write_season({"-x/only", {1, 1, 1, 1, 1, 1, 1, 1}});
    make_directory("stops");
    write_season({"stops/able", {1, 2, 3, 4, 5, 6, 7, 8}});
    // Replaces a good course 4 record with one that cannot be read, so these runs stop partway and
    // the comparison covers a diagnostic and a partial report too.
    write_file("stops/able.cd4", "not a record");
    const std::string base = dir.path() + "/";
    // The folder and the full arguments that name it, with options before it, after it, joined to
    // their value or apart from it.
    struct Case {
        std::string folder;
        std::vector<std::string> args;
    } cases[] = {
        {"season", {"season"}},
        {"season", {"--format=text", "season"}},
        {"season", {"season", "--format", "text"}},
        {"season", {"--format", "json", "season"}},
        {"season", {"--format=csv", "season"}},
        {"-x", {"--", "-x"}},
        {"stops", {"stops"}},
        {"stops", {"stops", "--format=json"}},
    };
    for (const Case& c : cases) {
        // The same arguments without the folder and "--": {"season", "--format", "text"} leaves
        // {"--format", "text"}, and {"--", "-x"} leaves nothing. This works by comparing text, so
        // no option value in the table may equal its folder's name.
        std::vector<std::string> in_folder;
        for (std::size_t i = 0; i < c.args.size(); ++i) {
            if (c.args[i] != c.folder && c.args[i] != "--") in_folder.push_back(c.args[i]);
        }
        const RunResult inside = run_program(base + c.folder, in_folder);
        const RunResult named = run_program(dir.path(), c.args);
        EXPECT_EQ(named.status, inside.status) << c.args.back();
        // The raw bytes are compared, so a difference in line ends counts as well.
        EXPECT_EQ(named.raw_out, inside.raw_out) << c.args.back();
        EXPECT_EQ(named.err, inside.err) << c.args.back();
        // Two runs that both wrote nothing would agree on everything above; this makes sure there
        // was a report to compare.
        EXPECT_NE(inside.raw_out, "") << c.args.back();
    }
}

TEST(CommandLine, AFolderThatCannotBeEnteredIsAUsageError) {
    ScratchDir dir;
    write_file("notes.txt", "not a folder");
    // One name that does not exist and one that exists but is a file: entering either fails, each
    // for its own reason.
    for (const std::string folder : {"missing", "notes.txt"}) {
        const RunResult run = run_program(dir.path(), {folder});
        EXPECT_EQ(run.status, 2) << folder;
        EXPECT_EQ(run.out, "") << folder;
        const std::string prefix = "rovarank: " + folder + ": ";
        // The part the program words itself is exact: its name, then the folder as it was typed.
        ASSERT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
        // The reason comes from the system and differs between platforms, so its length is checked
        // and not its words. The prefix and a line end take size + 1 bytes; anything longer holds
        // at least one byte of reason.
        EXPECT_GT(run.err.size(), prefix.size() + 1) << "a reason follows: " << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }
    // An empty name, which the system's words would not show.
    const RunResult empty = run_program(dir.path(), {""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.out, "");
    EXPECT_EQ(empty.err, "rovarank: '': no such folder\n");
    // An empty operand after "--" is still an operand and gets the same message, not a run in the
    // current directory.
    EXPECT_EQ(run_program(dir.path(), {"--", ""}).err, "rovarank: '': no such folder\n");
#ifndef _WIN32
    // On POSIX systems the reason's words are known, so the whole message is held. It ends there:
    // the status is that of a usage error, but no help hint follows.
    EXPECT_EQ(run_program(dir.path(), {"missing"}).err,
              "rovarank: missing: No such file or directory\n");
    EXPECT_EQ(run_program(dir.path(), {"notes.txt"}).err, "rovarank: notes.txt: Not a directory\n");
    // Each control byte of the name, ESC at its start and BEL at its end, is shown as U+FFFD (EF
    // BF BD), so the terminal gets no escape sequence from the message. The printable bytes
    // between them stay as they are.
    EXPECT_EQ(run_program(dir.path(), {"\x1B]0;PWNED\x07"}).err,
              "rovarank: \xEF\xBF\xBD]0;PWNED\xEF\xBF\xBD: No such file or directory\n");
#endif
}

#ifdef _WIN32
TEST(CommandLine, SlashQuestionMarkAsksForHelpOnWindows) {
    ScratchDir dir;
    const RunResult run = run_program(dir.path(), {"/?"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(first_line(run.out), USAGE_FIRST_LINE);
    // The help text has to mention this spelling on Windows, besides accepting it.
    EXPECT_NE(run.out.find("/?"), std::string::npos);
    // The first CR LF must stand right where the first line ends. The text in out has its line
    // ends as LF, so raw_out is the one to search.
    EXPECT_EQ(run.raw_out.find("\r\n"), first_line(run.out).size()) << "CR LF line ends";
}

TEST(CommandLine, AFolderWithANonAsciiNameIsEnteredOnWindows) {
    ScratchDir dir;
    const std::string folder = utf8(u8"Saison été 日本");
    write_season_in(folder);
    // The reference run starts inside the folder and gets no argument, so the name reaches the
    // program through its command line in the second run alone.
    const RunResult inside = run_program(dir.path() + "/" + folder);
    const RunResult named = run_program(dir.path(), {folder});
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.raw_out, inside.raw_out);
    // The total is written by a run that gets through all courses, so this rules out two equal
    // reports that both stopped early.
    EXPECT_NE(named.out.find("Total Ranking"), std::string::npos);
}

TEST(CommandLine, CsvLinesEndInOneCrLfOnWindows) {
    ScratchDir dir;
    write_season_in("season");
    const RunResult run = run_program(dir.path(), {"--format=csv", "season"});
    ASSERT_EQ(run.status, 0);
    // The header takes 38 bytes and its CR LF 2; the 41st byte is the 1 that begins the first row,
    // so nothing stands between the two lines.
    EXPECT_EQ(run.raw_out.substr(0, 41), "table,rank,name,time,ticks,points,date\r\n1");
    // A CR LF written to a stream in text mode would turn into CR CR LF on Windows.
    EXPECT_EQ(run.raw_out.find("\r\r"), std::string::npos);
    std::size_t lines = 0;
    // Visits each LF in turn; the step past the one found keeps the search from finding it again.
    for (std::size_t at = 0; (at = run.raw_out.find('\n', at)) != std::string::npos; ++at) {
        EXPECT_EQ(run.raw_out[at - 1], '\r') << at;
        ++lines;
    }
    // One header line, 8 courses of 2 entrants each, and 2 lines of the total: 19.
    EXPECT_EQ(lines, 1 + 8 * 2 + 2);
}
#else
TEST(CommandLine, SlashQuestionMarkIsAFolderNameElsewhere) {
    ScratchDir dir;
    // Outside Windows a slash starts a path, so the argument is taken as a folder that does not
    // exist.
    const RunResult run = run_program(dir.path(), {"/?"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "rovarank: /?: No such file or directory\n");
}
#endif

// --bom puts EF BB BF before CSV and grid output and changes nothing else,
// whether the run completes or stops; the runs without it keep their
// bytes; with text or JSON it is a usage error.
TEST(CommandLine, BomStartsCsvAndGridOutputWithAByteOrderMark) {
    ScratchDir dir;
    write_season_in("season");
    make_directory("empty");
    const std::string mark = "\xEF\xBB\xBF";
    // Each list begins with its format, because the loop puts --bom right after the first
    // argument. The last one names a folder without data, a run that stops.
    const std::vector<std::vector<std::string>> runs = {
        {"--format=csv", "season"},
        {"--format=grid", "season"},
        {"--format=csv", "--missing=dns", "season"},
        {"--format=csv", "empty"},
    };
    for (const std::vector<std::string>& args : runs) {
        const RunResult plain = run_program(dir.path(), args);
        std::vector<std::string> with_bom = args;
        // Changes a copy, so args still describes the run without the mark: {"--format=csv",
        // "empty"} becomes {"--format=csv", "--bom", "empty"}.
        with_bom.insert(with_bom.begin() + 1, "--bom");
        const RunResult marked = run_program(dir.path(), with_bom);
        EXPECT_NE(plain.raw_out.substr(0, 3), mark) << args[0] << " " << args.back();
        EXPECT_EQ(marked.raw_out, mark + plain.raw_out) << args[0] << " " << args.back();
        EXPECT_EQ(marked.status, plain.status) << args[0] << " " << args.back();
        EXPECT_EQ(marked.err, plain.err) << args[0] << " " << args.back();
    }
    // The loop shows that the two statuses agree; this pins the value, so the run without data is
    // known to be a failed one.
    EXPECT_EQ(run_program(dir.path(), {"--format=csv", "--bom", "empty"}).status, 1);
    // The message names the format in force once all arguments are read: text when none is given,
    // and json even where --bom stands ahead of it.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--bom", "season"}, "'--format=text'"},
        {{"--format=json", "--bom", "season"}, "'--format=json'"},
        {{"--bom", "--check", "--format=json", "season"}, "'--format=json'"},
    };
    for (const auto& [args, format] : refused) {
        const RunResult run = run_program(dir.path(), args);
        EXPECT_EQ(run.status, 2) << format;
        EXPECT_EQ(run.out, "") << format;
        EXPECT_EQ(run.err, "rovarank: --bom goes with --format=csv or grid, not " + format + "\n" +
                               TRY_HELP);
    }
}

// Each script is whole, names the program and ends its lines in LF alone
// (on Windows too, for the shells there); the kind is checked as any
// option's value is, and the script is all that is written.
TEST(CommandLine, GenerateWritesAShellsCompletionScriptAndNothingElse) {
    ScratchDir dir;
    write_season_in("season");
    // A kind and one line its script must hold. The rest of the script is free to change.
    const std::pair<const char*, const char*> scripts[] = {
        {"complete-bash", "complete -F _rovarank rovarank\n"},
        {"complete-zsh", "#compdef rovarank\n"},
        {"complete-fish", "complete -c rovarank -f\n"},
    };
    for (const auto& [kind, line] : scripts) {
        // A season is named beside the option to show that the script takes the report's place:
        // the search for COURSE below must find nothing.
        const RunResult run =
            run_program(dir.path(), {std::string("--generate=") + kind, "season"});
        EXPECT_EQ(run.status, 0) << kind;
        EXPECT_NE(run.raw_out.find(line), std::string::npos) << kind;
        EXPECT_EQ(run.raw_out.find("COURSE"), std::string::npos) << kind;
        EXPECT_EQ(run.raw_out.back(), '\n') << kind;
        EXPECT_EQ(run.raw_out.find('\r'), std::string::npos) << kind;
        EXPECT_EQ(run.err, "") << kind;
    }
    // The value may also be the next argument, and the option's name may be shortened.
    EXPECT_EQ(run_program(dir.path(), {"--generate", "complete-zsh"}).raw_out,
              run_program(dir.path(), {"--gen=complete-zsh"}).raw_out);
    // The kind must be spelled whole, so "bash" alone is refused. "--generate=" has a value, an
    // empty one, and is refused as unknown, while a bare "--generate" further down lacks its
    // argument.
    const std::pair<std::vector<std::string>, std::string> wrong[] = {
        {{"--generate=complete-tcsh"}, "--generate: unknown value 'complete-tcsh'"},
        {{"--generate=bash"}, "--generate: unknown value 'bash'"},
        {{"--generate="}, "--generate: unknown value ''"},
    };
    for (const auto& [args, what] : wrong) {
        const RunResult run = run_program(dir.path(), args);
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err, "rovarank: " + what +
                               " (complete-bash, complete-zsh or complete-fish)\n" + TRY_HELP);
    }
    const RunResult missing = run_program(dir.path(), {"--generate"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "rovarank: option '--generate' requires an argument\n" + TRY_HELP);
}

namespace {

const std::string CORRECTIONS_HEADER = "entrant,course,action,value,reason\n";

}  // namespace

// The corrections file is the folder's adjustments.csv in any letter case,
// the one --adjustments names from where the program starts, or the one
// the season file's key names from the season's folder; a fault in it, or
// a line for no entrant, stops the run before any output as a wrong
// option does.
TEST(CommandLine, ACorrectionsFileAtFaultIsAUsageErrorHoweverItIsNamed) {
    const std::string bad_action = CORRECTIONS_HEADER + "quick,2,dsk,,jump start\n";
    // The blank line counts although it holds no correction: header 1, blank 2, quick 3, BJRON 4,
    // hence the "adjustments.csv:4" expected below.
    const std::string no_entrant = CORRECTIONS_HEADER + "\nquick,1,dsq,,cut\nBJRON,4,time,5,x\n";
    const std::string good = CORRECTIONS_HEADER + "slow,3,dsq,,cut\n";
    // Where two places could supply the file, one holds a good file and the other a faulty one or
    // none, so the error tells which was read. With "--adjustments=fixes/a.csv" the copy beside
    // the season folder is used, and season/fixes/a.csv does not stand in when that copy is
    // absent.
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;  // written before the run
        std::vector<std::string> args;
        std::string err;  // before the help hint
    } cases[] = {
        {{{"season/adjustments.csv", bad_action}},
         {"season"},
         "adjustments.csv:2: unknown action 'dsk' (time, dsq, void or points)"},
        {{{"season/Adjustments.CSV", no_entrant}},
         {"season"},
         "adjustments.csv:4: no entrant 'BJRON'"},
        {{{"season/adjustments.csv", no_entrant}},
         {"--format=json", "--missing=dns", "season"},
         "adjustments.csv:4: no entrant 'BJRON'"},
        {{{"fixes/a.csv", no_entrant}, {"season/fixes/a.csv", good}},
         {"--adjustments=fixes/a.csv", "season"},
         "fixes/a.csv:4: no entrant 'BJRON'"},
        {{{"season/fixes/a.csv", good}},
         {"--adjustments=fixes/a.csv", "season"},
         "fixes/a.csv: no such file"},
        {{{"season/rovarank.ini", "adjustments = fixes/a.csv\n"},
          {"season/fixes/a.csv", bad_action},
          {"fixes/a.csv", good}},
         {"season"},
         "fixes/a.csv:2: unknown action 'dsk' (time, dsq, void or points)"},
        {{{"season/rovarank.ini", "adjustments = fixes/none.csv\n"}, {"fixes/none.csv", good}},
         {"season"},
         "fixes/none.csv: no such file"},
        // The option's file stands in for the key's and the folder's.
        {{{"season/rovarank.ini", "adjustments = fixes/none.csv\n"},
          {"season/adjustments.csv", good},
          {"fixes/a.csv", bad_action}},
         {"--adjustments=fixes/a.csv", "season"},
         "fixes/a.csv:2: unknown action 'dsk' (time, dsq, void or points)"},
        {{{"season/adjustments.csv", no_entrant}},
         {"--adjustments=", "season"},
         "--adjustments: no file named: ''"},
        {{},
         {"--tiebreak=countback,countback", "season"},
         "--tiebreak: not 'none' or a list of countback and last, each at most once: "
         "'countback,countback'"},
        {{{"season/rovarank.ini", "tiebreak = last, first\n"}},
         {"season"},
         "rovarank.ini:1: tiebreak: not 'none' or a list of countback and last, each at most "
         "once: 'last, first'"},
    };
    for (const Case& c : cases) {
        // A new directory for each case, so a corrections or season file of one case cannot reach
        // the next.
        ScratchDir run_dir;
        write_season_in("season");
        // Both folders are made for every case, before the files that some cases put in them.
        make_directory("fixes");
        make_directory("season/fixes");
        for (const auto& [name, text] : c.files) write_file(name, text);
        const RunResult run = run_program(run_dir.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.err;
        // The data are checked before the report starts, so even the JSON case leaves standard
        // output empty.
        EXPECT_EQ(run.raw_out, "") << c.err;
        EXPECT_EQ(run.err, "rovarank: " + c.err + "\n" + TRY_HELP);
    }
#ifndef _WIN32
    // Needs a file system that tells letter case apart; elsewhere the second write would replace
    // the first. Both files are good, so the fault is the pair itself: the program does not choose
    // between them.
    ScratchDir run_dir;
    write_season_in("season");
    write_file("season/adjustments.csv", good);
    write_file("season/ADJUSTMENTS.CSV", good);
    const RunResult two = run_program(run_dir.path(), {"season"});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.raw_out, "");
    EXPECT_EQ(two.err,
              "rovarank: adjustments.csv: found as both ADJUSTMENTS.CSV and adjustments.csv\n" +
                  TRY_HELP);
#endif
}

// A corrections file with no line ranks the season as its rules in force
// alone do: the file is read and checked, and puts the rules in force.
// Tie-breaks put the rules in force too, and decide the tie they leave.
TEST(CommandLine, ASeasonWithAnEmptyCorrectionsFileRanksAsWithItsRulesInForce) {
    ScratchDir dir;
    write_season_in("season");
    // Holds a byte-order mark, semicolons, capitals in the headings, an extra column and CR LF,
    // but no correction. The literal is split after the mark because E is a hex digit and would
    // otherwise be read as part of the \xBF escape.
    const std::string corrections =
        "\xEF\xBB\xBF"
        "Entrant;Course;Action;Value;Reason;Notes\r\n";
    for (const std::string format : {"--format=text", "--format=json", "--format=csv"}) {
        // This run and the next come before the corrections file is written; the three after it
        // read that file. The order matters, as does the removal below, which gives the next
        // format a season without the file again.
        const RunResult plain = run_program(dir.path(), {format, "season"});
        const RunResult ruled = run_program(dir.path(), {format, "--missing=stop", "season"});
        write_file("season/adjustments.csv", corrections);
        const RunResult corrected = run_program(dir.path(), {format, "season"});
        // Both entrants have 12 points, four wins and four second places, so counting places
        // cannot part them. The last course does: on course 8 slow has 1 tick and quick 8.
        const RunResult tied =
            run_program(dir.path(), {format, "--tiebreak=last,countback", "season"});
        const RunResult untied = run_program(dir.path(), {format, "--tiebreak=none", "season"});
        std::remove("season/adjustments.csv");
        EXPECT_EQ(corrected.status, 0) << format << corrected.err;
        EXPECT_EQ(corrected.raw_out, ruled.raw_out) << format;
        EXPECT_EQ(corrected.err, "") << format;
        EXPECT_EQ(untied.raw_out, ruled.raw_out) << format;
        // The two entrants tie on points; the latest course puts slow ahead.
        EXPECT_NE(tied.raw_out, ruled.raw_out) << format;
        EXPECT_LT(tied.raw_out.find("slow"), tied.raw_out.rfind("quick")) << format;
        EXPECT_EQ(tied.status, 0) << format;
        // Without this the file could be ignored unnoticed: in JSON, a run with rules in force
        // differs from a plain one.
        if (format == "--format=json") {
            EXPECT_NE(corrected.raw_out, plain.raw_out) << "the rules are in force";
        }
        EXPECT_NE(corrected.raw_out.find("slow"), std::string::npos) << format;
        // The extra column is passed over and leaves no trace in the report.
        EXPECT_EQ(corrected.raw_out.find("Notes"), std::string::npos) << format;
    }
}
