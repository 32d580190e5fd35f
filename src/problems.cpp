/*
 * Turns what went wrong in an examined season into Problem values, each handed to a callback as
 * soon as it is built. visit_problems fixes the order of the walk, and its callbacks write_line
 * and write_json_problem turn the same sequence into text lines or the elements of a JSON array,
 * so both forms agree in order and count. The season must have been examined before the walk,
 * which examine_season does in full and examine_discovered does for files already discovered. A
 * Problem points at its name and file rather than holding them, so a callback has to use or copy
 * them before it returns.
 */
#include "problems.hpp"

#include <algorithm>
#include <cstring>

#include "platform.hpp"
#include "sink.hpp"
#include "text.hpp"

namespace {

// Indexed by the numeric value of ProblemKind, so the order here must follow the enumeration: a
// kind inserted in one place and not the other shifts the names after it.
constexpr const char* KIND_NAMES[] = {"missing",
                                      "unreadable",
                                      "empty",
                                      "not-record-data",
                                      "short",
                                      "impossible-time",
                                      "no-course-1",
                                      "beyond-512",
                                      "name-rule",
                                      "folder",
                                      "unopenable",
                                      "no-result",
                                      "two-files",
                                      "season-file-name",
                                      "not-in-entrants",
                                      "no-record-files",
                                      "adjustment-without-result"};

// Carries the callback and its context through the visit functions; count ends as the number of
// problems handed over.
struct Visit {
    ProblemVisitor visit;
    void* context;
    int32_t count = 0;
};

void emit(Visit& v, Problem& problem) {
    v.visit(problem, v.context);
    ++v.count;
}

// Course 0 stands for no course and becomes null in the JSON; a caller whose problem belongs to a
// course sets it afterwards, counting from 1. The message starts empty.
Problem make_problem(ProblemKind kind, const char* name, std::size_t length, const char* file) {
    Problem problem{kind, name, length, 0, file, {}};
    return problem;
}

void visit_folder(const ProblemScope& scope, Visit& v) {
    const char* what = season_folder_failure(scope.files);
    if (what == nullptr) return;
    Problem problem =
        make_problem(ProblemKind::folder, scope.folder, std::strlen(scope.folder), nullptr);
    // The reason is an argument and not the format, so a percent sign in it prints as it stands; a
    // reason longer than the message is cut.
    std::snprintf(problem.message, sizeof problem.message, "%s", what);
    emit(v, problem);
}

// The file's problem, or none for a result.
bool describe_course(const SeasonTable& season, int16_t e, int16_t k, Problem& problem) {
    const int8_t* time = season.time[e][k];
    char* message = problem.message;
    constexpr std::size_t room = PROBLEM_MESSAGE_SIZE;
    // There is no default: a status without a case here would reach the final return as a problem,
    // with the kind the caller set and an empty message.
    switch (season.status[e][k]) {
        case CourseStatus::ok:
        case CourseStatus::not_raced:
        case CourseStatus::dsq:
            return false;
        case CourseStatus::missing:
            problem.kind = ProblemKind::missing;
            std::snprintf(message, room, "no course %d file (%s)", k + 1, problem.file);
            break;
        case CourseStatus::unreadable:
            problem.kind = ProblemKind::unreadable;
            // The season keeps the reason texts in one table, and each course holds only an index
            // into it.
            std::snprintf(message, room, "%s", season.reasons[season.reason[e][k]]);
            break;
        case CourseStatus::empty:
            problem.kind = ProblemKind::empty;
            std::snprintf(message, room, "empty");
            break;
        case CourseStatus::not_record_data:
            problem.kind = ProblemKind::not_record_data;
            std::snprintf(message, room, "not record data");
            break;
        case CourseStatus::short_header:
            problem.kind = ProblemKind::short_header;
            std::snprintf(message, room, "only %d of the header's %d bytes", season.delivered[e][k],
                          static_cast<int>(HEADER_SIZE));
            break;
        case CourseStatus::impossible_time:
            problem.kind = ProblemKind::impossible_time;
            // The seconds are padded to two digits and the third number is turned from ticks into
            // hundredths: 1 and 5 begin the text as 1'05".
            std::snprintf(message, room, "impossible time %d'%.2d\"%.2d", time[0], time[1],
                          hundredths_of_ticks(time[2]));
            break;
    }
    return true;
}

// The spellings of one course file that no entrant of the name reads,
// each named beside the one the name's first entrant reads.
void visit_spellings(const ProblemScope& scope, int16_t e, int16_t k, Visit& v) {
    const SeasonFiles& files = scope.files;
    const SeasonEntrant& entrant = files.entrants[e];
    int32_t first = 0;
    int32_t last = 0;
    course_spellings(files, entrant, k, first, last);
    // The spellings are the positions first up to, but not including, last in files.sorted, so
    // fewer than two means there is no rival file. Entrants sharing a name would find the same
    // files, so only the lead one reports them.
    if (!entrant.lead || last - first < 2) return;
    const char* stem = course_file_name(files, entrant.file);
    const char* read =
        course_file_name(files, spelling_read(files, stem, files.stem[entrant.file], first, last));
    for (int32_t at = first; at < last; ++at) {
        // A position in sorted leads to a file's index, and read is kept by that index. With first
        // 4 and last 6 there are two spellings; if the one at 4 is read, only the one at 5 is
        // reported.
        if (files.read[files.sorted[at]]) continue;
        const char* other = course_file_name(files, files.sorted[at]);
        const char* name = scope.table.entries[e].name;
        Problem problem = make_problem(ProblemKind::two_files, name, base_name_length(name), other);
        problem.course = static_cast<int16_t>(k + 1);
        std::snprintf(problem.message, sizeof problem.message,
                      "two course %d files, %s and %s; %s not read", k + 1, read, other, other);
        emit(v, problem);
    }
}

void visit_unlisted_entrant(const ProblemScope& scope, int16_t e, Visit& v) {
    // Without an entrants list nobody can be missing from it; with one, -1 marks an entrant that
    // no line names.
    if (scope.list == nullptr || scope.season.list_line[e] != -1) return;
    const char* name = scope.table.entries[e].name;
    Problem problem =
        make_problem(ProblemKind::not_in_entrants, name, base_name_length(name), nullptr);
    std::snprintf(problem.message, sizeof problem.message, "not in %s",
                  shown_whole(scope.list_label).c_str());
    emit(v, problem);
}

// The whole line is the message, the list's file and line first, as a
// compiler names a line of a file.
void visit_list_lines(const ProblemScope& scope, Visit& v) {
    if (scope.list == nullptr || scope.match == nullptr) return;
    const std::string label = shown_whole(scope.list_label);
    for (int32_t i = 0; i < scope.list->count; ++i) {
        // The flags run parallel to the list's lines, so the same i serves both.
        if (!scope.match->no_record_files[i]) continue;
        const char* name = list_field(*scope.list, i, ListColumn::file);
        Problem problem =
            make_problem(ProblemKind::no_record_files, name, std::strlen(name), scope.list_label);
        std::snprintf(problem.message, sizeof problem.message, "%s:%d: %s: no record files",
                      label.c_str(), static_cast<int>(scope.list->lines[i].line), name);
        emit(v, problem);
    }
}

// A time or dsq line changes nothing where the entrant has no result on
// the course (a disqualified result was one); the line is named as the
// list's lines are.
void visit_adjustments(const ProblemScope& scope, Visit& v) {
    if (scope.adjustments == nullptr || scope.adjusted == nullptr) return;
    const std::string label = shown_whole(scope.adjustments_label);
    for (int32_t i = 0; i < scope.adjustments->count; ++i) {
        const Adjustment& a = scope.adjustments->lines[i];
        const int32_t e = scope.adjusted->entrant_of[i];
        const bool on_result =
            a.action == AdjustmentAction::time || a.action == AdjustmentAction::dsq;
        // Other actions may stand without a result. An index at or past the table's count has no
        // row in the season's status table, so this test must come before the status is read.
        if (!on_result || e >= scope.table.count) continue;
        const CourseStatus status = scope.season.status[e][a.course];
        if (status == CourseStatus::ok || status == CourseStatus::dsq) continue;
        const char* name = scope.table.entries[e].name;
        Problem problem = make_problem(ProblemKind::adjustment_without_result, name,
                                       base_name_length(name), scope.adjustments_label);
        problem.course = static_cast<int16_t>(a.course + 1);
        std::snprintf(problem.message, sizeof problem.message, "%s:%d: %s: no result on course %d",
                      label.c_str(), static_cast<int>(a.line), a.entrant, a.course + 1);
        emit(v, problem);
    }
}

// For each entrant the walk gives a missing list entry first, then course by course the file's own
// problem and its unread spellings.
void visit_entrants(const ProblemScope& scope, Visit& v) {
    for (int16_t e = 0; e < scope.table.count; ++e) {
        visit_unlisted_entrant(scope, e, v);
        char file[ENTRY_NAME_SIZE];
        // The whole fixed-size name is copied, terminator included, because the loop below
        // overwrites its last character.
        std::memcpy(file, scope.table.entries[e].name, sizeof file);
        const std::size_t length = std::strlen(file);
        for (int16_t k = 0; k < COURSE_COUNT; ++k) {
            // The table's name ends in a course digit, which is replaced to name each course's
            // file: ANNA.cd1 becomes ANNA.cd2 when k is 1. This holds only for a name that is not
            // empty and for at most nine courses.
            file[length - 1] = static_cast<char>('1' + k);
            // Both name and file point into the local buffer, which the next course overwrites.
            // The kind is provisional until describe_course sets the real one.
            Problem problem =
                make_problem(ProblemKind::missing, file, base_name_length(file), file);
            problem.course = static_cast<int16_t>(k + 1);
            if (describe_course(scope.season, e, k, problem)) emit(v, problem);
            visit_spellings(scope, e, k, v);
        }
    }
}

void visit_left_out(const ProblemScope& scope, Visit& v) {
    const SeasonFiles& files = scope.files;
    // The rule for missing courses decides what being left out means: under dns the entrant had no
    // result on any course, otherwise it lacked a usable course 1 file.
    const bool dns = scope.rules.missing == MissingRule::dns;
    for (int32_t i = 0; i < files.left_out_count; ++i) {
        const char* name = course_file_name(files, files.left_out[i]);
        Problem problem = make_problem(dns ? ProblemKind::no_result : ProblemKind::no_course_1,
                                       name, base_name_length(name), nullptr);
        std::snprintf(problem.message, sizeof problem.message, "%s",
                      dns ? "no course file gives a result" : "left out: no usable course 1 file");
        emit(v, problem);
    }
    // The entrants past the limit stay in files though they are not ranked. The loop does not run
    // for a folder within the limit, and runs once for a folder with one entrant too many.
    for (int32_t i = MAX_ENTRANTS; i < files.entrant_count; ++i) {
        const char* name = course_file_name(files, files.entrants[i].file);
        Problem problem =
            make_problem(ProblemKind::beyond_512, name, base_name_length(name), nullptr);
        std::snprintf(problem.message, sizeof problem.message,
                      "left out: only the first %d of the folder's %d entrants are ranked",
                      static_cast<int>(MAX_ENTRANTS), static_cast<int>(files.entrant_count));
        emit(v, problem);
    }
}

// Each file is named whole, in name and file alike.
void visit_misnamed_season_files(Visit& v) {
    for (const std::string& name : misnamed_season_files()) {
        Problem problem =
            make_problem(ProblemKind::season_file_name, name.c_str(), name.size(), name.c_str());
        std::snprintf(problem.message, sizeof problem.message, "%s", MISNAMED_SEASON_FILE);
        emit(v, problem);
    }
}

void visit_unlisted(const std::vector<std::string>& names, ProblemKind kind, const char* message,
                    Visit& v) {
    for (const std::string& name : names) {
        Problem problem =
            make_problem(kind, name.c_str(), base_name_length(name.c_str()), name.c_str());
        std::snprintf(problem.message, sizeof problem.message, "%s", message);
        emit(v, problem);
    }
}

// Names are made valid UTF-8 and their controls shown as U+FFFD, so no
// line can act on the terminal.
void write_clean(std::FILE* out, const char* text, std::size_t length) {
    // The cut comes first because the buffer is sized for it: each input byte may grow into a
    // whole replacement mark, with one byte more for the terminator.
    length = std::min(length, DATA_TEXT_LENGTH);
    char clean[REPLACEMENT_SIZE * DATA_TEXT_LENGTH + 1];
    const std::size_t used = clean_utf8(text, length, clean, sizeof clean);
    std::size_t start = 0;
    for (std::size_t i = 0; i < used; ++i) {
        const auto c = static_cast<unsigned char>(clean[i]);
        // The controls U+0080 to U+009F are the two bytes C2 80 to C2 9F in UTF-8. C2 A0, the
        // no-break space, is no control and is kept.
        const bool c1 =
            c == 0xC2 && i + 1 < used && static_cast<unsigned char>(clean[i + 1]) < 0xA0;
        if (c >= 0x20 && c != 0x7F && !c1) continue;
        // The control becomes a terminator, so the run before it can be written as a string of its
        // own. For A, ESC, B the loop writes A and the mark, start moves to 2, and B is written
        // after the loop.
        clean[i] = '\0';
        report_text(out, clean + start);
        report_text(out, "\xEF\xBF\xBD");
        // A two-byte control gets one mark, so its second byte is skipped too.
        if (c1) ++i;
        start = i + 1;
    }
    report_text(out, clean + start);
}

// One writer serves one walk: beyond_said has to last from call to call, so that the heading over
// the entrants past the limit is written once.
struct LineWriter {
    std::FILE* out;
    std::FILE* err;
    const ProblemScope& scope;
    bool beyond_said = false;
};

void write_line(const Problem& problem, void* context) {
    auto& writer = *static_cast<LineWriter*>(context);
    std::FILE* out = writer.out;
    // A folder failure goes to the error stream, apart from the report, and still counts as a
    // problem.
    if (problem.kind == ProblemKind::folder) {
        write_message(writer.err, "rovarank: ");
        write_clean(writer.err, problem.name, problem.name_length);
        write_message(writer.err, ": %s\n", problem.message);
        return;
    }
    // These problems share one heading, and each then takes only a line with its name; the message
    // built for each is used by the JSON form alone.
    if (problem.kind == ProblemKind::beyond_512) {
        if (!writer.beyond_said) {
            const int32_t all = writer.scope.files.entrant_count;
            char line[PROBLEM_MESSAGE_SIZE];
            std::snprintf(line, sizeof line,
                          "a folder with %d entrants: the %d after the %dth are left out\n",
                          static_cast<int>(all), static_cast<int>(all - MAX_ENTRANTS),
                          static_cast<int>(MAX_ENTRANTS));
            report_text(out, line);
            writer.beyond_said = true;
        }
        write_clean(out, problem.name, problem.name_length);
        report_text(out, "\n");
        return;
    }
    // The message already begins with the list's file and line and holds the name, so a prefix
    // would repeat them.
    if (problem.kind == ProblemKind::no_record_files ||
        problem.kind == ProblemKind::adjustment_without_result) {
        report_text(out, problem.message);
        report_text(out, "\n");
        return;
    }
    // The messages for a missing file and for two files name the files themselves, so those lines
    // begin with the entrant; any other begins with the file when it has one.
    if (problem.file != nullptr && problem.kind != ProblemKind::missing &&
        problem.kind != ProblemKind::two_files)
        write_clean(out, problem.file, std::strlen(problem.file));
    else
        write_clean(out, problem.name, problem.name_length);
    report_text(out, ": ");
    report_text(out, problem.message);
    report_text(out, "\n");
}

void write_json_text(std::FILE* out, const char* text, std::size_t length) {
    char quoted[JSON_TEXT_SIZE];
    // quote_json is given no buffer size, so the cut to DATA_TEXT_LENGTH is what bounds its
    // output. It also supplies the quotation marks, which the callers do not write.
    quote_json(text, std::min(length, DATA_TEXT_LENGTH), quoted);
    report_text(out, quoted);
}

struct JsonWriter {
    std::FILE* out;
    int32_t written = 0;
};

void write_json_problem(const Problem& problem, void* context) {
    auto& writer = *static_cast<JsonWriter*>(context);
    std::FILE* out = writer.out;
    // The comma goes before every element but the first, so nothing has to know which one is last.
    report_text(out, writer.written++ == 0 ? "{\"name\":" : ",{\"name\":");
    write_json_text(out, problem.name, problem.name_length);
    if (problem.course == 0)
        report_text(out, ",\"course\":null,\"file\":");
    else
        report_format(out, ",\"course\":%d,\"file\":", problem.course);
    if (problem.file == nullptr)
        report_text(out, "null");
    else
        write_json_text(out, problem.file, std::strlen(problem.file));
    // On Windows write_report_format fails a piece of 64 characters or more. The longest kind
    // name, of 25 characters, makes 49 here; the message has no such bound and is written apart.
    report_format(out, ",\"problem\":\"%s\",\"message\":", problem_kind_name(problem.kind));
    write_json_text(out, problem.message, std::strlen(problem.message));
    report_text(out, "}");
}

}  // namespace

int32_t visit_problems(const ProblemScope& scope, ProblemVisitor visit, void* context) {
    Visit v{visit, context};
    visit_folder(scope, v);
    visit_misnamed_season_files(v);
    visit_entrants(scope, v);
    visit_left_out(scope, v);
    visit_list_lines(scope, v);
    visit_adjustments(scope, v);
    // These names come from the latest listing and not from the scope, so another folder must not
    // be listed between the examination and this walk.
    const LeftOutFiles& left_out = latest_left_out();
    visit_unlisted(left_out.name_rule, ProblemKind::name_rule,
                   "left out: its name holds a character no entrant name may hold", v);
    visit_unlisted(left_out.unopenable, ProblemKind::unopenable,
                   "left out: this system cannot open a file of this name as itself", v);
    return v.count;
}

const char* problem_kind_name(ProblemKind kind) {
    return KIND_NAMES[static_cast<std::size_t>(kind)];
}

int32_t write_problem_lines(std::FILE* out, std::FILE* err, const ProblemScope& scope) {
    LineWriter writer{out, err, scope};
    return visit_problems(scope, write_line, &writer);
}

// Both streams are err and only the folder is visited, so a caller can report this failure without
// the rest; true means that a line was written.
bool write_folder_failure(std::FILE* err, const ProblemScope& scope) {
    LineWriter writer{err, err, scope};
    Visit v{write_line, &writer};
    visit_folder(scope, v);
    return v.count > 0;
}

int32_t write_problems_json(std::FILE* out, const ProblemScope& scope) {
    JsonWriter writer{out};
    // The brackets are written even without problems, which gives an empty array, and no line end
    // follows.
    report_text(out, "[");
    const int32_t count = visit_problems(scope, write_json_problem, &writer);
    report_text(out, "]");
    return count;
}

int16_t examine_season(const Rules& rules, EntrantTable& table, SeasonTable& season,
                       SeasonFiles& files) {
    // Discovery fills the table and files that the examination reads, so it has to come first.
    discover_season(rules, table, files);
    return examine_discovered(table, season, files);
}

int16_t examine_discovered(EntrantTable& table, SeasonTable& season, const SeasonFiles& files) {
    // Emptied before any course is examined, so that a season table used again does not carry over
    // the reasons of its last use.
    season.reason_count = 0;
    // This looks at the season as a whole and precedes the examination of the single courses.
    find_raced_courses(table, files, season);
    for (int16_t course = 0; course < COURSE_COUNT; ++course) examine_course(table, season, course);
    return table.count;
}
