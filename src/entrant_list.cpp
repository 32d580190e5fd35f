/*
 * Turns the CSV text of an entrant list into fixed-size lines, then ties those lines to the
 * season's entrants by record file name. The header is read first, since the column positions and
 * width found there govern how each later record is taken. Matching sorts the entrants by folded
 * name, finds each line's entrant by binary search and stores the line's index against it. Sorting
 * and searching must share one byte comparison, or lookups would miss names that are present.
 * Reading and matching stop at the first fault, with the output partly filled.
 */
#include "entrant_list.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "csv_reader.hpp"
#include "platform_internal.hpp"
#include "text.hpp"

namespace {

// The order is that of ListColumn; entry 0 must stay the file column, which read_header and
// take_line test by index.
constexpr const char* COLUMN_NAMES[LIST_COLUMNS] = {"file", "name", "club", "number", "category"};

// Which field of a record holds each of the list's columns, -1 for none.
struct Columns {
    int16_t at[LIST_COLUMNS];
    int16_t count;  // fields of the header
};

int16_t fail(char* error, std::size_t room, int32_t line, const char* what, const char* column) {
    std::snprintf(error, room, "%d: %s%s", static_cast<int>(line), column, what);
    return -1;
}

int16_t read_header(const CsvRecord& header, Columns& columns, char* error, std::size_t room) {
    columns.count = header.field_count;
    if (find_csv_columns(header, COLUMN_NAMES, LIST_COLUMNS, columns.at, error, room) != 0)
        return -1;
    if (columns.at[0] == -1) return fail(error, room, header.line, "no file column", "");
    return 0;
}

int16_t take_line(const CsvRecord& record, const Columns& columns, ListLine& line, char* error,
                  std::size_t room) {
    if (check_csv_width(record, columns.count, error, room) != 0) return -1;
    line.line = record.line;
    for (int c = 0; c < LIST_COLUMNS; ++c) {
        if (take_csv_field(record, columns.at[c], COLUMN_NAMES[c], LIST_FIELD_BYTES, line.fields[c],
                           error, room) != 0)
            return -1;
    }
    // An empty file field would otherwise be looked up as the bare stem ".cd".
    if (line.fields[0][0] == '\0') return fail(error, room, record.line, "no file", "");
    return 0;
}

// A name as the sorted listing orders it: its folded stem, the bytes before
// the course digit.
int compare_folded(const char* a, std::size_t al, const char* b, std::size_t bl) {
    for (std::size_t i = 0; i < al && i < bl; ++i) {
        // Compared as unsigned, so non-ASCII names sort alike whether plain char is signed or not.
        const auto x = static_cast<unsigned char>(fold_ascii(a[i]));
        const auto y = static_cast<unsigned char>(fold_ascii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return al == bl ? 0 : (al < bl ? -1 : 1);
}

// A line's file as a listed name's stem: "ASTRID" as "ASTRID.cd".
struct Wanted {
    char stem[LIST_FIELD_BYTES + 4];
    std::size_t length;
};

// The ".cd" takes part in the order: "-" sorts before ".", so A-B.cd comes before A.cd, though A
// alone would come before A-B.
Wanted wanted_stem(const char* file) {
    Wanted wanted{};
    // snprintf returns the untruncated length, so file must not exceed LIST_FIELD_BYTES: 200
    // bytes, ".cd" and the terminator fill the 204 exactly.
    wanted.length =
        static_cast<std::size_t>(std::snprintf(wanted.stem, sizeof wanted.stem, "%s.cd", file));
    return wanted;
}

int compare_file(const SeasonFiles& files, int32_t file, const Wanted& wanted) {
    return compare_folded(course_file_name(files, file), files.stem[file], wanted.stem,
                          wanted.length);
}

// Whether any listed course file has the line's name, ignoring case: the
// sorted listing is in the order of the folded stems.
bool has_record_files(const SeasonFiles& files, const Wanted& wanted) {
    const int32_t* end = files.sorted + files.file_count;
    const int32_t* at =
        std::lower_bound(files.sorted, end, wanted,
                         [&](int32_t f, const Wanted& w) { return compare_file(files, f, w) < 0; });
    return at != end && compare_file(files, *at, wanted) == 0;
}

}  // namespace

const int32_t* entrants_by_name(const SeasonFiles& files) {
    static int32_t order[MAX_COURSE_FILES];
    for (int32_t e = 0; e < files.entrant_count; ++e) order[e] = e;
    // The spelling breaks ties between names that fold alike, so ANNA stands before Anna whatever
    // order they were listed in.
    std::sort(order, order + files.entrant_count, [&](int32_t a, int32_t b) {
        const int32_t x = files.entrants[a].file;
        const int32_t y = files.entrants[b].file;
        const int c = compare_folded(course_file_name(files, x), files.stem[x],
                                     course_file_name(files, y), files.stem[y]);
        return c != 0 ? c < 0
                      : std::strcmp(course_file_name(files, x), course_file_name(files, y)) < 0;
    });
    return order;
}

int32_t find_entrant(const SeasonFiles& files, const int32_t* order, const char* name, int32_t line,
                     char* error, std::size_t room) {
    const Wanted wanted = wanted_stem(name);
    const int32_t* end = order + files.entrant_count;
    auto entrant_stem = [&](int32_t e) { return files.entrants[e].file; };
    // Finds the first entrant not below the name; from there to last stand those that differ from
    // it in case alone.
    const int32_t* first = std::lower_bound(order, end, wanted, [&](int32_t e, const Wanted& w) {
        return compare_file(files, entrant_stem(e), w) < 0;
    });
    const int32_t* last = first;
    while (last != end && compare_file(files, entrant_stem(*last), wanted) == 0) ++last;
    // An exact spelling wins even among several that fold alike: "Anna" has the stem "Anna.cd", 7
    // bytes, of which the first 4 are compared.
    for (const int32_t* at = first; at != last; ++at) {
        // The extension's letter case is no part of the entrant's name.
        if (std::strncmp(course_file_name(files, entrant_stem(*at)), wanted.stem,
                         wanted.length - 3) == 0)
            return *at;
    }
    if (last - first == 1) return *first;
    if (first == last) return -1;
    char what[3 * LIST_FIELD_BYTES + 64];
    const std::size_t a = base_name_length(course_file_name(files, entrant_stem(first[0])));
    const std::size_t b = base_name_length(course_file_name(files, entrant_stem(first[1])));
    std::snprintf(what, sizeof what, "%s could be %.*s or %.*s", name, static_cast<int>(a),
                  course_file_name(files, entrant_stem(first[0])), static_cast<int>(b),
                  course_file_name(files, entrant_stem(first[1])));
    // The -1 from fail is dropped, since here it would mean that no entrant has the name.
    fail(error, room, line, what, "");
    return -2;
}

int16_t match_entrant_list(const EntrantList& list, const SeasonFiles& files, ListMatch& match,
                           char* error, std::size_t room) {
    const int32_t* order = entrants_by_name(files);
    // Only the slots of this season's entrants are reset; those beyond keep what they held.
    std::fill(match.line_of, match.line_of + files.entrant_count, int32_t{-1});
    for (int32_t i = 0; i < list.count; ++i) {
        const ListLine& line = list.lines[i];
        const int32_t e = find_entrant(files, order, line.fields[0], line.line, error, room);
        if (e == -2) return -1;
        // A line may match no entrant and still have course files listed; only one with neither is
        // marked.
        match.no_record_files[i] = e == -1 && !has_record_files(files, wanted_stem(line.fields[0]));
        if (e == -1) continue;
        // line_of holds an index into the list, so the message looks up that entry's line number
        // in the file.
        if (match.line_of[e] != -1) {
            char what[LIST_FIELD_BYTES + 64];
            std::snprintf(what, sizeof what, "%s is listed twice (line %d)", line.fields[0],
                          static_cast<int>(list.lines[match.line_of[e]].line));
            return fail(error, room, line.line, what, "");
        }
        match.line_of[e] = i;
    }
    return 0;
}

int16_t read_entrant_list(const char* text, std::size_t length, EntrantList& list, char* error,
                          std::size_t room) {
    // Static, so calls share this one record and must not overlap.
    static CsvRecord record;
    CsvReader reader;
    start_csv(reader, text, length);
    list.count = 0;
    char why[64];
    int16_t got = read_csv_record(reader, record, why, sizeof why);
    if (got == 0) return fail(error, room, 1, "no file column", "");
    Columns columns{};
    if (got == -1) return fail(error, room, record.line, why, "");
    if (read_header(record, columns, error, room) != 0) return -1;
    while ((got = read_csv_record(reader, record, why, sizeof why)) == 1) {
        // Tested once a further record has been read, so a list of exactly MAX_LIST_ENTRANTS lines
        // passes.
        if (list.count == MAX_LIST_ENTRANTS)
            return fail(error, room, record.line, "more than 10000 entrants", "");
        if (take_line(record, columns, list.lines[list.count], error, room) != 0) return -1;
        ++list.count;
    }
    // The loop ends with 0 at the end of the text or -1 on a record that could not be read.
    return got == -1 ? fail(error, room, record.line, why, "") : 0;
}
