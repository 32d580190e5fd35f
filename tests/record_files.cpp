#include "record_files.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// Debian's C++ library for WebAssembly has no std::filesystem: the parts
// that use it are left out there, and test_os_wasi.cpp has its own.
#ifndef __wasi__
#include <filesystem>

namespace fs = std::filesystem;
#endif

namespace {

// Days from 1970-01-01 to a civil date (Howard Hinnant's days_from_civil).
int64_t days_from_civil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t year_of_era = year - era * 400;
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

#ifndef __wasi__
// A new, empty directory under the system's temporary folder.
fs::path fresh_directory(const char* prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / (prefix + std::to_string(random()));
        if (fs::create_directory(candidate)) return candidate;
    }
    test_helper_failure("cannot make a temporary directory");
}
#endif

}  // namespace

void test_helper_failure(const std::string& why) {
#ifdef __cpp_exceptions
    throw std::runtime_error(why);
#else
    std::fprintf(stderr, "test helper failed: %s\n", why.c_str());
    std::abort();
#endif
}

#ifndef __wasi__
// Windows names are UTF-16, and a path made from char holds the ANSI code
// page; POSIX names are bytes and go through unchanged, valid UTF-8 or not.
fs::path utf8_path(const std::string& name) {
#ifdef _WIN32
    return fs::path(std::u8string(name.begin(), name.end()));
#else
    return fs::path(name);
#endif
}

ScratchDir::ScratchDir() {
    use_test_zone();
    path_ = fresh_directory("rovarank-test-").string();
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Windows will not remove a read-only file; links are left alone, as
    // their targets may lie outside.
    for (const auto& item : fs::recursive_directory_iterator(path_, ignored)) {
        if (!item.is_symlink(ignored))
            fs::permissions(item.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

void make_directory(const std::string& name) {
    if (!fs::create_directory(utf8_path(name))) test_helper_failure("cannot make " + name);
}
#endif

std::string record_header(int minutes, int seconds, int ticks) {
    std::string header("ROVA\0\0\0", 7);
    header += static_cast<char>(minutes);
    header += static_cast<char>(seconds);
    header += static_cast<char>(ticks);
    header += std::string(2, '\0');
    return header;
}

#ifndef __wasi__
void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream file(utf8_path(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) test_helper_failure("cannot write " + name);
}
#endif

void write_record(const std::string& name, int minutes, int seconds, int ticks) {
    write_file(name, record_header(minutes, seconds, ticks));
}

int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second) {
    const int64_t months = int64_t{year} * 12 + (month - 1);
    const int64_t days = days_from_civil(months / 12, months % 12 + 1, 1) + (day - 1);
    return days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

void set_file_date(const std::string& name, int year, int month, int day, int hour, int minute) {
    set_file_time(name, utc_seconds(year, month, day, hour, minute));
}

uint16_t dos_date(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t dos_time(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

void write_season(const EntrantSeason& entrant) {
    for (int course = 0; course < 8; ++course) {
        const int total = entrant.ticks[course];
        const std::string name = entrant.base + ".cd" + std::to_string(course + 1);
        write_record(name, total / 840, total / 14 % 60, total % 14);
        set_file_date(name, entrant.year, entrant.month, entrant.day + course);
    }
}

#ifndef __wasi__
std::string read_file(const std::string& path) {
    std::ifstream file(utf8_path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}
#endif

std::string lf_lines(const std::string& text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    }
    return lines;
}

#ifndef __wasi__
MemoryStream::MemoryStream() : path_((fresh_directory("rovarank-stream-") / "report").string()) {
    stream_ = std::fopen(path_.c_str(), "w+b");
    if (stream_ == nullptr) test_helper_failure("cannot open " + path_);
}

MemoryStream::~MemoryStream() {
    std::fclose(stream_);
    std::error_code ignored;
    fs::remove_all(fs::path(path_).parent_path(), ignored);
}
#endif

std::string MemoryStream::text() {
    std::fflush(stream_);
    return read_file(path_);
}
