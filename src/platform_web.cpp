// The web page's side of the platform layer: the directory is the set of
// files the page handed over, of which only the first bytes are held (all
// the program reads of a record file), and console output is kept for the
// page to show apart from the report.
#include "platform_web.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform.hpp"
#include "platform_internal.hpp"

// The page must list what Linux lists for the same folder, and a Linux name
// has at most 255 bytes.
static_assert(ENTRY_NAME_SIZE >= 256, "DirEntry::name must hold any name a Linux folder holds");

namespace {

struct FolderFile {
    ListedFile listed;
    bool read = true;  // false: the page has not read its head yet
    bool readable = false;
    std::size_t head_length = 0;
    unsigned char head[HEADER_SIZE] = {};
};

struct Folder {
    std::vector<FolderFile> files;  // in byte order of the names once sorted
    CaseIndex names;
    bool sorted = true;
};

Folder folder;

// The folder's season file as the page handed it over: its first bytes,
// at most one past what the program takes, or that the browser could not
// read it.
struct SeasonText {
    bool present = false;
    bool readable = false;
    std::string text;
    std::vector<std::string> spellings;  // two or more: the folder holds each
    std::vector<std::string> misnamed;   // rovarank.ini.txt and its like
};

// The most the program takes of a season file, as on the other systems.
constexpr std::size_t SEASON_FILE_LIMIT = 65536;

SeasonText season_text;

// A file of the folder read whole for the program (an entrant list), as the
// page handed it over: its bytes, up to a byte past the most the program
// takes, or that the folder holds no such file or the browser could not
// read it.
struct TextFile {
    std::string name;
    WebTextState state = WebTextState::absent;
    std::string bytes;
};

std::vector<TextFile> text_files;

// The names of the folder's entrants.csv and adjustments.csv, as spelt in
// the folder.
std::vector<std::string> list_spellings;

// Where the page writes the next text file's bytes.
std::string text_buffer;

// A table of open files, as a system keeps its descriptors; each keeps
// the description of the file it was opened on, as a descriptor does.
struct OpenFile {
    bool used = false;
    std::size_t length = 0;
    std::size_t position = 0;
    unsigned char head[HEADER_SIZE] = {};
    ListedFile listed;
    const std::string* text = nullptr;  // a text file's bytes, read in place of head
};

std::vector<OpenFile> open_files;

std::string console_text;

// The files of the folder whose heads the page has not read that a run
// opened, once each, in the order opened.
std::vector<std::string> wanted;

// The text files a run opened that the page has not handed over, once
// each, in the order opened.
std::vector<std::string> wanted_texts;

// What a file whose head is not read yet opens on, whatever its size:
// a whole record of a possible time, so that the run goes on as far as a
// sound file lets it and so asks for every file a sound season needs.
void stand_in_head(OpenFile& opened) {
    std::memcpy(opened.head, RECORD_MAGIC, sizeof RECORD_MAGIC);
    opened.length = HEADER_SIZE;
}

void note_wanted(const std::string& name) {
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) wanted.push_back(name);
}

bool by_name(const FolderFile& a, const FolderFile& b) {
    return a.listed.name < b.listed.name;
}

// Files are added in any order; the first look-up after an addition sorts
// them once.  Reversed first, so that of files handed over under one name
// the latest stays.
void sort_folder() {
    if (folder.sorted) return;
    auto& files = folder.files;
    std::reverse(files.begin(), files.end());
    std::stable_sort(files.begin(), files.end(), by_name);
    auto same_name = [](const FolderFile& a, const FolderFile& b) {
        return a.listed.name == b.listed.name;
    };
    files.erase(std::unique(files.begin(), files.end(), same_name), files.end());
    folder.names = CaseIndex{};
    for (const FolderFile& file : files) add_to_case_index(folder.names, file.listed.name.c_str());
    sort_case_index(folder.names);
    folder.sorted = true;
}

const FolderFile* find_exact(const std::string& name) {
    const auto& files = folder.files;
    auto held = std::lower_bound(
        files.begin(), files.end(), name,
        [](const FolderFile& f, const std::string& n) { return f.listed.name < n; });
    return held != files.end() && held->listed.name == name ? &*held : nullptr;
}

// The exact name, else the first name equal to it ignoring ASCII case in
// byte order, as the POSIX side resolves names on a case-sensitive disk.
const FolderFile* find_held(const char* name) {
    sort_folder();
    if (const FolderFile* exact = find_exact(name)) return exact;
    const std::string* held = first_equal_ignoring_case(folder.names, name);
    return held == nullptr ? nullptr : find_exact(*held);
}

std::size_t free_open_slot() {
    for (std::size_t slot = 0; slot < open_files.size(); ++slot) {
        if (!open_files[slot].used) return slot;
    }
    open_files.emplace_back();
    return open_files.size() - 1;
}

}  // namespace

int16_t web_add_file(const HandedFile& file) {
    if (file.name == nullptr || file.name[0] == '\0') return -1;
    if (file.head_length < WEB_HEAD_NOT_READ ||
        file.head_length > static_cast<int32_t>(HEADER_SIZE))
        return -1;
    FolderFile added;
    added.listed.name = file.name;
    const DosStamp stamp = pack_civil_time(file.modified);
    added.listed.time = stamp.time;
    added.listed.date = stamp.date;
    added.listed.size = capped_size(file.size);
    added.read = file.head_length != WEB_HEAD_NOT_READ;
    added.readable = file.head_length >= 0;
    if (added.readable) {
        added.head_length = static_cast<std::size_t>(file.head_length);
        std::memcpy(added.head, file.head, added.head_length);
    }
    folder.files.push_back(std::move(added));
    folder.sorted = false;
    return 0;
}

void web_clear_console() {
    console_text.clear();
}

void web_clear() {
    folder = Folder{};
    wanted.clear();
    wanted_texts.clear();
    text_files.clear();
    list_spellings.clear();
    season_text = SeasonText{};
    web_clear_console();
}

void web_clear_wanted() {
    wanted.clear();
    wanted_texts.clear();
}

char* web_text_buffer(std::size_t size) {
    text_buffer.assign(size, '\0');
    return text_buffer.data();
}

void web_add_text_file(const char* name, WebTextState state) {
    auto held = std::find_if(text_files.begin(), text_files.end(),
                             [name](const TextFile& file) { return file.name == name; });
    if (held == text_files.end())
        held = text_files.insert(text_files.end(), TextFile{name, WebTextState::absent, {}});
    held->state = state;
    held->bytes = state == WebTextState::readable ? std::move(text_buffer) : std::string();
    text_buffer = std::string();
}

void web_set_list_spellings(const std::vector<std::string>& spellings) {
    list_spellings = spellings;
}

std::size_t web_wanted_text_count() {
    return wanted_texts.size();
}

const char* web_wanted_text_name(std::size_t index) {
    return index < wanted_texts.size() ? wanted_texts[index].c_str() : nullptr;
}

std::size_t web_wanted_count() {
    return wanted.size();
}

const char* web_wanted_name(std::size_t index) {
    return index < wanted.size() ? wanted[index].c_str() : nullptr;
}

const char* web_console_text() {
    return console_text.c_str();
}

std::size_t web_open_file_count() {
    return static_cast<std::size_t>(std::count_if(open_files.begin(), open_files.end(),
                                                  [](const OpenFile& f) { return f.used; }));
}

void list_directory(const char* pattern, std::vector<ListedFile>& files, LeftOutFiles& left_out,
                    bool) {
    sort_folder();
    for (const FolderFile& file : folder.files) {
        const char* name = file.listed.name.c_str();
        if (!match_pattern(pattern, name) || name[0] == '.') continue;
        if (listable_name(name))
            files.push_back(file.listed);
        else
            left_out.name_rule.push_back(file.listed.name);
    }
}

bool describe_exact(const char* name, ListedFile& file) {
    const FolderFile* held = find_held(name);
    if (held == nullptr || !listable_name(held->listed.name.c_str())) return false;
    file = held->listed;
    return true;
}

bool write_report_stream(std::FILE* out, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, out) == length;
}

bool write_message_stream(std::FILE* err, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, err) == length;
}

// The C library asks the page's clock_time_get, which reads Date.now().
long long current_time_seconds() {
    return static_cast<long long>(std::time(nullptr));
}

bool error_is_terminal() {
    return false;
}

bool write_report_format(std::FILE* out, const char* format, std::va_list args) {
    return std::vfprintf(out, format, args) >= 0;
}

bool flush_report_stream(std::FILE* out) {
    return std::fflush(out) == 0 && !std::ferror(out);
}

void use_binary_report(std::FILE*) {}

void close_console_line() {}

void begin_console() {}

void end_console() {}

int16_t write_console_device(const char* text) {
    console_text += text;
    return 0;
}

RecordFile::~RecordFile() {
    if (handle_ >= 0) open_files[static_cast<std::size_t>(handle_)].used = false;
}

// A file the browser could not read opens as a file without read
// permission does on the other systems: it is listed, but does not open.
void web_set_season_file(const char* text, std::size_t length) {
    season_text.present = season_text.readable = text != nullptr;
    season_text.text.assign(text != nullptr ? text : "", text != nullptr ? length : 0);
    season_text.spellings.clear();
}

void web_set_season_spellings(const std::vector<std::string>& spellings) {
    season_text = SeasonText{};
    season_text.spellings = spellings;
}

void web_set_misnamed_season_files(const std::vector<std::string>& names) {
    season_text.misnamed = names;
}

void web_set_unreadable_season_file() {
    season_text = SeasonText{true, false, {}};
}

const char* latest_open_failure() {
    return "the browser could not read it";
}

// The page reads no season file held under two spellings, as the other
// systems read none.
int16_t read_season_file(const char*, std::string& text, std::string& reason) {
    const bool none = !season_text.present && season_text.spellings.size() <= 1;
    keep_misnamed_season_files(none ? season_text.misnamed : std::vector<std::string>{});
    if (season_text.spellings.size() > 1) {
        std::vector<std::string> spellings = season_text.spellings;
        std::string chosen;
        return choose_season_spelling(spellings, chosen, reason);
    }
    if (!season_text.present) return 1;
    if (!season_text.readable) {
        reason = std::string("cannot be opened: ") + latest_open_failure();
        return -1;
    }
    if (season_text.text.size() > SEASON_FILE_LIMIT) {
        reason = "longer than 65536 bytes";
        return -1;
    }
    text = season_text.text;
    return 0;
}

// The page names the spellings of the folder's entrants.csv and
// adjustments.csv together; each file is read from its own spellings, the
// one spelling as any file the page holds whole.
int16_t read_folder_list(const char* name, std::string& text, std::string& reason) {
    std::vector<std::string> spellings;
    for (const std::string& spelling : list_spellings)
        if (season_spelling(spelling.c_str(), name)) spellings.push_back(spelling);
    std::string held;
    const int16_t chosen = choose_season_spelling(spellings, held, reason);
    if (chosen != 0) return chosen;
    return read_text_file(held.c_str(), LIST_FILE_LIMIT, text, reason);
}

// The page can hand over only the files directly in its folder, so a path
// is one of their names exactly, or names none.  A file not handed over
// yet counts as none for this run, and is named for the page to read.
int16_t RecordFile::open_path(const char* path) {
    const auto held = std::find_if(text_files.begin(), text_files.end(),
                                   [path](const TextFile& file) { return file.name == path; });
    if (held == text_files.end()) {
        if (std::find(wanted_texts.begin(), wanted_texts.end(), path) == wanted_texts.end())
            wanted_texts.emplace_back(path);
        return 1;
    }
    if (held->state == WebTextState::absent) return 1;
    if (held->state == WebTextState::unreadable) return -1;
    const std::size_t slot = free_open_slot();
    OpenFile& opened = open_files[slot];
    opened = OpenFile{true, held->bytes.size(), 0, {}, {}, &held->bytes};
    if (handle_ >= 0) open_files[static_cast<std::size_t>(handle_)].used = false;
    handle_ = static_cast<std::intptr_t>(slot);
    return 0;
}

int16_t RecordFile::open(const char* name) {
    const FolderFile* held = find_held(name);
    if (held == nullptr || (held->read && !held->readable)) return -1;
    const std::size_t slot = free_open_slot();
    OpenFile& opened = open_files[slot];
    opened = OpenFile{true, held->head_length, 0, {}, held->listed};
    if (held->read) {
        std::memcpy(opened.head, held->head, held->head_length);
    } else {
        note_wanted(held->listed.name);
        stand_in_head(opened);
    }
    if (handle_ >= 0) open_files[static_cast<std::size_t>(handle_)].used = false;
    handle_ = static_cast<std::intptr_t>(slot);
    return 0;
}

int16_t RecordFile::describe(DirEntry& entry) const {
    if (handle_ < 0) return -1;
    copy_description(open_files[static_cast<std::size_t>(handle_)].listed, entry);
    return 0;
}

int32_t RecordFile::read(void* buffer, std::size_t size) {
    if (handle_ < 0) return -1;
    OpenFile& opened = open_files[static_cast<std::size_t>(handle_)];
    const std::size_t count = std::min(size, opened.length - opened.position);
    const unsigned char* bytes = opened.text != nullptr
                                     ? reinterpret_cast<const unsigned char*>(opened.text->data())
                                     : opened.head;
    std::memcpy(buffer, bytes + opened.position, count);
    opened.position += count;
    return static_cast<int32_t>(count);
}
