// The POSIX side of the platform layer: the directory search over the
// current directory, record-file reads and direct console output.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform.hpp"

static_assert(NAME_MAX + 1 == ENTRY_NAME_SIZE, "DirEntry::name must hold any file name");

namespace {

constexpr int16_t NOT_FOUND = ENOENT;
constexpr uint16_t READ_ONLY_ATTRIBUTE = 0x01;

// Every system call that can be interrupted goes through here.
template <typename Call>
auto retry_eintr(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result == -1 && errno == EINTR);
    return result;
}

class DirHandle {
public:
    explicit DirHandle(const char* path) : dir_(opendir(path)) {}
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle() {
        if (dir_ != nullptr) closedir(dir_);
    }
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

struct ListedFile {
    std::string name;
    uint16_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
};

struct SearchState {
    std::vector<ListedFile> files;
    std::size_t next = 0;
};

// Names matched ignoring case, built on the first look-up that misses its
// exact name, so a season with mixed-case files costs one directory read.
struct FoldedIndex {
    bool built = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool trusted = false;  // checked against the directory since the latest listing
    std::vector<std::pair<std::string, std::string>> names;  // (folded, as held)
};

SearchState search;
FoldedIndex folded_index;

char fold_char(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string fold_name(const char* name) {
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), fold_char);
    return folded;
}

bool has_wildcard(const char* pattern) {
    return std::strpbrk(pattern, "*?") != nullptr;
}

// Hidden files stay out, and so do names the original platform could never
// hold: control bytes could rewrite the user's terminal, and a wildcard in
// a listed name would turn the later exact look-up of it into a pattern.
bool listable_name(const char* name) {
    if (name[0] == '.') return false;
    for (const char* p = name; *p != '\0'; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x20 || byte == 0x7F || byte == '*' || byte == '?') return false;
    }
    return true;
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
        if (*pattern != '?' && fold_char(*pattern) != fold_char(*name)) return false;
    }
    return *name == '\0';
}

void pack_dos_time(time_t seconds, uint16_t& time, uint16_t& date) {
    tm local{};
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    if (local.tm_year > 207) {
        time = (23 << 11) | (59 << 5) | 29;
        date = (127 << 9) | (12 << 5) | 31;
        return;
    }
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                 local.tm_mday);
}

bool describe_stat(const std::string& name, const struct stat& info, ListedFile& file) {
    if (!S_ISREG(info.st_mode)) return false;
    file.name = name;
    file.attribute = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? 0 : READ_ONLY_ATTRIBUTE;
    pack_dos_time(info.st_mtim.tv_sec, file.time, file.date);
    file.size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
    return true;
}

// Describes name when it is a listable regular file (after symlinks).
bool describe_file(const std::string& name, ListedFile& file) {
    struct stat info {};
    if (!listable_name(name.c_str()) || stat(name.c_str(), &info) != 0) return false;
    return describe_stat(name, info, file);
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
            folded_index.names.emplace_back(fold_name(item->d_name), item->d_name);
    }
    std::sort(folded_index.names.begin(), folded_index.names.end());
    folded_index.built = true;
    folded_index.device = dir.st_dev;
    folded_index.inode = dir.st_ino;
    folded_index.modified = dir.st_mtim;
}

using IndexEntry = std::pair<std::string, std::string>;

// The index entries equal to name ignoring case, in byte order as held.
auto folded_run(const char* name) {
    struct ByFolded {
        bool operator()(const IndexEntry& e, const std::string& key) const { return e.first < key; }
        bool operator()(const std::string& key, const IndexEntry& e) const { return key < e.first; }
    };
    return std::equal_range(folded_index.names.begin(), folded_index.names.end(), fold_name(name),
                            ByFolded{});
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
    auto [first, last] = folded_run(name);
    if (first == last) return false;
    found = first->second;
    return true;
}

bool held_as_spelled(const char* name) {
    auto [first, last] = folded_run(name);
    return std::any_of(first, last, [&](const IndexEntry& e) { return e.second == name; });
}

// The exact name, then the first entry equal to it ignoring case.  A trusted
// index that lacks the exact name spares the attempt that would fail, so a
// season whose course files differ in case from their listed names costs no
// failing call per file.
template <typename Attempt>
int attempt_spellings(const char* name, Attempt attempt) {
    if (!folded_index.trusted || held_as_spelled(name)) {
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

// The exact name costs one stat; only a name absent as spelled falls back
// to the entry that equals it ignoring case.
void list_exact(const std::string& name, std::vector<ListedFile>& files) {
    with_case_fallback(name.c_str(), [&](const char* held) {
        struct stat info {};
        if (stat(held, &info) != 0) return -1;
        ListedFile file;
        if (listable_name(held) && describe_stat(held, info, file))
            files.push_back(std::move(file));
        return 0;
    });
}

void list_matching(const std::string& pattern, std::vector<ListedFile>& files) {
    DirHandle handle(".");
    if (handle.get() == nullptr) return;
    ListedFile file;
    while (const dirent* item = readdir(handle.get())) {
        if (match_pattern(pattern.c_str(), item->d_name) && describe_file(item->d_name, file))
            files.push_back(file);
    }
    std::sort(files.begin(), files.end(),
              [](const ListedFile& a, const ListedFile& b) { return a.name < b.name; });
}

void fill_entry(const ListedFile& file, DirEntry& entry) {
    entry.attribute = file.attribute;
    entry.time = file.time;
    entry.date = file.date;
    entry.size = file.size;
    std::memcpy(entry.name, file.name.c_str(), file.name.size() + 1);
}

}  // namespace

int16_t find_first_entry(const char* pattern, uint16_t /*mask*/, DirEntry& entry) {
    const std::string wanted(pattern);  // taken in before entry, which may hold it, is written
    search = SearchState{};
    if (has_wildcard(wanted.c_str())) {
        folded_index.trusted = false;
        list_matching(wanted, search.files);
    } else {
        list_exact(wanted, search.files);
    }
    if (search.files.empty()) return NOT_FOUND;
    fill_entry(search.files[0], entry);
    search.next = 1;
    return 0;
}

int16_t find_next_entry(DirEntry& entry) {
    if (search.next >= search.files.size()) return NOT_FOUND;
    fill_entry(search.files[search.next++], entry);
    return 0;
}

int16_t console_write(const char* text) {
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
    if (fd_ >= 0) close(fd_);
}

int16_t RecordFile::open(const char* name) {
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = with_case_fallback(
        name, [](const char* held) { return retry_eintr([&] { return ::open(held, flags); }); });
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
    return 0;
}

int32_t RecordFile::read(void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = retry_eintr([&] { return ::read(fd_, bytes + done, size - done); });
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int32_t>(done);
}
