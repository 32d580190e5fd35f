// The I/O floor of a season run: list the directory once, probe every
// *.cd1 file, then per course open, read and close each entrant's file,
// stat it once and print a row.  Files are opened by their real names.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int MAX_FILES = 8 * 512 + 64;
constexpr int MAX_ENTRANTS = 512;

char names[MAX_FILES][256];
int name_count = 0;
const char* courses[MAX_ENTRANTS][8];
int entrant_count = 0;

int compare_folded(const void* a, const void* b) {
    return strcasecmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

bool ends_with_folded(const char* name, const char* suffix) {
    const size_t length = std::strlen(name), tail = std::strlen(suffix);
    return length > tail && strcasecmp(name + length - tail, suffix) == 0;
}

bool read_header(const char* name, unsigned char* header) {
    const int fd = open(name, O_RDONLY);
    if (fd < 0) return false;
    const bool ok = read(fd, header, 12) > 0;
    close(fd);
    return ok;
}

void list_directory() {
    DIR* dir = opendir(".");
    if (dir == nullptr) return;
    while (const dirent* item = readdir(dir)) {
        if (item->d_name[0] != '.' && name_count < MAX_FILES)
            std::strcpy(names[name_count++], item->d_name);
    }
    closedir(dir);
    std::qsort(names, static_cast<size_t>(name_count), sizeof names[0], compare_folded);
}

// Each entrant's eight real file names, found in the sorted listing.
void find_entrants() {
    unsigned char header[12];
    for (int i = 0; i < name_count && entrant_count < MAX_ENTRANTS; ++i) {
        if (!ends_with_folded(names[i], ".cd1") || !read_header(names[i], header)) continue;
        char wanted[256];
        for (int course = 0; course < 8; ++course) {
            std::strcpy(wanted, names[i]);
            wanted[std::strlen(wanted) - 1] = static_cast<char>('1' + course);
            courses[entrant_count][course] = static_cast<const char*>(std::bsearch(
                wanted, names, static_cast<size_t>(name_count), sizeof names[0], compare_folded));
        }
        ++entrant_count;
    }
}

}  // namespace

int main() {
    list_directory();
    find_entrants();
    unsigned char header[12];
    struct stat info;
    for (int course = 0; course < 8; ++course) {
        for (int e = 0; e < entrant_count; ++e) {
            if (courses[e][course] == nullptr || !read_header(courses[e][course], header)) return 1;
        }
        for (int e = 0; e < entrant_count; ++e) {
            if (stat(courses[e][course], &info) != 0) return 1;
            std::printf("   %3d  %s  %ld\n", e + 1, courses[e][course],
                        static_cast<long>(info.st_mtime));
        }
    }
    return 0;
}
