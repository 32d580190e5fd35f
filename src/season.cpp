#include "season.hpp"

#include <algorithm>
#include <cstring>

#include "adjustments.hpp"
#include "platform.hpp"
#include "platform_internal.hpp"
#include "ranking.hpp"
#include "records.hpp"
#include "sink.hpp"
#include "tiebreak.hpp"

namespace {

constexpr const char* STATUS_NAMES[] = {
    "ok",    "missing",         "unreadable", "empty", "not-record-data",
    "short", "impossible-time", "not-raced",  "dsq"};

std::size_t stem_length(const char* name) {
    return std::strlen(name) - 1;
}

char course_digit_of(const SeasonFiles& files, int32_t file) {
    return course_file_name(files, file)[files.stem[file]];
}

// Files of one name ignoring ASCII case stand together, each name's courses
// in order, so a name's course 1 files come first.  The first eight folded
// bytes decide most comparisons without reading the names.
bool files_before(const SeasonFiles& files, int32_t a, int32_t b) {
    if (files.sort_key[a] != files.sort_key[b]) return files.sort_key[a] < files.sort_key[b];
    const char* x = course_file_name(files, a);
    const char* y = course_file_name(files, b);
    const std::size_t xl = files.stem[a];
    const std::size_t yl = files.stem[b];
    for (std::size_t i = 8; i < xl && i < yl; ++i) {
        const auto fx = static_cast<unsigned char>(fold_ascii(x[i]));
        const auto fy = static_cast<unsigned char>(fold_ascii(y[i]));
        if (fx != fy) return fx < fy;
    }
    if (xl != yl) return xl < yl;
    if (x[xl] != y[yl]) return x[xl] < y[yl];
    return std::strcmp(x, y) < 0;
}

// The first eight bytes of the folded stem, the first the most significant,
// zeros past its end.
uint64_t folded_key(const char* name, std::size_t stem) {
    uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = i < stem ? static_cast<unsigned char>(fold_ascii(name[i])) : 0u;
        key = key << 8 | byte;
    }
    return key;
}

bool same_name(const SeasonFiles& files, int32_t a, int32_t b) {
    const std::size_t length = files.stem[a];
    if (length != files.stem[b] || files.sort_key[a] != files.sort_key[b]) return false;
    const char* x = course_file_name(files, a);
    const char* y = course_file_name(files, b);
    for (std::size_t i = 8; i < length; ++i) {
        if (fold_ascii(x[i]) != fold_ascii(y[i])) return false;
    }
    return true;
}

// The order the listing would give each entrant if its chosen file were
// its course 1 file: the bytes before the course digit.
bool entrant_before(const SeasonFiles& files, const SeasonEntrant& a, const SeasonEntrant& b) {
    const std::size_t xl = files.stem[a.file];
    const std::size_t yl = files.stem[b.file];
    const int order = std::memcmp(course_file_name(files, a.file), course_file_name(files, b.file),
                                  std::min(xl, yl));
    return order != 0 ? order < 0 : xl < yl;
}

// Every course file is kept, so no entrant depends on where the system's
// listing order put its file; a folder past the limits is not ranked at
// all rather than ranked from part of it.
bool keep_file(SeasonFiles& files, const char* name) {
    const std::size_t size = std::strlen(name) + 1;
    if (files.file_count == MAX_COURSE_FILES || COURSE_NAME_BYTES - files.name_bytes < size)
        return false;
    const int32_t at = files.file_count++;
    std::memcpy(files.names + files.name_bytes, name, size);
    files.name_at[at] = static_cast<uint32_t>(files.name_bytes);
    files.name_bytes += size;
    files.sorted[at] = at;
    files.read[at] = false;
    files.stem[at] = static_cast<uint16_t>(size - 2);
    files.sort_key[at] = folded_key(name, files.stem[at]);
    return true;
}

ListingOutcome list_course_files(SeasonFiles& files) {
    files.file_count = 0;
    files.name_bytes = 0;
    DirEntry entry;
    for (int16_t found = find_first_name("*.cd?", entry); found == 0;
         found = find_next_entry(entry)) {
        const char digit = entry.name[stem_length(entry.name)];
        if (digit < '1' || digit > '8') continue;
        if (!keep_file(files, entry.name)) return ListingOutcome::too_many;
    }
    if (!latest_left_out().folder_error.empty()) return ListingOutcome::failed;
    std::sort(files.sorted, files.sorted + files.file_count,
              [&](int32_t a, int32_t b) { return files_before(files, a, b); });
    return ListingOutcome::listed;
}

bool impossible_time(const CourseRecord& record) {
    return record.minutes < 0 || record.seconds < 0 || record.ticks < 0 || record.seconds >= 60 ||
           record.ticks >= TICKS_PER_SECOND;
}

// What delivered bytes (at least one) of header, decoded into record, give
// on a course: no magic, a short header, an impossible time or a result.
CourseStatus judge_header(const unsigned char (&header)[HEADER_SIZE], int32_t delivered,
                          const CourseRecord& record) {
    if (!has_record_magic(header)) return CourseStatus::not_record_data;
    if (delivered < static_cast<int32_t>(HEADER_SIZE)) return CourseStatus::short_header;
    return impossible_time(record) ? CourseStatus::impossible_time : CourseStatus::ok;
}

// The result of the named file, as examine_file would find it; false for
// none.
bool read_result(const char* name, CourseRecord& record) {
    unsigned char header[HEADER_SIZE] = {};
    RecordFile file;
    if (file.open(name) != 0) return false;
    const int32_t delivered = file.read(header, HEADER_SIZE);
    if (delivered <= 0) return false;
    decode_header(header, record);
    return judge_header(header, delivered, record) == CourseStatus::ok;
}

bool any_result(const SeasonFiles& files, int32_t first, int32_t last) {
    for (int32_t at = first; at < last; ++at) {
        CourseRecord record{};
        if (read_result(course_file_name(files, files.sorted[at]), record)) return true;
    }
    return false;
}

void add_entrant(SeasonFiles& files, int32_t file, int32_t first, int32_t last, bool lead) {
    files.entrants[files.entrant_count++] = {file, first, last, lead};
}

// The files each of the name's entrants reads, so the problems can name
// the other spellings of a course file, which none reads.
void mark_read(SeasonFiles& files, const SeasonEntrant& entrant) {
    const char* stem = course_file_name(files, entrant.file);
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        int32_t first = 0;
        int32_t last = 0;
        course_spellings(files, entrant, course, first, last);
        if (first < last)
            files.read[spelling_read(files, stem, files.stem[entrant.file], first, last)] = true;
    }
}

// One name's files, sorted[first] to sorted[last - 1]: each usable course 1
// file is an entrant, as in the plain run; without one the name is left
// out, or with dns an entrant under its first file's spelling when one of
// its files gives a result: a name of empty or foreign files is no entrant.
void pick_entrants(const Rules& rules, SeasonFiles& files, int32_t first, int32_t last) {
    const int32_t before = files.entrant_count;
    for (int32_t at = first; at < last && course_digit_of(files, files.sorted[at]) == '1'; ++at) {
        if (probe_record_file(course_file_name(files, files.sorted[at])) != 0) continue;
        add_entrant(files, files.sorted[at], first, last, files.entrant_count == before);
    }
    if (files.entrant_count == before) {
        if (rules.missing == MissingRule::dns && any_result(files, first, last))
            add_entrant(files, files.sorted[first], first, last, true);
        else
            files.left_out[files.left_out_count++] = files.sorted[first];
    }
    for (int32_t e = before; e < files.entrant_count; ++e) mark_read(files, files.entrants[e]);
}

uint8_t keep_reason(SeasonTable& season, const char* what, const char* reason) {
    char text[REASON_SIZE];
    if (what == nullptr)
        std::snprintf(text, sizeof text, "%s", reason);
    else
        std::snprintf(text, sizeof text, "%s: %s", what, reason);
    for (std::size_t i = 0; i < season.reason_count; ++i) {
        if (std::strcmp(season.reasons[i], text) == 0) return static_cast<uint8_t>(i);
    }
    if (season.reason_count == MAX_REASONS) return static_cast<uint8_t>(MAX_REASONS - 1);
    std::memcpy(season.reasons[season.reason_count], text, sizeof text);
    return static_cast<uint8_t>(season.reason_count++);
}

CourseStatus open_failure(SeasonTable& season, int16_t entrant, int16_t course, const char* name,
                          const char* reason) {
    // Whatever the name reaches that is no file, a folder, a pipe, a device
    // or a loop of links, is said so alike on every system.
    if (std::strcmp(reason, NOT_REGULAR_FILE) == 0) {
        season.reason[entrant][course] = keep_reason(season, nullptr, reason);
        return CourseStatus::unreadable;
    }
    DirEntry found{};
    if (find_first_entry(name, 0, found) != 0) return CourseStatus::missing;
    season.reason[entrant][course] = keep_reason(season, "cannot be opened", reason);
    return CourseStatus::unreadable;
}

CourseStatus examine_file(EntrantTable& table, SeasonTable& season, int16_t entrant,
                          int16_t course) {
    const char* name = table.entries[entrant].name;
    CourseRecord& record = table.records[entrant];
    record = CourseRecord{};
    unsigned char header[HEADER_SIZE] = {};
    RecordFile file;
    if (file.open(name) != 0)
        return open_failure(season, entrant, course, name, latest_open_failure());
    // The row's date is that of the file read, taken through the open file.
    const int32_t delivered =
        file.describe(table.entries[entrant]) == 0 ? file.read(header, HEADER_SIZE) : -1;
    if (delivered < 0) {
        season.reason[entrant][course] = keep_reason(season, "cannot be read", "read error");
        return CourseStatus::unreadable;
    }
    if (delivered == 0) return CourseStatus::empty;
    decode_header(header, record);
    season.delivered[entrant][course] = static_cast<uint8_t>(delivered);
    season.time[entrant][course][0] = record.minutes;
    season.time[entrant][course][1] = record.seconds;
    season.time[entrant][course][2] = record.ticks;
    return judge_header(header, delivered, record);
}

bool has_result(const SeasonTable& season, int16_t entrant, int16_t course) {
    return season.status[entrant][course] == CourseStatus::ok;
}

// The ranked by time, ties in entrant order, then the others in entrant
// order: the ranked gathered first, then the plain run's stable insertion
// sort over them alone.
void order_results(const EntrantTable& table, const SeasonTable& season, int16_t course,
                   RankOrder& order) {
    int16_t ranked = 0;
    for (int16_t e = 0; e < table.count; ++e) {
        if (has_result(season, e, course)) order[ranked++] = e;
    }
    int16_t others = ranked;
    for (int16_t e = 0; e < table.count; ++e) {
        if (!has_result(season, e, course)) order[others++] = e;
    }
    for (int16_t i = 1; i < ranked; ++i) {
        const int16_t entrant = order[i];
        const int32_t ticks = table.records[entrant].total_ticks;
        int16_t j = static_cast<int16_t>(i - 1);
        while (j >= 0 && table.records[order[j]].total_ticks > ticks) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = entrant;
    }
}

void award_points(EntrantTable& table, SeasonTable& season, const Rules& rules, int16_t course,
                  const RankOrder& order) {
    int16_t ranked = 0;
    while (ranked < table.count && has_result(season, order[ranked], course)) ++ranked;
    season.ranked[course] = ranked;
    int16_t points = 0;
    for (int16_t place = 0; place < table.count; ++place) {
        const int16_t entrant = order[place];
        const bool tie =
            place > 0 && place < ranked && rules.ties == TieRule::share &&
            table.records[entrant].total_ticks == table.records[order[place - 1]].total_ticks;
        if (place >= ranked)
            points = 0;
        else if (!tie)
            points = place_points(rules, ranked, place);
        season.course_points[entrant][course] = points;
        table.points[entrant] = static_cast<int16_t>(table.points[entrant] + points);
    }
}

// Each entrant's total after course by the rules, best N among the courses
// so far (those to come count as nothing, which best N never prefers),
// and its shared rank by it: one more than the entrants with more, counted
// through a table of the totals held, as far as the highest.  After the
// last course these are the total standings.
void rank_standings(const Rules& rules, const EntrantTable& table, SeasonTable& season,
                    int16_t course) {
    static int16_t holding[COURSE_COUNT * MAX_PLACE_POINTS + 2];
    int16_t most = 0;
    for (int16_t e = 0; e < table.count; ++e) {
        int16_t scores[COURSE_COUNT] = {};
        std::copy(season.course_points[e], season.course_points[e] + course + 1, scores);
        bool counted[COURSE_COUNT];
        season.so_far[e][course] = best_total(rules, scores, counted);
        most = std::max(most, season.so_far[e][course]);
    }
    std::fill(holding, holding + most + 1, int16_t{0});
    for (int16_t e = 0; e < table.count; ++e) ++holding[season.so_far[e][course]];
    int16_t above = 0;
    for (int16_t points = most; points >= 0; --points) {
        const int16_t here = holding[points];
        holding[points] = static_cast<int16_t>(above + 1);
        above = static_cast<int16_t>(above + here);
    }
    for (int16_t e = 0; e < table.count; ++e)
        season.standing[e][course] = holding[season.so_far[e][course]];
}

// A course not raced yet: no entrant has a result, and none is missing one.
void pass_over_course(EntrantTable& table, SeasonTable& season, int16_t course) {
    for (int16_t e = 0; e < table.count; ++e) season.status[e][course] = CourseStatus::not_raced;
}

// A course counts towards the totals when it is raced and not cancelled.
bool counts_for_total(const SeasonTable& season, int16_t course) {
    return season.raced[course] && season.void_reason[course] == nullptr;
}

// The best courses' total among those that count: a course not raced yet,
// or void, comes after every score, so best N counts it only when fewer
// count, and then it is taken out again.
void total_of(const Rules& rules, SeasonTable& season, int16_t e, int16_t& total) {
    int16_t scores[COURSE_COUNT];
    for (int16_t k = 0; k < COURSE_COUNT; ++k)
        scores[k] = counts_for_total(season, k) ? season.course_points[e][k] : int16_t{-1};
    best_total(rules, scores, season.counted[e]);
    int total_points = 0;
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        season.counted[e][k] = season.counted[e][k] && counts_for_total(season, k);
        if (season.counted[e][k]) total_points += season.course_points[e][k];
    }
    total = static_cast<int16_t>(total_points);
}

// What the problems need of a file the design's loading read: its header
// was delivered whole unless the file is shorter, as its size says.
void keep_loaded(const EntrantTable& table, SeasonTable& season, int16_t course, int16_t count) {
    for (int16_t e = 0; e < count; ++e) {
        const CourseRecord& record = table.records[e];
        const uint32_t size = table.entries[e].size;
        season.delivered[e][course] = static_cast<uint8_t>(size < HEADER_SIZE ? size : HEADER_SIZE);
        season.time[e][course][0] = record.minutes;
        season.time[e][course][1] = record.seconds;
        season.time[e][course][2] = record.ticks;
    }
}

// The corrections that concern whole courses and totals, taken from the
// table before the first course: which courses are void, and each
// entrant's points to add after best N.
void read_season_adjustments(const EntrantTable& table, SeasonTable& season) {
    std::fill(season.void_reason, season.void_reason + COURSE_COUNT, nullptr);
    std::fill(season.adjustment, season.adjustment + table.count, int16_t{0});
    const AdjustmentTable* adjustments = season.adjustments;
    for (int32_t i = 0; adjustments != nullptr && i < adjustments->count; ++i) {
        const Adjustment& a = adjustments->lines[i];
        const int32_t e = season.adjusted->entrant_of[i];
        if (a.action == AdjustmentAction::void_course) season.void_reason[a.course] = a.reason;
        if (a.action == AdjustmentAction::points && e < table.count)
            season.adjustment[e] = static_cast<int16_t>(season.adjustment[e] + a.value);
    }
}

// Time lines, before the course is ranked: their sum for each result is
// added to its time, which shows as adjusted; a line for no result
// changes nothing.
void add_time_penalties(EntrantTable& table, SeasonTable& season, int16_t course) {
    for (int16_t e = 0; e < table.count; ++e) {
        season.penalty[e][course] = 0;
        season.time_adjusted[e][course] = false;
    }
    const AdjustmentTable* adjustments = season.adjustments;
    for (int32_t i = 0; adjustments != nullptr && i < adjustments->count; ++i) {
        const Adjustment& a = adjustments->lines[i];
        const int32_t e = season.adjusted->entrant_of[i];
        if (a.action != AdjustmentAction::time || a.course != course || e >= table.count ||
            season.status[e][course] != CourseStatus::ok)
            continue;
        season.penalty[e][course] += a.value;
        season.time_adjusted[e][course] = true;
    }
    for (int16_t e = 0; e < table.count; ++e) {
        if (season.penalty[e][course] == 0) continue;
        CourseRecord& record = table.records[e];
        record.total_ticks += season.penalty[e][course] * TICKS_PER_SECOND;
        record.minutes = static_cast<int8_t>(record.total_ticks / (60 * TICKS_PER_SECOND));
        record.seconds = static_cast<int8_t>(record.total_ticks / TICKS_PER_SECOND % 60);
        record.ticks = static_cast<int8_t>(record.total_ticks % TICKS_PER_SECOND);
    }
}

// Disqualifications, before the course is ranked: each result taken away
// lets the others move up and earns nothing; a line for no result changes
// nothing.
void disqualify_results(const EntrantTable& table, SeasonTable& season, int16_t course) {
    const AdjustmentTable* adjustments = season.adjustments;
    for (int32_t i = 0; adjustments != nullptr && i < adjustments->count; ++i) {
        const Adjustment& a = adjustments->lines[i];
        const int32_t e = season.adjusted->entrant_of[i];
        if (a.action != AdjustmentAction::dsq || a.course != course || e >= table.count) continue;
        if (season.status[e][course] == CourseStatus::ok)
            season.status[e][course] = CourseStatus::dsq;
    }
}

// Void, when points are counted: a cancelled course's table is ranked and
// shown, but earns no one a point.
void void_course_points(EntrantTable& table, SeasonTable& season, int16_t course) {
    if (season.void_reason[course] == nullptr) return;
    for (int16_t e = 0; e < table.count; ++e) {
        table.points[e] = static_cast<int16_t>(table.points[e] - season.course_points[e][course]);
        season.course_points[e][course] = 0;
    }
}

// Points, after best N: added to the total, whatever it counted.
void add_adjusted_points(EntrantTable& table, const SeasonTable& season) {
    for (int16_t e = 0; e < table.count; ++e)
        table.points[e] = static_cast<int16_t>(table.points[e] + season.adjustment[e]);
}

// Under missing stop the design's loading reads the course; the files it
// read are kept for the problems, so that they need not be read again.
int16_t load_with_rules(EntrantTable& table, SeasonTable& season, const Rules& rules,
                        int16_t course) {
    if (rules.missing == MissingRule::dns || !season.raced[course]) {
        examine_course(table, season, course);
        if (!season.raced[course]) ++season.courses_read;
        return 0;
    }
    LoadFailure failure{};
    if (load_course(table, course, &failure) != 0) {
        keep_loaded(table, season, course, failure.entrant);
        season.stopped_by = failure.entrant;
        season.stop_read = failure.read;
        return -1;
    }
    keep_loaded(table, season, course, table.count);
    ++season.courses_read;
    for (int16_t e = 0; e < table.count; ++e) season.status[e][course] = CourseStatus::ok;
    return 0;
}

// A file the design's loading read: its magic was there.
CourseStatus judge_loaded(const SeasonTable& season, int16_t e, int16_t course) {
    if (season.delivered[e][course] < HEADER_SIZE) return CourseStatus::short_header;
    const int8_t* time = season.time[e][course];
    const CourseRecord record{{}, {}, time[0], time[1], time[2], 0};
    return impossible_time(record) ? CourseStatus::impossible_time : CourseStatus::ok;
}

// The file that stopped the loading, judged from how it failed where that
// says enough; a file that would not open is tried again for the reason.
void judge_stopping_file(EntrantTable& table, SeasonTable& season, int16_t e, int16_t course) {
    CourseStatus& status = season.status[e][course];
    if (season.stop_read == HeaderRead::ok) {
        status = CourseStatus::not_record_data;
    } else if (season.stop_read == HeaderRead::read_failed && table.entries[e].size == 0) {
        status = CourseStatus::empty;
    } else if (season.stop_read == HeaderRead::read_failed) {
        season.reason[e][course] = keep_reason(season, "cannot be read", "read error");
        status = CourseStatus::unreadable;
    } else {
        status = examine_file(table, season, e, course);
    }
}

void examine_entrants(EntrantTable& table, SeasonTable& season, int16_t course, int16_t from) {
    for (int16_t e = from; e < table.count; ++e) {
        DirEntry& entry = table.entries[e];
        entry.name[std::strlen(entry.name) - 1] = static_cast<char>('1' + course);
        season.status[e][course] = examine_file(table, season, e, course);
    }
}

}  // namespace

int16_t discover_season(const Rules& rules, EntrantTable& table, SeasonFiles& files) {
    files.entrant_count = 0;
    files.left_out_count = 0;
    table.count = 0;
    files.outcome = list_course_files(files);
    if (files.outcome != ListingOutcome::listed) return -1;
    for (int32_t first = 0; first < files.file_count;) {
        int32_t last = first + 1;
        while (last < files.file_count && same_name(files, files.sorted[first], files.sorted[last]))
            ++last;
        pick_entrants(rules, files, first, last);
        first = last;
    }
    std::stable_sort(files.entrants, files.entrants + files.entrant_count,
                     [&](const SeasonEntrant& a, const SeasonEntrant& b) {
                         return entrant_before(files, a, b);
                     });
    table.count = static_cast<int16_t>(std::min<int32_t>(files.entrant_count, MAX_ENTRANTS));
    for (int16_t e = 0; e < table.count; ++e) {
        // The listing gave names alone; each course's read describes its file.
        table.entries[e] = DirEntry{};
        const char* name = course_file_name(files, files.entrants[e].file);
        std::memcpy(table.entries[e].name, name, std::strlen(name) + 1);
        table.points[e] = 0;
    }
    return table.count;
}

void course_spellings(const SeasonFiles& files, const SeasonEntrant& entrant, int16_t course,
                      int32_t& first, int32_t& last) {
    const char digit = static_cast<char>('1' + course);
    first = entrant.first;
    while (first < entrant.last && course_digit_of(files, files.sorted[first]) < digit) ++first;
    last = first;
    while (last < entrant.last && course_digit_of(files, files.sorted[last]) == digit) ++last;
}

int32_t spelling_read(const SeasonFiles& files, const char* stem, std::size_t length, int32_t first,
                      int32_t last) {
    for (int32_t at = first; at < last; ++at) {
        const int32_t file = files.sorted[at];
        if (std::memcmp(course_file_name(files, file), stem, length) == 0) return file;
    }
    return files.sorted[first];
}

const char* season_folder_failure(const SeasonFiles& files) {
    static char text[REASON_SIZE + 32];
    switch (files.outcome) {
        case ListingOutcome::listed:
            return nullptr;
        case ListingOutcome::failed:
            std::snprintf(text, sizeof text, "cannot be listed: %s",
                          latest_left_out().folder_error.c_str());
            break;
        case ListingOutcome::too_many:
            std::snprintf(text, sizeof text,
                          "more than %d course files, or names of more than %d bytes in all: "
                          "too many to rank",
                          static_cast<int>(MAX_COURSE_FILES), static_cast<int>(COURSE_NAME_BYTES));
            break;
    }
    return text;
}

void find_raced_courses(const EntrantTable& table, const SeasonFiles& files, SeasonTable& season) {
    season.raced_count = 0;
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        season.raced[course] = false;
        for (int16_t e = 0; e < table.count && !season.raced[course]; ++e) {
            int32_t first = 0;
            int32_t last = 0;
            course_spellings(files, files.entrants[e], course, first, last);
            season.raced[course] = first < last;
        }
        season.raced_count = static_cast<int16_t>(season.raced_count + season.raced[course]);
    }
}

void examine_course(EntrantTable& table, SeasonTable& season, int16_t course) {
    if (!season.raced[course]) {
        pass_over_course(table, season, course);
        return;
    }
    examine_entrants(table, season, course, 0);
}

void examine_after_stop(EntrantTable& table, SeasonTable& season) {
    if (table.count == 0) return;
    for (int16_t course = 0; course < season.courses_read; ++course) {
        if (!season.raced[course]) continue;
        for (int16_t e = 0; e < table.count; ++e)
            season.status[e][course] = judge_loaded(season, e, course);
    }
    const int16_t stopped = season.courses_read;
    if (stopped == COURSE_COUNT) return;
    for (int16_t e = 0; e < season.stopped_by; ++e)
        season.status[e][stopped] = judge_loaded(season, e, stopped);
    judge_stopping_file(table, season, season.stopped_by, stopped);
    examine_entrants(table, season, stopped, static_cast<int16_t>(season.stopped_by + 1));
    for (int16_t course = static_cast<int16_t>(stopped + 1); course < COURSE_COUNT; ++course)
        examine_course(table, season, course);
}

void rank_course(const Rules& rules, EntrantTable& table, SeasonTable& season, int16_t course,
                 RankOrder& order) {
    order_results(table, season, course, order);
    award_points(table, season, rules, course, order);
    note_places(table, season, course, order);
    void_course_points(table, season, course);
    rank_standings(rules, table, season, course);
}

void rank_total(const Rules& rules, EntrantTable& table, SeasonTable& season, RankOrder& order) {
    for (int16_t e = 0; e < table.count; ++e) total_of(rules, season, e, table.points[e]);
    add_adjusted_points(table, season);
    order_total(table, order);
    break_ties(rules, table, season, order);
}

int16_t run_season(EntrantTable& table, SeasonTable& season, SeasonFiles& files, const Rules& rules,
                   std::FILE* out, const SeasonSink& sink) {
    const int16_t found = discover_season(rules, table, files);
    return rank_season(table, season, files, rules, out, sink, found);
}

int16_t rank_season(EntrantTable& table, SeasonTable& season, const SeasonFiles& files,
                    const Rules& rules, std::FILE* out, const SeasonSink& sink, int16_t found) {
    season.reason_count = 0;
    season.courses_read = 0;
    season.stopped_by = 0;
    find_raced_courses(table, files, season);
    if (found == -1) return -1;
    if (found == 0) {
        console_write("ROVA data not found.");
        return -1;
    }
    read_season_adjustments(table, season);
    RankOrder order;
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        if (load_with_rules(table, season, rules, course) != 0) return -1;
        add_time_penalties(table, season, course);
        disqualify_results(table, season, course);
        for (int16_t e = 0; e < table.count; ++e)
            season.ticks[e][course] = table.records[e].total_ticks;
        rank_course(rules, table, season, course, order);
        sink.course(out, table, season, course, order);
    }
    rank_total(rules, table, season, order);
    sink.total(out, table, season, order);
    return table.count;
}

const char* course_status_name(CourseStatus status) {
    return STATUS_NAMES[static_cast<std::size_t>(status)];
}

namespace {

// Each result's sum of time lines, and the last line of it.
struct TimeSums {
    int32_t seconds[MAX_ENTRANTS][COURSE_COUNT];
    int32_t last[MAX_ENTRANTS][COURSE_COUNT];  // -1 for none
};

void add_time_sums(const EntrantTable& table, const SeasonTable& season, TimeSums& sums) {
    for (int16_t e = 0; e < table.count; ++e) {
        std::fill(sums.seconds[e], sums.seconds[e] + COURSE_COUNT, 0);
        std::fill(sums.last[e], sums.last[e] + COURSE_COUNT, -1);
    }
    for (int32_t i = 0; i < season.adjustments->count; ++i) {
        const Adjustment& a = season.adjustments->lines[i];
        const int32_t e = season.adjusted->entrant_of[i];
        if (a.action != AdjustmentAction::time || e >= table.count) continue;
        sums.seconds[e][a.course] += a.value;
        sums.last[e][a.course] = i;
    }
}

}  // namespace

// Only a result whose time lines add up to something is read, once more
// than the run reads it.
int16_t check_time_sums(const EntrantTable& table, const SeasonTable& season, char* error,
                        std::size_t room) {
    static TimeSums sums;
    add_time_sums(table, season, sums);
    for (int32_t i = 0; i < season.adjustments->count; ++i) {
        const Adjustment& a = season.adjustments->lines[i];
        const int32_t e = season.adjusted->entrant_of[i];
        if (a.action != AdjustmentAction::time || e >= table.count) continue;
        const int32_t seconds = sums.seconds[e][a.course];
        if (sums.last[e][a.course] != i || seconds == 0) continue;
        char name[ENTRY_NAME_SIZE];
        std::memcpy(name, table.entries[e].name, sizeof name);
        name[std::strlen(name) - 1] = static_cast<char>('1' + a.course);
        CourseRecord record{};
        if (!read_result(name, record)) continue;
        const int32_t ticks = record.total_ticks + seconds * TICKS_PER_SECOND;
        if (ticks >= 0 && ticks <= MAX_SHOWN_TICKS) continue;
        std::snprintf(error, room, "%d: the time lines of %s on course %d make its time %s",
                      static_cast<int>(a.line), a.entrant, a.course + 1,
                      ticks < 0 ? "negative" : "more than 127'59\"92");
        return -1;
    }
    return 0;
}
