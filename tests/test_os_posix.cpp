// The POSIX side of the test helpers: the zone, file times, runs of the
// built program and captures of descriptor 1.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "record_files.hpp"

namespace fs = std::filesystem;

namespace {

// Runs made while a lock taken as root lives go as nobody, whom the lock's
// permissions keep out as they keep out any user but root.
int runs_as_nobody = 0;
constexpr uid_t NOBODY = 65534;

// Runs in the forked child, so the parent keeps its root rights. It does nothing unless a lock has
// been counted and the process is root.
void drop_privileges() {
    if (runs_as_nobody == 0 || geteuid() != 0) return;
    // Groups and group id go first, since after setuid the process may no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0) _exit(127);
}

// Runs between fork and execve and never returns. Failures leave through _exit, which neither runs
// the exit handlers nor flushes the stdio buffers copied from the parent.
[[noreturn]] void exec_program(const std::string& dir, const std::vector<std::string>& args,
                               const std::string& out, const std::string& err,
                               const std::string& zone) {
    // Opened before the change of user and folder: nobody may lack the right to create these
    // files, and a relative path counts from the caller's folder.
    int in_fd = open("/dev/null", O_RDONLY);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) _exit(127);
    drop_privileges();
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(in_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    // The pointers borrow the strings in args, which live until execve has copied them.
    std::vector<char*> argv{const_cast<char*>(ROVARANK_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::string tz = "TZ=" + zone;
    char lang[] = "LC_ALL=C";
    // The program sees these two variables only, so the caller's own settings cannot change its
    // output.
    char* envp[] = {tz.data(), lang, nullptr};
    execve(ROVARANK_BINARY, argv.data(), envp);
    _exit(127);
}

// Polls so that a hung program cannot block the tests. Returns the exit code, or -1 after a
// timeout or a death by signal.
int wait_with_timeout(pid_t child) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(20);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Reaps the killed child, which would otherwise stay as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(milliseconds(2));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void use_test_zone() {
    setenv("TZ", TEST_ZONE, 1);
    tzset();
}

void set_file_time(const std::string& name, int64_t seconds) {
    const timespec times[2] = {{static_cast<time_t>(seconds), 0},
                               {static_cast<time_t>(seconds), 0}};
    if (utimensat(AT_FDCWD, name.c_str(), times, 0) != 0)
        throw std::runtime_error("utimensat failed on " + name);
}

// Any zone will do, since run_program puts it into the child's own environment.
bool zone_in_force(const std::string&) {
    return true;
}

// With a stdout_path the output stays in that file and is not read back; only err is filled.
RunResult run_program(const std::string& dir, const std::vector<std::string>& args,
                      const std::string& stdout_path, const std::string& zone) {
    const std::string capture = fresh_directory("rovarank-run-").string();
    const std::string out = stdout_path.empty() ? capture + "/out" : stdout_path;
    const std::string err = capture + "/err";
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) exec_program(dir, args, out, err, zone);
    RunResult result;
    result.status = wait_with_timeout(child);
    if (stdout_path.empty()) result.raw_out = read_file(out);
    result.out = result.raw_out;  // LF is the line end here
    result.err = read_file(err);
    std::error_code ignored;
    fs::remove_all(capture, ignored);
    return result;
}

// The iterator's own descriptor is counted too, so compare two counts rather than read one as
// exact.
int open_descriptor_count() {
    int count = 0;
    for ([[maybe_unused]] const auto& item : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

CapturedStdout::CapturedStdout() {
    // Text already buffered belongs to the old output and must leave before descriptor 1 changes.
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

// A negative saved_ marks a finished capture, so the destructor may call this again without harm.
std::string CapturedStdout::finish() {
    if (saved_ < 0) return "";
    // Must come before the dup2, or buffered text would miss the file.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::string text = read_file(path_);
    std::remove(path_.c_str());
    return text;
}

// A folder keeps the right to enter it, so that only its listing fails.
ReadLock::ReadLock(const std::string& name) : name_(name) {
    struct stat info {};
    folder_ = stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (chmod(name.c_str(), folder_ ? 0311 : 0) != 0) return;
    // Root can read despite the cleared bits. The lock then works by having run_program start its
    // children as nobody.
    works_ = access(name.c_str(), R_OK) != 0;
    if (!works_ && geteuid() == 0) {
        ++runs_as_nobody;
        works_ = nobody_ = true;
    }
}

ReadLock::~ReadLock() {
    chmod(name_.c_str(), folder_ ? 0755 : 0644);
    // Locks may overlap, so each takes back only its own count.
    if (nobody_) --runs_as_nobody;
}

OpenCounter::OpenCounter(const std::string& folder) {
    handle_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (handle_ >= 0 && inotify_add_watch(handle_, folder.c_str(), IN_OPEN) < 0) {
        close(handle_);
        handle_ = -1;
    }
}

OpenCounter::~OpenCounter() {
    if (handle_ >= 0) close(handle_);
}

// Drains the queue: the non-blocking read fails once it is empty, so each call gives the opens
// since the last one. Without a watch the map is empty.
std::map<std::string, int> OpenCounter::take() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t got = 0; (got = read(handle_, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) ++opens[event->name];
            // len includes the name's padding: with a 16-byte header and len 16, the next event
            // starts 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opens;
}
