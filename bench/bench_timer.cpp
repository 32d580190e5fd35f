// Times two programs side by side in one directory: after a warm-up, runs
// them in interleaved pairs (alternating which goes first) with standard
// output to /dev/null or to a file, then prints the median wall time of
// each, the median of the per-pair ratios and the peak resident memory of
// each.  A command is a program and its arguments, separated by blanks;
// with an emulator (Wine), each command runs as the emulator's arguments.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

struct Options {
    const char* emulator = nullptr;
    const char* output = "/dev/null";
};

Run run_once(const Options& options, const char* program) {
    std::vector<std::string> words;
    if (options.emulator != nullptr) words.emplace_back(options.emulator);
    std::istringstream command(program);
    for (std::string word; command >> word;) words.push_back(word);
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    char** args = arguments.data();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output,
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args, environ) != 0) {
        std::perror(args[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(stop - start).count(), usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Takes the leading --emulator=PATH and --output=FILE; returns how many
// arguments they were.
int take_options(int argc, char** argv, Options& options) {
    int taken = 0;
    for (; taken + 1 < argc; ++taken) {
        const char* arg = argv[taken + 1];
        if (std::strncmp(arg, "--emulator=", 11) == 0) {
            options.emulator = arg + 11;
        } else if (std::strncmp(arg, "--output=", 9) == 0) {
            options.output = arg + 9;
        } else {
            break;
        }
    }
    return taken;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    const int taken = take_options(argc, argv, options);
    argc -= taken;
    argv += taken;
    if (argc != 5 || chdir(argv[2]) != 0) {
        std::fprintf(stderr,
                     "usage: bench_timer [--emulator=PATH] [--output=FILE] PAIRS DIRECTORY "
                     "COMMAND BASELINE\n");
        return 2;
    }
    const int pairs = std::atoi(argv[1]);
    std::vector<double> times, base_times, ratios;
    long peak = 0, base_peak = 0;
    for (int pair = -WARM_UP_PAIRS; pair < pairs; ++pair) {
        Run run{}, base{};
        if (pair % 2 == 0) {
            run = run_once(options, argv[3]);
            base = run_once(options, argv[4]);
        } else {
            base = run_once(options, argv[4]);
            run = run_once(options, argv[3]);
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
