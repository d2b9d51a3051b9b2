// Speed and memory of `numbrook-cli verify`, run as a user runs it, on the
// lists `generate --count 10000000` writes (170 MB), against the shell's way
// of finding duplicates on the same file in the same run,
// `LC_ALL=C sort FILE | uniq -d` (which checks no digit at all):
//  - 10,000,000 distinct IMEIs: goal at most 0.6 s, at least 3x faster than
//    sort | uniq -d, peak memory under 256 MB;
//  - 10,000,000 copies of one IMEI: peak memory under 32 MB.
// Both programs read the file from the page cache: each is run once before
// the measured runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "numbrook/core.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct ChildRun {
    double seconds = 0;
    double peakMegabytes = 0;  // of the program itself (a shell's children not included)
    int status = -1;
};

// Runs a program with its standard output thrown away; the time is the
// wall time from start to exit, the memory the child's peak resident set.
ChildRun runChild(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ChildRun run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A list as the generator writes it, made once per file name.
std::string generatedList(const char* name, const char* copies) {
    const QString path = scratch().filePath(QString::fromLatin1(name));
    static std::vector<QString> made;
    if (std::find(made.begin(), made.end(), path) == made.end()) {
        numbrook::GenerateTexts texts;
        texts.start = "35693803000000";
        texts.count = "10000000";
        texts.copies = copies;
        numbrook::OutputTarget target = numbrook::OutputTarget::file(path);
        numbrook::ShuffleRng rng;
        const numbrook::RunResult result =
            numbrook::generate(numbrook::readGenerateSettings(texts), target, rng);
        if (result.status != numbrook::RunStatus::Completed)
            std::fprintf(stderr, "generation of %s failed\n", name);
        made.push_back(path);
    }
    return path.toStdString();
}

ChildRun verify(const std::string& file) {
    return runChild({NUMBROOK_CLI_PATH, "verify", file});
}

ChildRun sortUniq(const std::string& file) {
    return runChild({"/bin/sh", "-c", "LC_ALL=C sort \"$0\" | uniq -d", file});
}

void BM_VerifyDistinctAgainstSortUniq(benchmark::State& state) {
    const std::string file = generatedList("distinct.txt", "1");
    verify(file);
    sortUniq(file);
    double ours = 0;
    double theirs = 0;
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = verify(file);
        const ChildRun shell = sortUniq(file);
        if (run.status != 0) state.SkipWithError("verify did not find the list clean");
        ours += run.seconds;
        theirs += shell.seconds;
        peak = std::max(peak, run.peakMegabytes);
        state.SetIterationTime(run.seconds);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["ours_s"] = ours / n;  // goal: <= 0.6
    state.counters["sort_uniq_s"] = theirs / n;
    state.counters["speedup"] = theirs / ours;  // goal: >= 3
    state.counters["peak_MB"] = peak;           // goal: < 256
}
BENCHMARK(BM_VerifyDistinctAgainstSortUniq)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

void BM_VerifyOneNumberTenMillionTimes(benchmark::State& state) {
    const std::string file = generatedList("one_number.txt", "10000000");
    verify(file);
    double peak = 0;
    for (auto _ : state) {
        const ChildRun run = verify(file);
        if (run.status != 1) state.SkipWithError("verify did not report the duplicates");
        peak = std::max(peak, run.peakMegabytes);
        state.SetIterationTime(run.seconds);
    }
    state.counters["peak_MB"] = peak;  // goal: < 32
}
BENCHMARK(BM_VerifyOneNumberTenMillionTimes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
