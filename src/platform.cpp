// The portable part of the platform layer: the one search state and its
// sorted listing, the wildcard matcher, the rule for listable names and the
// DOS date packing.  The systems' own files list the directory.
#include "platform.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform_internal.hpp"

namespace {

// Returned for a search that lists nothing; callers test only for non-zero.
constexpr int16_t NOT_FOUND = 2;

struct SearchState {
    std::vector<ListedFile> files;
    std::size_t next = 0;
    LeftOutFiles left_out;
};

SearchState search;

// Diagnostics of a data-format run, kept for the data and standard error.
struct HeldConsole {
    bool holding = false;
    std::size_t used = 0;
    char text[HELD_CONSOLE_SIZE] = {};
};

HeldConsole held_console;

// C0 controls, DEL, and C1 controls in their UTF-8 form (C2 80 to C2 9F),
// which terminals act on; a lone byte 80 to 9F is no character at all.
bool control_at(const unsigned char* bytes) {
    if (bytes[0] < 0x20 || bytes[0] == 0x7F) return true;
    return bytes[0] == 0xC2 && bytes[1] >= 0x80 && bytes[1] <= 0x9F;
}

using CaseEntry = std::pair<std::string, std::string>;

// The entries of index whose folded name is that of name.
auto folded_run(const CaseIndex& index, const char* name) {
    struct ByFolded {
        bool operator()(const CaseEntry& e, const std::string& key) const { return e.first < key; }
        bool operator()(const std::string& key, const CaseEntry& e) const { return key < e.first; }
    };
    return std::equal_range(index.names.begin(), index.names.end(), fold_name(name), ByFolded{});
}

void fill_entry(const ListedFile& file, DirEntry& entry) {
    copy_description(file, entry);
    std::memcpy(entry.name, file.name.c_str(), file.name.size() + 1);
}

// A name that cannot fit the entry is left out rather than cut, which
// would make it another file's name.
void drop_oversized(std::vector<ListedFile>& files) {
    std::erase_if(files, [](const ListedFile& f) { return f.name.size() >= ENTRY_NAME_SIZE; });
}

}  // namespace

void copy_description(const ListedFile& file, DirEntry& entry) {
    entry.attribute = file.attribute;
    entry.time = file.time;
    entry.date = file.date;
    entry.size = file.size;
}

std::string fold_name(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), fold_ascii);
    return name;
}

void add_to_case_index(CaseIndex& index, const char* name) {
    index.names.emplace_back(fold_name(name), name);
}

void sort_case_index(CaseIndex& index) {
    std::sort(index.names.begin(), index.names.end());
}

const std::string* first_equal_ignoring_case(const CaseIndex& index, const char* name) {
    const auto [first, last] = folded_run(index, name);
    return first == last ? nullptr : &first->second;
}

bool holds_spelling(const CaseIndex& index, const char* name) {
    const auto [first, last] = folded_run(index, name);
    return std::any_of(first, last, [&](const CaseEntry& e) { return e.second == name; });
}

bool has_wildcard(const char* pattern) {
    return std::strpbrk(pattern, "*?") != nullptr;
}

bool match_pattern(const char* pattern, const char* name) {
    for (; *pattern != '\0'; ++pattern, ++name) {
        if (*pattern == '*') {
            for (const char* rest = name;; ++rest) {
                if (match_pattern(pattern + 1, rest)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0') return false;
        if (*pattern != '?' && fold_ascii(*pattern) != fold_ascii(*name)) return false;
    }
    return *name == '\0';
}

// Hidden files stay out, and so do names the original platform could never
// hold: control characters could rewrite the user's terminal, and a
// wildcard in a listed name would turn the later exact look-up of it into
// a pattern.
bool listable_name(const char* name) {
    if (name[0] == '.') return false;
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
        if (control_at(p) || *p == '*' || *p == '?') return false;
    }
    return true;
}

bool listed_for(const char* pattern, const char* name) {
    return match_pattern(pattern, name) && listable_name(name);
}

DosStamp pack_civil_time(const CivilTime& local) {
    if (local.year < DOS_FIRST_YEAR) return EARLIEST_DOS_STAMP;
    if (local.year > DOS_LAST_YEAR) return LATEST_DOS_STAMP;
    return {static_cast<uint16_t>((local.hour << 11) | (local.minute << 5) | (local.second / 2)),
            static_cast<uint16_t>(((local.year - DOS_FIRST_YEAR) << 9) | (local.month << 5) |
                                  local.day)};
}

DosStamp pack_dos_time(int64_t seconds, LocalConversion to_local) {
    CivilTime local{};
    if (!to_local(seconds, local)) return seconds < 0 ? EARLIEST_DOS_STAMP : LATEST_DOS_STAMP;
    return pack_civil_time(local);
}

uint32_t capped_size(uint64_t size) {
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

namespace {

int16_t start_search(const char* pattern, DirEntry& entry, bool describe) {
    const std::string wanted(pattern);  // taken in before entry, which may hold it, is written
    // What a wildcard listing left out stays known through the exact
    // look-ups that follow it.
    search.files.clear();
    search.next = 0;
    if (has_wildcard(wanted.c_str())) {
        search.left_out = LeftOutFiles{};
        list_directory(wanted.c_str(), search.files, search.left_out, describe);
        std::sort(search.left_out.name_rule.begin(), search.left_out.name_rule.end());
        std::sort(search.left_out.unopenable.begin(), search.left_out.unopenable.end());
        // Byte order of the UTF-8 names, so every system numbers the
        // entrants, and orders equal times, the same way; a listing by name
        // alone is ordered by its caller.
        if (describe)
            std::sort(search.files.begin(), search.files.end(),
                      [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
    } else {
        ListedFile file;
        if (describe_exact(wanted.c_str(), file)) search.files.push_back(std::move(file));
    }
    drop_oversized(search.files);
    if (search.files.empty()) return NOT_FOUND;
    fill_entry(search.files[0], entry);
    search.next = 1;
    return 0;
}

}  // namespace

int16_t find_first_entry(const char* pattern, uint16_t /*mask*/, DirEntry& entry) {
    return start_search(pattern, entry, true);
}

int16_t find_first_name(const char* pattern, DirEntry& entry) {
    return start_search(pattern, entry, false);
}

const LeftOutFiles& latest_left_out() {
    return search.left_out;
}

int16_t find_next_entry(DirEntry& entry) {
    if (search.next >= search.files.size()) return NOT_FOUND;
    fill_entry(search.files[search.next++], entry);
    return 0;
}

int16_t console_write(const char* text) {
    if (!held_console.holding) return write_console_device(text);
    const std::size_t room = HELD_CONSOLE_SIZE - 1 - held_console.used;
    const std::size_t length = std::min(std::strlen(text), room);
    std::memcpy(held_console.text + held_console.used, text, length);
    held_console.used += length;
    held_console.text[held_console.used] = '\0';
    return 0;
}

void hold_console_output(bool hold) {
    if (hold) {
        held_console.used = 0;
        held_console.text[0] = '\0';
    }
    held_console.holding = hold;
}

const char* held_console_text() {
    return held_console.text;
}

int16_t read_rest(RecordFile& file, std::size_t limit, std::string& text, std::string& reason) {
    text.clear();
    char chunk[4096];
    for (int32_t got; (got = file.read(chunk, sizeof chunk)) != 0;) {
        if (got < 0) {
            reason = "cannot be read";
            return -1;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > limit) {
            reason = "longer than " + std::to_string(limit) + " bytes";
            return -1;
        }
    }
    return 0;
}

int16_t read_whole_file(const char* name, std::string& text, std::string& reason) {
    RecordFile file;
    if (file.open(name) != 0) {
        ListedFile found;
        if (!describe_exact(name, found)) return 1;
        reason = std::string("cannot be opened: ") + latest_open_failure();
        return -1;
    }
    return read_rest(file, 65536, text, reason);
}

int16_t read_text_file(const char* path, std::size_t limit, std::string& text,
                       std::string& reason) {
    RecordFile file;
    const int16_t opened = file.open_path(path);
    if (opened == 1) return 1;
    if (opened != 0) {
        const std::string why = latest_open_failure();
        reason = why == NOT_REGULAR_FILE ? why : "cannot be read: " + why;
        return -1;
    }
    return read_rest(file, limit, text, reason);
}

// A message is made whole before it is written, so that each reaches the
// console in one piece, its characters uncut.
void write_message(std::FILE* err, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        write_message_stream(err, text.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
}

bool season_spelling(const char* name, const char* season_name) {
    for (; *name != '\0' && fold_ascii(*name) == fold_ascii(*season_name); ++name, ++season_name) {
    }
    return *name == '\0' && *season_name == '\0';
}

bool misnamed_season_spelling(const char* name, const char* season_name) {
    const std::size_t length = std::strlen(season_name);
    if (std::strlen(name) != length + 4 || !season_spelling(name + length, ".txt")) return false;
    const std::string head(name, length);
    return season_spelling(head.c_str(), season_name);
}

namespace {

std::vector<std::string> misnamed_season;

}  // namespace

void keep_misnamed_season_files(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    misnamed_season = std::move(names);
}

const std::vector<std::string>& misnamed_season_files() {
    return misnamed_season;
}

// Two spellings are two files only where the file system tells case apart;
// reading either would rank by rules another build, or the page, may not.
int16_t choose_season_spelling(std::vector<std::string>& spellings, std::string& chosen,
                               std::string& reason) {
    if (spellings.empty()) return 1;
    std::sort(spellings.begin(), spellings.end());
    if (spellings.size() == 1) {
        chosen = spellings[0];
        return 0;
    }
    reason = spellings.size() == 2 ? "found as both " : "found as ";
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        if (i > 0) reason += i + 1 == spellings.size() ? " and " : ", ";
        reason += spellings[i];
    }
    return -1;
}
