#include "record_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    setenv("TZ", "UTC", 1);
    tzset();
    std::string pattern = (fs::temp_directory_path() / "rovarank-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = fs::current_path().string();
    fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

std::string record_header(int minutes, int seconds, int ticks) {
    std::string header("ROVA\0\0\0", 7);
    header += static_cast<char>(minutes);
    header += static_cast<char>(seconds);
    header += static_cast<char>(ticks);
    header += std::string(2, '\0');
    return header;
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + name);
}

void write_record(const std::string& name, int minutes, int seconds, int ticks) {
    write_file(name, record_header(minutes, seconds, ticks));
}

void set_file_date(const std::string& name, int year, int month, int day, int hour, int minute) {
    tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = mktime(&local);
    if (utime(name.c_str(), &times) != 0) throw std::runtime_error("utime failed on " + name);
}

void write_season(const EntrantSeason& entrant) {
    for (int course = 0; course < 8; ++course) {
        const int total = entrant.ticks[course];
        const std::string name = entrant.base + ".cd" + std::to_string(course + 1);
        write_record(name, total / 840, total / 14 % 60, total % 14);
        set_file_date(name, entrant.year, entrant.month, entrant.day + course);
    }
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

namespace {

[[noreturn]] void exec_program(const std::string& dir, const std::vector<std::string>& args,
                               const std::string& out, const std::string& err) {
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || chdir(dir.c_str()) != 0) _exit(127);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(ROVARANK_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char tz[] = "TZ=UTC";
    char lang[] = "LC_ALL=C";
    char* envp[] = {tz, lang, nullptr};
    execve(ROVARANK_BINARY, argv.data(), envp);
    _exit(127);
}

int wait_with_timeout(pid_t child) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(20);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

RunResult run_program(const std::string& dir, const std::vector<std::string>& args,
                      const std::string& stdout_path) {
    const std::string scratch = (fs::temp_directory_path() / "rovarank-run-XXXXXX").string();
    std::string capture = scratch;
    if (mkdtemp(capture.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    const std::string out = stdout_path.empty() ? capture + "/out" : stdout_path;
    const std::string err = capture + "/err";
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) exec_program(dir, args, out, err);
    RunResult result;
    result.status = wait_with_timeout(child);
    if (stdout_path.empty()) result.out = read_file(out);
    result.err = read_file(err);
    std::error_code ignored;
    fs::remove_all(capture, ignored);
    return result;
}

int open_descriptor_count() {
    int count = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

CapturedStdout::CapturedStdout() {
    std::fflush(stdout);
    path_ = (fs::temp_directory_path() / "rovarank-stdout-XXXXXX").string();
    int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
}

CapturedStdout::~CapturedStdout() {
    finish();
}

std::string CapturedStdout::finish() {
    if (saved_ < 0) return "";
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::string text = read_file(path_);
    std::remove(path_.c_str());
    return text;
}

MemoryStream::MemoryStream() : stream_(open_memstream(&data_, &size_)) {
    if (stream_ == nullptr) throw std::runtime_error("open_memstream failed");
}

MemoryStream::~MemoryStream() {
    std::fclose(stream_);
    std::free(data_);
}

std::string MemoryStream::text() {
    std::fflush(stream_);
    return {data_, size_};
}
