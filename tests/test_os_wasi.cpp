// The WASI side of the test helpers, for the suite built with the web
// page's platform file and run under Node's WASI.  Files are written to a
// real folder as elsewhere (through the C library: the C++ library here has
// no std::filesystem), and each one written or re-dated is also handed over
// to the platform as the page hands it (name, size, first bytes, local
// date), since the module lists only what it was given.  WASI starts no
// process, so the built program cannot be run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "platform_web.hpp"
#include "record_files.hpp"

namespace {

void hand_over_file(const std::string& name) {
    struct stat info {};
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    unsigned char head[HEADER_SIZE] = {};
    int32_t length = -1;
    if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
        length = static_cast<int32_t>(std::fread(head, 1, sizeof head, file));
        std::fclose(file);
    }
    // TEST_ZONE is UTC, the only zone the WASI C library knows.
    tm parts{};
    gmtime_r(&info.st_mtim.tv_sec, &parts);
    const CivilTime modified{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                             parts.tm_hour,        parts.tm_min,     parts.tm_sec};
    web_add_file({name.c_str(), static_cast<uint64_t>(info.st_size), head, length, modified});
}

std::string fresh_directory(const char* prefix) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = std::string("/tmp/") + prefix + std::to_string(random());
        if (mkdir(candidate.c_str(), 0700) == 0) return candidate;
    }
    test_helper_failure("cannot make a temporary directory");
}

void remove_tree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* item = readdir(dir)) {
            const std::string name = item->d_name;
            if (name == "." || name == "..") continue;
            const std::string inner = path + "/" + name;
            struct stat info {};
            if (lstat(inner.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                remove_tree(inner);
            else
                unlink(inner.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

std::string working_directory() {
    char path[1024];
    return getcwd(path, sizeof path) != nullptr ? path : "/";
}

}  // namespace

// A scratch folder is a fresh pick: the platform holds none of the files
// handed over before it.
ScratchDir::ScratchDir() : path_(fresh_directory("rovarank-test-")) {
    web_clear();
    previous_ = working_directory();
    if (chdir(path_.c_str()) != 0) test_helper_failure("cannot change to " + path_);
}

ScratchDir::~ScratchDir() {
    if (chdir(previous_.c_str()) != 0) return;
    remove_tree(path_);
}

void make_directory(const std::string& name) {
    if (mkdir(name.c_str(), 0700) != 0) test_helper_failure("cannot make " + name);
}

void write_file(const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) test_helper_failure("cannot write " + name);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) test_helper_failure("cannot write " + name);
    hand_over_file(name);
}

std::string read_file(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

MemoryStream::MemoryStream() : path_(fresh_directory("rovarank-stream-") + "/report") {
    stream_ = std::fopen(path_.c_str(), "w+b");
    if (stream_ == nullptr) test_helper_failure("cannot open " + path_);
}

MemoryStream::~MemoryStream() {
    std::fclose(stream_);
    remove_tree(path_.substr(0, path_.rfind('/')));
}

void use_test_zone() {}

void set_file_time(const std::string& name, int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    if (utimensat(AT_FDCWD, name.c_str(), times, 0) != 0)
        test_helper_failure("cannot set the time of " + name);
    hand_over_file(name);
}

bool zone_in_force(const std::string&) {
    return false;
}

RunResult run_program(const std::string&, const std::vector<std::string>&, const std::string&,
                      const std::string&) {
    test_helper_failure("WASI cannot start the program as a process");
}

int open_descriptor_count() {
    return static_cast<int>(web_open_file_count());
}

// Console output of the web platform stays in its console text, where the
// page reads it; that is what a capture collects here.
CapturedStdout::CapturedStdout() : saved_(static_cast<int>(std::strlen(web_console_text()))) {}

CapturedStdout::~CapturedStdout() {
    finish();
}

std::string CapturedStdout::finish() {
    if (saved_ < 0) return "";
    std::string text = web_console_text() + saved_;
    saved_ = -1;
    return text;
}

ReadLock::ReadLock(const std::string& name) : name_(name) {}

ReadLock::~ReadLock() = default;

// The system gives no file events that the tests read here.
OpenCounter::OpenCounter(const std::string&) {}

OpenCounter::~OpenCounter() {}

std::map<std::string, int> OpenCounter::take() {
    return {};
}
