// Fuzzer: each input describes a small season of hostile record files, which
// is written to a scratch directory and ranked in-process.  The fuzzer
// predicts the outcome from the files it wrote and traps when the run
// disagrees: a wrong count, a wrong or extra diagnostic, a table with the
// wrong rows, ranks, names, times, dates or points.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data_report.hpp"
#include "display_width.hpp"
#include "driver.hpp"
#include "platform.hpp"
#include "problems.hpp"
#include "report.hpp"
#include "season.hpp"
#include "season_report.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int MAX_FUZZ_ENTRANTS = 4;
constexpr std::size_t LONGEST_BASE = ENTRY_NAME_SIZE - 1 - 4;
const char* const SHARED_NAME = "shared-record.dat";  // what the links point to

// What the fuzzer wrote for one course file, as the program must judge it.
enum class FileKind { record, empty, bad_magic, missing, directory, fifo, dangling, linked };

struct CourseFile {
    FileKind kind = FileKind::record;
    std::string bytes;    // what a regular file holds
    time_t modified = 0;  // its last write
    int8_t time[3] = {};  // minutes, seconds and ticks as the program reads them
};

// Every file written, by name in byte order.
using Directory = std::map<std::string, CourseFile>;

struct Season {
    Directory directory;
    std::vector<std::string> listed;   // each entrant's .cd1 name
    std::vector<std::string> fillers;  // the listed names of the crowd, in byte order
    int flood = 0;                     // junk course files J00000.cd5, ... beside them
};

// An entrant as the run must see it: the file each course's look-up
// reaches, or null when it reaches none.
struct Entrant {
    std::string listed;
    const CourseFile* files[COURSE_COUNT] = {};
};

// Consumes the input a byte at a time, then yields zeros.
class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::string fold(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// C1 controls count only in their UTF-8 form, C2 80 to C2 9F.
bool listable(const std::string& name) {
    if (name[0] == '.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto byte = static_cast<unsigned char>(name[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '*' || byte == '?') return false;
        if (byte == 0xC2 && i + 1 < name.size() &&
            (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80)
            return false;
    }
    return true;
}

std::string read_base(ByteReader& in) {
    static const char* const NAMED[] = {"ann",
                                        "BRAVOBRA",
                                        "CHARLIEXYZ",
                                        "\xc3\x89milie-Sophie",
                                        "\xe6\x97\xa5\xe6\x9c\xac",
                                        "bad\xff\xfeutf",
                                        "cut\xe6\x97",
                                        "a.b.c",
                                        ".hidden",
                                        "x",
                                        "csi\xc2\2332J",  // CSI, in octal so 2J stays apart
                                        "lone\x9b",
                                        "sur\xed\xa0\x80gate",
                                        "big\xf5\x80\x80\x80\xf4\x90\x80\x80",
                                        "over\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf",
                                        "\xf4\x8f\xbf\xbf\xed\x9f\xbf\xe0\xa0\x80\xf0\x90\x80\x80"};
    const uint8_t choice = in.next();
    if (choice < 160) return NAMED[choice % std::size(NAMED)];
    std::size_t length = choice < 240 ? in.next() % 16 : in.next() % (LONGEST_BASE + 1);
    std::string base;
    for (std::size_t i = 0; i < length; ++i) {
        char c = static_cast<char>(in.next());
        base += (c == '/' || c == '\0') ? '_' : c;
    }
    return base;
}

std::string read_header_bytes(ByteReader& in) {
    std::string header("ROVA\0\0\0", 7);
    for (int i = 0; i < 3; ++i) header += static_cast<char>(in.next());
    header += std::string(2, '\0');
    return header;
}

// A time from 1970 to 2149, beyond both ends of what the dates can show.
time_t read_time(ByteReader& in) {
    const int days = in.next() << 8 | in.next();
    return time_t{days} * 86400 + in.next() % 24 * 3600;
}

CourseFile read_course_file(ByteReader& in) {
    CourseFile file;
    const uint8_t kind = in.next() % 16;
    file.bytes = read_header_bytes(in);
    file.modified = read_time(in);
    if (kind < 9) return file;
    switch (kind) {
        case 9:
            file.bytes.resize(in.next() % HEADER_SIZE);
            break;
        case 10:
            file.bytes += std::string(in.next(), 'T');
            break;
        case 11:
            file.bytes[in.next() % 5] ^= static_cast<char>(1 + in.next() % 255);
            break;
        case 12:
            file.kind = FileKind::missing;
            break;
        case 13:
            file.kind = FileKind::directory;
            break;
        case 14:
            file.kind = FileKind::fifo;
            break;
        default:
            file.kind = in.next() % 2 ? FileKind::linked : FileKind::dangling;
            break;
    }
    if (file.kind == FileKind::record && file.bytes.empty()) file.kind = FileKind::empty;
    return file;
}

// Judges the bytes as the program must: missing bytes read as zeros.
void classify(CourseFile& file, const CourseFile& shared) {
    if (file.kind == FileKind::linked) {
        file.bytes = shared.bytes;
        file.modified = shared.modified;
    }
    if (file.kind != FileKind::record && file.kind != FileKind::linked) return;
    std::string header = file.bytes;
    header.resize(HEADER_SIZE, '\0');
    if (std::memcmp(header.data(), RECORD_MAGIC, sizeof RECORD_MAGIC) != 0)
        file.kind = FileKind::bad_magic;
    for (std::size_t i = 0; i < 3; ++i) file.time[i] = static_cast<int8_t>(header[7 + i]);
}

// The name the program looks up for a course: the listed one, its last
// character the course digit.
std::string course_name(const std::string& listed, int course) {
    std::string name = listed;
    name.back() = static_cast<char>('1' + course);
    return name;
}

// The name a course file is written under, perhaps in another letter case.
std::string written_name(const std::string& listed, int course, bool other_case) {
    std::string name = course_name(listed, course);
    if (course > 0 && other_case) {
        const std::size_t dot = name.size() - 4;
        name.replace(dot, 3, name[dot + 1] == 'C' ? ".cd" : ".CD");
    }
    return name;
}

// Each name of the directory ignoring case, the first in byte order, and
// its file.
using FoldedIndex = std::map<std::string, const CourseFile*>;

FoldedIndex folded_index(const Directory& directory) {
    FoldedIndex index;
    for (const auto& [held, file] : directory) index.emplace(fold(held), &file);
    return index;
}

// Whether the name is one the season's listing takes in: a regular file
// (or a link to one) with a listable name ending in a course digit.
bool listed_course_file(const std::string& name, const CourseFile& file) {
    if (file.kind == FileKind::directory || file.kind == FileKind::fifo ||
        file.kind == FileKind::dangling || !listable(name) || name.size() < 4)
        return false;
    const std::string extension = fold(name.substr(name.size() - 4));
    return extension.compare(0, 3, ".cd") == 0 && extension[3] >= '1' && extension[3] <= '8';
}

int listed_course_files(const Directory& directory) {
    int count = 0;
    for (const auto& [name, file] : directory) count += listed_course_file(name, file);
    return count;
}

// Now and then a crowd: entrants with a course 1 file alone, enough to pass
// MAX_ENTRANTS with the others, or junk course files enough to reach the
// listing's limit, just below it, at it or past it.
void read_crowd(ByteReader& in, Season& season) {
    const uint8_t crowd = in.next() % 8;
    if (crowd == 1) {
        const int count = MAX_ENTRANTS - 12 + in.next() % 24;
        const FoldedIndex index = folded_index(season.directory);
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%04d.cd1", i);
            const bool taken = index.count(fold(name)) != 0;
            if (taken) continue;
            CourseFile file;
            file.bytes = std::string("ROVA\0\0\0", 7) + static_cast<char>(i / 60 % 100) +
                         static_cast<char>(i % 60) + std::string(3, '\0');
            file.modified = 86400 * (i + 1);
            classify(file, file);
            season.directory[name] = file;
            season.listed.push_back(name);
            season.fillers.push_back(name);
        }
    } else if (crowd == 2) {
        const int room = MAX_COURSE_FILES - listed_course_files(season.directory);
        season.flood = std::max(0, room - 2 + in.next() % 4);
    }
}

Season read_season(ByteReader& in) {
    static const char* const EXTENSIONS[] = {".cd1", ".CD1", ".Cd1", ".cD1"};
    Season season;
    CourseFile& shared = season.directory[SHARED_NAME];
    shared.bytes = read_header_bytes(in);
    shared.modified = read_time(in);
    classify(shared, shared);
    const int wanted = 1 + in.next() % MAX_FUZZ_ENTRANTS;
    std::vector<std::string> taken;
    for (int i = 0; i < wanted; ++i) {
        const std::string listed = read_base(in) + EXTENSIONS[in.next() % 4];
        const bool other_case = in.next() % 4 == 0;
        std::string names[COURSE_COUNT];
        CourseFile files[COURSE_COUNT];
        bool clashes = false;
        for (int c = 0; c < COURSE_COUNT; ++c) {
            files[c] = read_course_file(in);
            names[c] = written_name(listed, c, other_case);
            clashes = clashes || std::find(taken.begin(), taken.end(), names[c]) != taken.end();
        }
        if (clashes) continue;  // a name another entrant already wrote
        season.listed.push_back(listed);
        for (int c = 0; c < COURSE_COUNT; ++c) {
            taken.push_back(names[c]);
            classify(files[c], shared);
            if (files[c].kind != FileKind::missing) season.directory[names[c]] = files[c];
        }
    }
    read_crowd(in, season);
    return season;
}

void check(bool holds) {
    if (!holds) __builtin_trap();
}

void write_bytes(const std::string& name, const std::string& bytes) {
    FILE* file = std::fopen(name.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    check(std::fclose(file) == 0);
}

void set_modified(const std::string& name, time_t modified) {
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    check(utimensat(AT_FDCWD, name.c_str(), times, 0) == 0);
}

void write_course_file(const std::string& name, const CourseFile& file) {
    switch (file.kind) {
        case FileKind::missing:
            return;
        case FileKind::directory:
            check(mkdir(name.c_str(), 0755) == 0);
            return;
        case FileKind::fifo:
            check(mkfifo(name.c_str(), 0600) == 0);
            return;
        case FileKind::dangling:
            check(symlink("no-such-file", name.c_str()) == 0);
            return;
        case FileKind::linked:
            check(symlink(SHARED_NAME, name.c_str()) == 0);
            return;
        default:
            write_bytes(name, file.bytes);
            set_modified(name, file.modified);
    }
}

void write_season(const Season& season) {
    for (const auto& [name, file] : season.directory) write_course_file(name, file);
    for (int i = 0; i < season.flood; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "J%05d.cd5", i);
        write_bytes(name, "x");
    }
}

bool usable(FileKind kind) {
    return kind == FileKind::record || kind == FileKind::linked;
}

// The file a look-up of name reaches: the name as spelled unless that is
// absent (a dangling link is), else the first name in byte order that
// equals it ignoring case; null when that is absent or dangling too.
const CourseFile* look_up(const Directory& directory, const FoldedIndex& index,
                          const std::string& name) {
    const auto exact = directory.find(name);
    if (exact != directory.end() && exact->second.kind != FileKind::dangling) return &exact->second;
    const auto first = index.find(fold(name));
    if (first == index.end()) return nullptr;
    return first->second->kind == FileKind::dangling ? nullptr : first->second;
}

// The entrants discovery must find, in listing order: listable, their first
// file a record; the first MAX_ENTRANTS of them.
std::vector<Entrant> expected_entrants(const Season& season) {
    std::vector<std::string> names = season.listed;
    std::sort(names.begin(), names.end());
    const FoldedIndex index = folded_index(season.directory);
    std::vector<Entrant> found;
    for (const std::string& name : names) {
        const auto first = season.directory.find(name);
        if (!listable(name) || first == season.directory.end() || !usable(first->second.kind))
            continue;
        Entrant entrant{name, {}};
        for (int c = 0; c < COURSE_COUNT; ++c)
            entrant.files[c] = look_up(season.directory, index, course_name(name, c));
        found.push_back(entrant);
        if (found.size() == static_cast<std::size_t>(MAX_ENTRANTS)) break;
    }
    return found;
}

const char* diagnostic_of(FileKind kind) {
    switch (kind) {
        case FileKind::empty:
            return " read error.";
        case FileKind::bad_magic:
            return " is not ROVA data.";
        default:
            return " open error.";
    }
}

// The first course file that stops the run, as (course, diagnostic).
std::pair<int, std::string> expected_failure(const std::vector<Entrant>& entrants) {
    for (int c = 0; c < COURSE_COUNT; ++c) {
        for (const Entrant& entrant : entrants) {
            const FileKind kind = entrant.files[c] ? entrant.files[c]->kind : FileKind::missing;
            if (!usable(kind)) return {c, course_name(entrant.listed, c) + diagnostic_of(kind)};
        }
    }
    return {COURSE_COUNT, ""};
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    check(start == text.size());
    return lines;
}

std::string rank_field(int rank) {
    char field[16];
    std::snprintf(field, sizeof field, "   %3d  ", rank);
    return field;
}

std::string time_field(const int8_t (&time)[3]) {
    char field[40];
    std::snprintf(field, sizeof field, "  %2.1d'%2.2d\"%2.2d", time[0], time[1],
                  hundredths_of_ticks(time[2]));
    return field;
}

// The date column as the report shows a file's last write, clamped to the
// years 1980 to 2107 that the packed date holds.
std::string date_field(time_t modified) {
    tm date{};
    check(gmtime_r(&modified, &date) != nullptr);
    if (date.tm_year < 80) return "  01/01/80";
    if (date.tm_year > 207) return "  12/31/107";
    const int years = date.tm_year - 80;
    char field[24];
    std::snprintf(field, sizeof field, "  %2.2d/%2.2d/%2.2d", date.tm_mon + 1, date.tm_mday,
                  years < 20 ? years + 80 : years - 20);
    return field;
}

// The name column worked out with the C library's UTF-8 decoder: the
// characters of the base name from the start while they take at most eight
// columns, then blanks to eight, where a byte that starts no valid sequence
// (nor one beyond U+10FFFF, which the library would take) is one character
// of one column.
std::string expected_name_column(const std::string& listed) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    check(utf8 != nullptr);
    const locale_t previous = uselocale(utf8);
    const std::string base = listed.substr(0, listed.size() - 4);
    std::size_t used = 0;
    int columns = 0;
    while (used < base.size()) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const std::size_t length =
            std::mbrtowc(&wide, base.data() + used, base.size() - used, &state);
        const bool valid = length > 0 && length <= 4 && static_cast<uint32_t>(wide) <= 0x10FFFF;
        const int width = valid ? display_width(static_cast<char32_t>(wide)) : 1;
        if (columns + width > 8) break;
        used += valid ? length : 1;
        columns += width;
    }
    uselocale(previous);
    return base.substr(0, used) + std::string(static_cast<std::size_t>(8 - columns), ' ');
}

// Whether the C library decodes text (1 to 4 bytes) as one character of
// more than prefix bytes.
bool decodes_beyond(const std::string& text, std::size_t prefix) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
    return length > prefix && length <= 4 && static_cast<uint32_t>(wide) <= 0x10FFFF;
}

// Text as the data formats give it, worked out with the C library's UTF-8
// decoder: the invalid bytes at a place become one U+FFFD together while
// they, completed by continuation bytes, would decode (the maximal
// subpart), else each byte on its own.
std::string expected_clean_text(const std::string& text) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    check(utf8 != nullptr);
    const locale_t previous = uselocale(utf8);
    std::string clean;
    for (std::size_t used = 0; used < text.size();) {
        std::mbstate_t state{};
        wchar_t wide = 0;
        const std::size_t length =
            std::mbrtowc(&wide, text.data() + used, text.size() - used, &state);
        const bool valid = length > 0 && length <= 4 && static_cast<uint32_t>(wide) <= 0x10FFFF;
        std::size_t step = valid ? length : 1;
        while (
            !valid && step < 3 && used + step < text.size() &&
            decodes_beyond(text.substr(used, step + 1) + std::string(3 - step, '\x80'), step + 1))
            ++step;
        clean += valid ? text.substr(used, length) : "\xEF\xBF\xBD";
        used += step;
    }
    uselocale(previous);
    return clean;
}

// Checks that row is head, a name column of listed, then tail.
void check_row(const std::string& row, const std::string& head, const std::string& listed,
               const std::string& tail) {
    check(row.size() > head.size() + tail.size());
    check(row.compare(0, head.size(), head) == 0);
    check(row.compare(row.size() - tail.size(), tail.size(), tail) == 0);
    check(row.substr(head.size(), row.size() - head.size() - tail.size()) ==
          expected_name_column(listed));
}

// Entrant indices by key, best first, ties in entrant order.
template <typename Better>
std::vector<std::size_t> ranked(std::size_t count, Better better) {
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), better);
    return order;
}

// Checks one course table and adds its points; line is where it starts.
void check_course(const std::vector<std::string>& lines, std::size_t& line, int course,
                  const std::vector<Entrant>& entrants, std::vector<int>& points) {
    check(lines.at(line++).empty());
    check(lines.at(line++) == "COURSE " + std::to_string(course + 1));
    check(lines.at(line++) == "  Rank    Name      Time      Date");
    check(lines.at(line++) == std::string(38, '-'));
    auto ticks = [&](std::size_t e) {
        const int8_t(&t)[3] = entrants[e].files[course]->time;
        return (int32_t{t[0]} * 60 + t[1]) * TICKS_PER_SECOND + t[2];
    };
    const auto order =
        ranked(entrants.size(), [&](std::size_t a, std::size_t b) { return ticks(a) < ticks(b); });
    int rank = 0;
    for (std::size_t place = 0; place < order.size(); ++place) {
        if (place == 0 || ticks(order[place]) != ticks(order[place - 1]))
            rank = static_cast<int>(place) + 1;
        const Entrant& entrant = entrants[order[place]];
        const CourseFile& file = *entrant.files[course];
        check_row(lines.at(line++), rank_field(rank), entrant.listed,
                  time_field(file.time) + date_field(file.modified));
        points[order[place]] += static_cast<int>(entrants.size() - place);
    }
}

void check_total(const std::vector<std::string>& lines, std::size_t& line,
                 const std::vector<Entrant>& entrants, const std::vector<int>& points) {
    check(lines.at(line++).empty());
    check(lines.at(line++) == "Total Ranking");
    check(lines.at(line++) == "  Rank    Name     Points");
    check(lines.at(line++) == std::string(27, '-'));
    const auto order =
        ranked(points.size(), [&](std::size_t a, std::size_t b) { return points[a] > points[b]; });
    int rank = 0, sum = 0;
    for (std::size_t place = 0; place < order.size(); ++place) {
        const int value = points[order[place]];
        if (place == 0 || value != points[order[place - 1]]) rank = static_cast<int>(place) + 1;
        char tail[24];
        std::snprintf(tail, sizeof tail, " %4d pts", value);
        check_row(lines.at(line++), rank_field(rank), entrants[order[place]].listed, tail);
        sum += value;
    }
    const int n = static_cast<int>(points.size());
    check(sum == COURSE_COUNT * n * (n + 1) / 2);
}

struct RunOutput {
    int16_t status;
    std::string console;
    std::string report;
};

// Runs the season in the current directory, descriptor 1 going to console.
RunOutput run_season(int console) {
    static EntrantTable table;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* report = open_memstream(&data, &size);
    check(report != nullptr);
    check(ftruncate(console, 0) == 0 && lseek(console, 0, SEEK_SET) == 0);
    const int saved = dup(STDOUT_FILENO);
    check(saved >= 0 && dup2(console, STDOUT_FILENO) == STDOUT_FILENO);
    RunOutput output{run_rankings(table, report), {}, {}};
    check(dup2(saved, STDOUT_FILENO) == STDOUT_FILENO && close(saved) == 0);
    check(finish_report(report) == 0);
    output.report.assign(data, size);
    std::fclose(report);
    std::free(data);
    const off_t length = lseek(console, 0, SEEK_END);
    output.console.resize(static_cast<std::size_t>(length));
    check(pread(console, output.console.data(), output.console.size(), 0) == length);
    return output;
}

void check_run(const RunOutput& run, const std::vector<Entrant>& entrants) {
    const std::vector<std::string> lines = split_lines(run.report);
    std::size_t line = 0;
    if (entrants.empty()) {
        check(run.status == -1 && run.console == "ROVA data not found." && lines.empty());
        return;
    }
    const auto [failed_course, diagnostic] = expected_failure(entrants);
    std::vector<int> points(entrants.size(), 0);
    for (int c = 0; c < failed_course; ++c) check_course(lines, line, c, entrants, points);
    if (failed_course < COURSE_COUNT) {
        check(run.status == -1 && run.console == diagnostic && line == lines.size());
        return;
    }
    check(run.status == static_cast<int16_t>(entrants.size()) && run.console.empty());
    check_total(lines, line, entrants, points);
    check(line == lines.size());
}

// The text after a row's rank field and name column, in its blank-separated
// words.
std::vector<std::string> row_words(const std::string& row, const std::string& listed) {
    std::vector<std::string> words;
    const std::string tail = row.substr(8 + expected_name_column(listed).size());
    for (std::size_t at = tail.find_first_not_of(' '); at != std::string::npos;
         at = tail.find_first_not_of(' ', at)) {
        const std::size_t end = tail.find(' ', at);
        words.push_back(tail.substr(at, end - at));
        at = end;
    }
    return words;
}

// A JSON date, YYYY-MM-DD, as the report's date column writes it.
std::string report_date(const std::string& iso) {
    int year = 0, month = 0, day = 0;
    check(std::sscanf(iso.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3 && iso.size() == 10);
    const int years = year - 1980;
    char field[24];
    std::snprintf(field, sizeof field, "%2.2d/%2.2d/%2.2d", month, day,
                  years < 20 ? years + 80 : years - 20);
    return field;
}

// Checks a JSON result row against the text row at the same place.
void check_json_row(const nlohmann::json& result, const std::string& row,
                    const std::vector<Entrant>& entrants) {
    const std::size_t entrant = result.at("entrant").get<std::size_t>();
    check(entrant < entrants.size());
    const std::string& listed = entrants[entrant].listed;
    check(row.compare(0, 8, rank_field(result.at("rank").get<int>())) == 0);
    check(result.at("name").get<std::string>() ==
          expected_clean_text(listed.substr(0, listed.size() - 4)));
    const std::vector<std::string> words = row_words(row, listed);
    if (result.contains("time")) {
        check(words.size() == 2 && words[0] == result.at("time").get<std::string>());
        check(words[1] == report_date(result.at("date").get<std::string>()));
    } else {
        check(words.size() == 2 && words[0] == std::to_string(result.at("points").get<int>()));
    }
}

// The JSON of the same season, row by row against its text report.
void check_json(const std::string& json, const RunOutput& run,
                const std::vector<Entrant>& entrants) {
    const nlohmann::json results = nlohmann::json::parse(json, nullptr, false);
    check(!results.is_discarded());
    check(results.at("complete").get<bool>() == (run.status != -1));
    check(results.at("entrants").get<std::size_t>() == entrants.size());
    const nlohmann::json& diagnostic = results.at("diagnostic");
    check(run.console.empty() ? diagnostic.is_null()
                              : diagnostic.get<std::string>() == expected_clean_text(run.console));
    const std::vector<std::string> lines = split_lines(run.report);
    std::size_t line = 0;
    for (const nlohmann::json& course : results.at("courses")) {
        line += 4;  // the blank line, the heading, the header and the rule
        check(lines.at(line - 3) == "COURSE " + std::to_string(course.at("course").get<int>()));
        int points = static_cast<int>(entrants.size());
        for (const nlohmann::json& result : course.at("results")) {
            check(result.at("points").get<int>() == points--);
            check_json_row(result, lines.at(line++), entrants);
        }
        check(points == 0);
    }
    const nlohmann::json& total = results.at("total");
    check(total.is_null() == (run.status == -1));
    if (!total.is_null()) {
        line += 4;
        for (const nlohmann::json& result : total)
            check_json_row(result, lines.at(line++), entrants);
    }
    check(line == lines.size());
}

std::string run_json() {
    static EntrantTable table;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    check(out != nullptr);
    run_rankings_as_data(table, out, JSON_SINK);
    check(finish_report(out) == 0);
    std::string json(data, size);
    std::fclose(out);
    std::free(data);
    return json;
}

// The same season under rules that drop and share: text and JSON of one
// run each, in-process.
struct RulesRun {
    std::string text;
    std::string json;
};

std::string run_rules(const Rules& rules, const SeasonSink& sink) {
    static EntrantTable table;
    static SeasonTable season;
    static SeasonFiles files;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&data, &size);
    check(out != nullptr);
    hold_console_output(true);
    sink.begin(out, rules, season);
    const int16_t entrants = run_season(table, season, files, rules, out, sink);
    hold_console_output(false);
    const ProblemScope scope{rules, table, season, files, "."};
    sink.end(out, {table.count, entrants != -1, "", &scope});
    check(finish_report(out) == 0);
    std::string result(data, size);
    std::fclose(out);
    std::free(data);
    return result;
}

RulesRun run_with_rules() {
    Rules rules;
    rules.missing = MissingRule::dns;
    rules.ties = TieRule::share;
    rules.best = 6;
    return {run_rules(rules, SEASON_TEXT_SINK), run_rules(rules, SEASON_JSON_SINK)};
}

// A grid cell as the text report writes it from the JSON's numbers.
std::string grid_cell(int points, bool counted, bool result, bool raced) {
    char cell[16];
    if (!raced) return "       ";
    if (!result) return "      -";
    if (counted)
        std::snprintf(cell, sizeof cell, " %6d", points);
    else
        std::snprintf(cell, sizeof cell, " %6s", ("(" + std::to_string(points) + ")").c_str());
    return cell;
}

void check_rules_course(const nlohmann::json& course, const std::vector<std::string>& lines,
                        std::size_t& line, std::vector<std::vector<bool>>& results) {
    const int k = course.at("course").get<int>() - 1;
    if (!course.at("raced").get<bool>()) {
        // A course no entrant has a file of: its heading and a line.
        check(course.at("results").empty() &&
              lines.at(line + 1) == "COURSE " + std::to_string(k + 1) &&
              lines.at(line + 2) == "Not raced yet");
        line += 3;
        return;
    }
    line += 4;
    bool dns_seen = false;
    for (const nlohmann::json& row : course.at("results")) {
        const std::string& text = lines.at(line++);
        const bool ok = row.at("status").get<std::string>() == "ok";
        results.at(row.at("entrant").get<std::size_t>()).at(static_cast<std::size_t>(k)) = ok;
        check(!(ok && dns_seen));  // the ranked first
        dns_seen = dns_seen || !ok;
        if (ok) {
            check(text.compare(0, 8, rank_field(row.at("rank").get<int>())) == 0);
        } else {
            check(text.compare(0, 8, "     -  ") == 0 && text.size() >= 5 &&
                  text.compare(text.size() - 5, 5, "  DNS") == 0);
            check(row.at("rank").is_null() && row.at("points").get<int>() == 0);
        }
    }
}

void check_rules_total(const nlohmann::json& total, const std::vector<std::string>& lines,
                       std::size_t& line, const std::vector<std::vector<bool>>& results,
                       const std::vector<bool>& raced) {
    const int raced_count = static_cast<int>(std::count(raced.begin(), raced.end(), true));
    line += 4;
    for (const nlohmann::json& row : total) {
        const std::string& text = lines.at(line++);
        check(text.compare(0, 8, rank_field(row.at("rank").get<int>())) == 0);
        const auto& points = row.at("course_points");
        const auto& counted = row.at("counted");
        std::string cells;
        int sum = 0, kept = 0;
        for (std::size_t k = 0; k < COURSE_COUNT; ++k) {
            const bool result = results.at(row.at("entrant").get<std::size_t>()).at(k);
            cells +=
                grid_cell(points.at(k).get<int>(), counted.at(k).get<bool>(), result, raced.at(k));
            if (counted.at(k).get<bool>()) sum += points.at(k).get<int>(), ++kept;
        }
        char end[16];
        std::snprintf(end, sizeof end, "  %6d", row.at("points").get<int>());
        check(kept == std::min(6, raced_count) && sum == row.at("points").get<int>());
        check(text.size() >= 64 && text.compare(text.size() - 64, 64, cells + end) == 0);
    }
}

// Every course row of the JSON against the text of the same rules, and the
// grid's cells and totals against the JSON's numbers.
void check_rules(const RulesRun& run, std::size_t entrants) {
    const nlohmann::json results = nlohmann::json::parse(run.json, nullptr, false);
    check(!results.is_discarded());
    const std::vector<std::string> lines = split_lines(run.text);
    if (entrants == 0) {
        check(results.at("complete").get<bool>() == false && lines.empty());
        return;
    }
    check(results.at("complete").get<bool>());
    std::vector<std::vector<bool>> ok(entrants, std::vector<bool>(COURSE_COUNT, false));
    std::size_t line = 0;
    std::vector<bool> raced;
    for (const nlohmann::json& course : results.at("courses")) {
        check_rules_course(course, lines, line, ok);
        raced.push_back(course.at("raced").get<bool>());
    }
    check_rules_total(results.at("total"), lines, line, ok, raced);
    check(line == lines.size());
}

// Past the listing's limit nothing is ranked and the folder says why;
// within it the ranked of the crowd are its first in byte order, whatever
// order the system lists them in, and all of it when room is left.
void check_crowd(const Season& season, const nlohmann::json& results) {
    const bool too_many = listed_course_files(season.directory) + season.flood > MAX_COURSE_FILES;
    const nlohmann::json& problems = results.at("problems");
    const bool said = !problems.empty() && problems.at(0).at("problem") == "folder" &&
                      problems.at(0).at("message").get<std::string>().find("too many to rank") !=
                          std::string::npos;
    check(said == too_many);
    if (too_many) {
        check(results.at("entrants") == 0 && !results.at("complete").get<bool>());
        return;
    }
    std::vector<std::string> ranked;
    for (const nlohmann::json& row : results.at("total")) {
        const std::string listed = row.at("name").get<std::string>() + ".cd1";
        if (std::binary_search(season.fillers.begin(), season.fillers.end(), listed))
            ranked.push_back(listed);
    }
    std::sort(ranked.begin(), ranked.end());
    check(std::equal(ranked.begin(), ranked.end(), season.fillers.begin()));
    const bool room = results.at("entrants").get<int>() < MAX_ENTRANTS;
    check(ranked.size() == season.fillers.size() || !room);
}

std::string scratch_dir;
std::string season_dir;
int console_fd = -1;
long season_number = 0;

void clear_season_dir() {
    for (const auto& item : fs::directory_iterator(season_dir)) fs::remove_all(item.path());
}

// On kernels with coarse timestamps the refilled directory could keep the
// previous input's modification time, and the program's case-folded listing
// cached for that input would look current; so each input gets a time of
// its own.
void stamp_season_dir() {
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000L + ++season_number, 0}};
    check(utimensat(AT_FDCWD, ".", times, 0) == 0);
}

void remove_scratch_dir() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(scratch_dir, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "UTC", 1);
    tzset();
    scratch_dir = (fs::temp_directory_path() / "rovarank-fuzz-XXXXXX").string();
    check(mkdtemp(scratch_dir.data()) != nullptr);
    std::atexit(remove_scratch_dir);
    season_dir = scratch_dir + "/season";
    check(mkdir(season_dir.c_str(), 0700) == 0);
    const std::string console = scratch_dir + "/console";
    console_fd = open(console.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(console_fd >= 0 && chdir(season_dir.c_str()) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const Season season = read_season(in);
    clear_season_dir();
    write_season(season);
    stamp_season_dir();
    const RunOutput run = run_season(console_fd);
    const std::vector<Entrant> entrants = expected_entrants(season);
    check_run(run, entrants);
    check_json(run_json(), run, entrants);
    const RulesRun rules = run_with_rules();
    const nlohmann::json counted = nlohmann::json::parse(rules.json, nullptr, false);
    check(!counted.is_discarded());
    check_rules(rules, counted.at("entrants").get<std::size_t>());
    check_crowd(season, counted);
    return 0;
}
