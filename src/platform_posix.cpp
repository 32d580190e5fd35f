// The POSIX side of the platform layer: listing the current directory,
// exact look-ups that fall back to a name equal ignoring case (the file
// system itself tells case apart), record-file reads and console output.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform.hpp"
#include "platform_internal.hpp"

static_assert(NAME_MAX + 1 == ENTRY_NAME_SIZE, "DirEntry::name must hold any file name");

namespace {

// Every system call that can be interrupted goes through here.
template <typename Call>
auto retry_eintr(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

// One entry of a folder as a pass over it read it: the name and the kind
// the directory gives (DT_REG, DT_UNKNOWN...).
struct FolderEntry {
    std::string name;
    unsigned char type;
};

// The current folder's entries as the season file's look-up read them, and
// the folder's identity and last change then.  The plain run's listing
// follows that look-up at once, and takes them in place of a second pass
// over the folder, which costs as much again; kept for that one listing.
struct FolderSnapshot {
    bool held = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    std::vector<FolderEntry> entries;
};

FolderSnapshot folder_snapshot;

// A folder read from the system, or the snapshot replayed.
struct DirStream {
    DIR* dir = nullptr;
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
    dirent current{};
};

// The listings read a stream as they read the system's folder, whichever
// it holds.
const dirent* readdir(DirStream* stream) {
    if (stream->dir != nullptr) return ::readdir(stream->dir);
    if (stream->next == stream->entries.size()) return nullptr;
    const FolderEntry& entry = stream->entries[stream->next++];
    std::memcpy(stream->current.d_name, entry.name.c_str(), entry.name.size() + 1);
    stream->current.d_type = entry.type;
    return &stream->current;
}

// The snapshot is taken only while it is that of the current folder,
// unchanged since; it serves one handle, as a later one may follow
// changes within the tick of the folder's clock.
bool take_snapshot(std::vector<FolderEntry>& entries) {
    if (!folder_snapshot.held) return false;
    folder_snapshot.held = false;
    struct stat dir {};
    if (fstatat(AT_FDCWD, "", &dir, AT_EMPTY_PATH) != 0 || dir.st_dev != folder_snapshot.device ||
        dir.st_ino != folder_snapshot.inode ||
        dir.st_mtim.tv_sec != folder_snapshot.modified.tv_sec ||
        dir.st_mtim.tv_nsec != folder_snapshot.modified.tv_nsec)
        return false;
    entries = std::move(folder_snapshot.entries);
    return true;
}

// Reads the current folder (path is always "."), from the snapshot when
// one is held of it.
class DirHandle {
public:
    explicit DirHandle(const char* path) : replayed_(take_snapshot(stream_.entries)) {
        if (!replayed_) stream_.dir = opendir(path);
    }
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle() {
        if (stream_.dir != nullptr) closedir(stream_.dir);
    }
    DirStream* get() { return replayed_ || stream_.dir != nullptr ? &stream_ : nullptr; }

private:
    DirStream stream_;
    bool replayed_;
};

// Names matched ignoring case, built on the first look-up that misses its
// exact name, so a season with mixed-case files costs one directory read.
struct FoldedIndex {
    bool built = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool trusted = false;  // checked against the directory since the latest listing
    CaseIndex names;
};

FoldedIndex folded_index;

// Why the latest open failed, for the problems of a season.
std::string open_failure;

bool to_local(int64_t seconds, CivilTime& local) {
    const auto moment = static_cast<time_t>(seconds);
    tm parts{};
    if (localtime_r(&moment, &parts) == nullptr) return false;
    local = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
             parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    return true;
}

void describe_status(const struct stat& info, ListedFile& file) {
    file.attribute = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? 0 : READ_ONLY_ATTRIBUTE;
    const DosStamp stamp = pack_dos_time(info.st_mtim.tv_sec, to_local);
    file.time = stamp.time;
    file.date = stamp.date;
    file.size = capped_size(static_cast<uint64_t>(info.st_size));
}

bool describe_stat(const std::string& name, const struct stat& info, ListedFile& file) {
    if (!S_ISREG(info.st_mode)) return false;
    file.name = name;
    describe_status(info, file);
    return true;
}

// The working directory's own status; the empty path spares a path walk.
bool stat_directory(struct stat& dir) {
    return fstatat(AT_FDCWD, "", &dir, AT_EMPTY_PATH) == 0;
}

bool index_is_current(const struct stat& dir) {
    return folded_index.built && folded_index.device == dir.st_dev &&
           folded_index.inode == dir.st_ino && folded_index.modified.tv_sec == dir.st_mtim.tv_sec &&
           folded_index.modified.tv_nsec == dir.st_mtim.tv_nsec;
}

void build_folded_index(const struct stat& dir) {
    folded_index = FoldedIndex{};
    DirHandle handle(".");
    if (handle.get() == nullptr) return;
    while (const dirent* item = readdir(handle.get())) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            add_to_case_index(folded_index.names, item->d_name);
    }
    sort_case_index(folded_index.names);
    folded_index.built = true;
    folded_index.device = dir.st_dev;
    folded_index.inode = dir.st_ino;
    folded_index.modified = dir.st_mtim;
}

// The entry equal to name ignoring case, the first in byte order; the
// caller re-checks it, since the index may predate a removal.  An index not
// yet checked since the latest listing is brought up to date first.
bool resolve_case(const char* name, std::string& found) {
    if (!folded_index.trusted) {
        struct stat dir {};
        if (!stat_directory(dir)) return false;
        if (!index_is_current(dir)) build_folded_index(dir);
        folded_index.trusted = folded_index.built;
    }
    const std::string* held = first_equal_ignoring_case(folded_index.names, name);
    if (held == nullptr) return false;
    found = *held;
    return true;
}

// The exact name, then the first entry equal to it ignoring case.  A trusted
// index that lacks the exact name spares the attempt that would fail, so a
// season whose course files differ in case from their listed names costs no
// failing call per file.
template <typename Attempt>
int attempt_spellings(const char* name, Attempt attempt) {
    if (!folded_index.trusted || holds_spelling(folded_index.names, name)) {
        const int result = attempt(name);
        if (result >= 0 || errno != ENOENT) return result;
    }
    std::string found;
    if (!resolve_case(name, found)) {
        errno = ENOENT;
        return -1;
    }
    return attempt(found.c_str());
}

// Runs attempt (a call that returns -1 with errno set when it fails) on
// name, or on the entry equal to it ignoring case when name is absent.  The
// index is checked against the directory once after each listing, not on
// every look-up; a miss through a trusted index checks it again.
template <typename Attempt>
int with_case_fallback(const char* name, Attempt attempt) {
    const bool trusted = folded_index.trusted;
    const int result = attempt_spellings(name, attempt);
    if (result >= 0 || errno != ENOENT || !trusted) return result;
    folded_index.trusted = false;
    return attempt_spellings(name, attempt);
}

}  // namespace

// A listing starts the index's trust afresh: in-process runs switch or
// reuse directories, and every run begins with a listing.
// The directory says which entries are regular files; a name-only listing
// then spares a stat for each.
void list_directory(const char* pattern, std::vector<ListedFile>& files, LeftOutFiles& left_out,
                    bool describe) {
    folded_index.trusted = false;
    DirHandle handle(".");
    if (handle.get() == nullptr) {
        left_out.folder_error = std::strerror(errno);
        return;
    }
    ListedFile file;
    while (const dirent* item = readdir(handle.get())) {
        if (!match_pattern(pattern, item->d_name) || item->d_name[0] == '.') continue;
        if (!describe && item->d_type == DT_REG) {
            file = ListedFile{item->d_name};
        } else {
            struct stat info {};
            if (stat(item->d_name, &info) != 0 || !describe_stat(item->d_name, info, file))
                continue;
        }
        if (listable_name(item->d_name))
            files.push_back(file);
        else
            left_out.name_rule.emplace_back(item->d_name);
    }
}

// The exact name costs one stat; only a name absent as spelled falls back
// to the entry that equals it ignoring case.
bool describe_exact(const char* name, ListedFile& file) {
    bool found = false;
    with_case_fallback(name, [&](const char* held) {
        struct stat info {};
        if (stat(held, &info) != 0) return -1;
        found = listable_name(held) && describe_stat(held, info, file);
        return 0;
    });
    return found;
}

bool write_report_stream(std::FILE* out, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, out) == length;
}

bool write_message_stream(std::FILE* err, const char* text, std::size_t length) {
    return std::fwrite(text, 1, length, err) == length;
}

long long current_time_seconds() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec);
}

bool error_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

bool write_report_format(std::FILE* out, const char* format, std::va_list args) {
    return std::vfprintf(out, format, args) >= 0;
}

bool flush_report_stream(std::FILE* out) {
    return std::fflush(out) == 0 && !std::ferror(out);
}

void use_binary_report(std::FILE*) {}

void close_console_line() {
    if (isatty(STDOUT_FILENO) == 1) write_console_device("\n");
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

int16_t enter_folder(const char* folder, std::string& reason) {
    if (chdir(folder) == 0) return 0;
    reason = std::strerror(errno);
    return -1;
}

void begin_console() {}

void end_console() {}

int16_t write_console_device(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = retry_eintr([&] { return write(STDOUT_FILENO, text, left); });
        if (written < 0) return -1;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

RecordFile::~RecordFile() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

const char* latest_open_failure() {
    return open_failure.c_str();
}

namespace {

// The folder's lists, whose spellings the season file's pass finds too.
constexpr const char* FOLDER_LISTS[] = {ENTRANT_LIST_FILE, ADJUSTMENTS_FILE};
constexpr std::size_t FOLDER_LIST_COUNT = sizeof FOLDER_LISTS / sizeof FOLDER_LISTS[0];
std::vector<std::string> list_spellings[FOLDER_LIST_COUNT];

// The folder's names equal to name ignoring case, and those misnamed as
// Notepad names it, from its names alone (no
// call for each entry), the entries read kept in snapshot; a folder that
// cannot be listed gives the name as spelled, when it is there, a link that
// leads nowhere included.
void find_season_spellings(const char* name, std::vector<std::string>& spellings,
                           std::vector<std::string>& misnamed, FolderSnapshot& snapshot) {
    for (std::vector<std::string>& spelt : list_spellings) spelt.clear();
    struct stat dir {};
    snapshot.held = stat_directory(dir);  // before the pass: a change during it shows
    snapshot.device = dir.st_dev;
    snapshot.inode = dir.st_ino;
    snapshot.modified = dir.st_mtim;
    DirHandle handle(".");
    if (handle.get() == nullptr) {
        snapshot.held = false;
        struct stat info {};
        if (lstat(name, &info) == 0) spellings.emplace_back(name);
        for (std::size_t i = 0; i < FOLDER_LIST_COUNT; ++i) {
            if (lstat(FOLDER_LISTS[i], &info) == 0) list_spellings[i].emplace_back(FOLDER_LISTS[i]);
        }
        return;
    }
    while (const dirent* item = readdir(handle.get())) {
        snapshot.entries.push_back({item->d_name, item->d_type});
        if (season_spelling(item->d_name, name)) spellings.emplace_back(item->d_name);
        for (std::size_t i = 0; i < FOLDER_LIST_COUNT; ++i) {
            if (season_spelling(item->d_name, FOLDER_LISTS[i]))
                list_spellings[i].emplace_back(item->d_name);
        }
        if (item->d_type != DT_DIR && misnamed_season_spelling(item->d_name, name))
            misnamed.emplace_back(item->d_name);
    }
}

}  // namespace

// The season file's name is matched ignoring case, as on Windows and the
// page.  The pass over the folder's names that this takes serves the
// plain run's listing too (see FolderSnapshot).  A FIFO or a device would
// block the read or never end: whatever is no regular file, or a link that
// leads to none, is refused unopened.
int16_t read_season_file(const char* name, std::string& text, std::string& reason) {
    std::vector<std::string> spellings;
    std::vector<std::string> misnamed;
    FolderSnapshot snapshot;
    find_season_spellings(name, spellings, misnamed, snapshot);
    std::string held;
    const int16_t chosen = choose_season_spelling(spellings, held, reason);
    if (chosen != 1) misnamed.clear();
    keep_misnamed_season_files(std::move(misnamed));
    // Only the plain run, without a season file, goes on to list the folder
    // at once; any other outcome keeps no snapshot.
    if (chosen == 1) folder_snapshot = std::move(snapshot);
    if (chosen != 0) return chosen;
    struct stat info {};
    if (stat(held.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        if (lstat(held.c_str(), &info) != 0) return 1;  // gone since the listing
        reason = "not a regular file";
        return -1;
    }
    return read_whole_file(held.c_str(), text, reason);
}

int16_t read_folder_list(const char* name, std::string& text, std::string& reason) {
    std::size_t list = 0;
    while (list + 1 < FOLDER_LIST_COUNT && std::strcmp(name, FOLDER_LISTS[list]) != 0) ++list;
    std::vector<std::string> spellings = list_spellings[list];
    std::string held;
    const int16_t chosen = choose_season_spelling(spellings, held, reason);
    if (chosen != 0) return chosen;
    return read_text_file(held.c_str(), LIST_FILE_LIMIT, text, reason);
}

namespace {

// Whatever a name reaches that is no regular file (a folder, a FIFO, a
// device) is closed at once and said so.
bool keeps_regular_file(int fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return true;
    open_failure = NOT_REGULAR_FILE;
    close(fd);
    return false;
}

}  // namespace

int16_t RecordFile::open_path(const char* path) {
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = retry_eintr([&] { return ::open(path, flags); });
    if (fd < 0) {
        if (errno == ENOENT) return 1;
        open_failure = errno == ELOOP || errno == ENXIO ? NOT_REGULAR_FILE : std::strerror(errno);
        return -1;
    }
    if (!keeps_regular_file(fd)) return -1;
    if (handle_ >= 0) close(static_cast<int>(handle_));
    handle_ = fd;
    return 0;
}

int16_t RecordFile::open(const char* name) {
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = with_case_fallback(
        name, [](const char* held) { return retry_eintr([&] { return ::open(held, flags); }); });
    if (fd < 0) {
        open_failure = errno == ELOOP ? NOT_REGULAR_FILE : std::strerror(errno);
        return -1;
    }
    if (!keeps_regular_file(fd)) return -1;
    if (handle_ >= 0) close(static_cast<int>(handle_));
    handle_ = fd;
    return 0;
}

// By the descriptor: the name may reach another file by now.
int16_t RecordFile::describe(DirEntry& entry) const {
    struct stat info {};
    if (handle_ < 0 || fstat(static_cast<int>(handle_), &info) != 0) return -1;
    ListedFile file;
    describe_status(info, file);
    copy_description(file, entry);
    return 0;
}

int32_t RecordFile::read(void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    const int fd = static_cast<int>(handle_);
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = retry_eintr([&] { return ::read(fd, bytes + done, size - done); });
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int32_t>(done);
}
