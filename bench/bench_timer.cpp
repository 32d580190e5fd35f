// Times two commands side by side in one directory: after a warm-up, runs
// them in interleaved pairs (alternating which goes first) with standard
// output to /dev/null, then prints the median wall time of each, the median
// of the per-pair ratios and the peak resident memory of each.  A command is
// a program and its arguments, separated by blanks.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int WARM_UP_PAIRS = 3;

struct Run {
    double milliseconds;
    long peak_kib;
};

Run run_once(const char* command) {
    std::istringstream words(command);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    std::vector<char*> argv;
    for (std::string& part : parts) argv.push_back(part.data());
    argv.push_back(nullptr);
    const char* program = argv[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
        std::perror(program);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", command);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(stop - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || chdir(argv[2]) != 0) {
        std::fprintf(stderr, "usage: bench_timer PAIRS DIRECTORY COMMAND BASELINE\n");
        return 2;
    }
    const int pairs = std::atoi(argv[1]);
    std::vector<double> times, base_times, ratios;
    long peak = 0, base_peak = 0;
    for (int pair = -WARM_UP_PAIRS; pair < pairs; ++pair) {
        Run run{}, base{};
        if (pair % 2 == 0) {
            run = run_once(argv[3]);
            base = run_once(argv[4]);
        } else {
            base = run_once(argv[4]);
            run = run_once(argv[3]);
        }
        if (pair < 0) continue;
        times.push_back(run.milliseconds);
        base_times.push_back(base.milliseconds);
        ratios.push_back(run.milliseconds / base.milliseconds);
        peak = std::max(peak, run.peak_kib);
        base_peak = std::max(base_peak, base.peak_kib);
    }
    std::printf("%.3f %.3f %.3f %ld %ld\n", median(times), median(base_times), median(ratios), peak,
                base_peak);
    return 0;
}
