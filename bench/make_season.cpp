// Writes a benchmark season: N entrants with eight well-formed course files
// each, their times and file dates varied, in the letter case asked for;
// and, when a file is named, N correction lines for them.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

unsigned next_random(unsigned& state) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}

// upper: RACER001.CD1..CD8, lower: racer001.cd1..cd8, mixed: RACER001.CD1
// with racer001.cd2..cd8, the way files copied from two machines end up.
std::string file_name(const char* mix, int entrant, int course) {
    const bool upper =
        std::strcmp(mix, "upper") == 0 || (std::strcmp(mix, "mixed") == 0 && course == 1);
    char name[32];
    std::snprintf(name, sizeof name, upper ? "RACER%03d.CD%d" : "racer%03d.cd%d", entrant, course);
    return name;
}

time_t race_day(int entrant, int course, unsigned& state) {
    tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 3;
    local.tm_mday = 6 + 28 * (course - 1) + entrant % 5;
    local.tm_hour = 9 + static_cast<int>(next_random(state) % 8);
    local.tm_min = static_cast<int>(next_random(state) % 60);
    local.tm_isdst = -1;
    return mktime(&local);
}

bool write_course(const std::string& name, time_t when, unsigned& state) {
    unsigned char header[12] = {'R', 'O', 'V', 'A', 0, 0, 0, 0, 0, 0, 0, 0};
    header[7] = static_cast<unsigned char>(1 + next_random(state) % 5);
    header[8] = static_cast<unsigned char>(next_random(state) % 60);
    header[9] = static_cast<unsigned char>(next_random(state) % 14);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    if (std::fclose(file) != 0 || !written) return false;
    const timespec times[2] = {{when, 0}, {when, 0}};
    return utimensat(AT_FDCWD, name.c_str(), times, 0) == 0;
}

// One line for each entrant, time penalties and bonuses, disqualifications
// and points lines in turn, the first line voiding course 5; every time
// stays above a minute, so no sum goes below zero.
bool write_corrections(const char* path, int entrants) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "entrant,course,action,value,reason\n*,5,void,,timing failed\n");
    for (int entrant = 2; entrant <= entrants; ++entrant) {
        const int course = 1 + entrant % 8;
        switch (entrant % 4) {
            case 0:
                std::fprintf(file, "RACER%03d,%d,time,+%d,jump start\n", entrant, course,
                             1 + entrant % 30);
                break;
            case 1:
                std::fprintf(file, "racer%03d,%d,time,-%d,timing\n", entrant, course,
                             1 + entrant % 20);
                break;
            case 2:
                std::fprintf(file, "RACER%03d,%d,dsq,,cut the course\n", entrant, course);
                break;
            default:
                std::fprintf(file, "RACER%03d,,points,-%d,late entry\n", entrant, 1 + entrant % 5);
        }
    }
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc != 4 && argc != 5) ||
        (std::strcmp(argv[3], "upper") != 0 && std::strcmp(argv[3], "lower") != 0 &&
         std::strcmp(argv[3], "mixed") != 0)) {
        std::fprintf(stderr,
                     "usage: make_season DIRECTORY ENTRANTS upper|lower|mixed [CORRECTIONS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int entrants = std::atoi(argv[2]);
    mkdir(dir.c_str(), 0777);
    unsigned state = 2024;
    for (int entrant = 1; entrant <= entrants; ++entrant) {
        for (int course = 1; course <= 8; ++course) {
            const std::string path = dir + "/" + file_name(argv[3], entrant, course);
            if (!write_course(path, race_day(entrant, course, state), state)) {
                std::perror(path.c_str());
                return 1;
            }
        }
    }
    if (argc == 5 && !write_corrections(argv[4], entrants)) {
        std::perror(argv[4]);
        return 1;
    }
    return 0;
}
