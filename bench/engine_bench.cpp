// Speed of the generator's long runs, each measured against the floor it is
// judged by, in the same run on the same machine. Every run ends by syncing
// its output before it replaces the earlier file, so the floors sync too:
//  - streaming generation of 10,000,000 IMEIs against writing the same
//    number of bytes and syncing them (goal: at most 1.25x its time);
//  - completion of a 105 MB file of 14-digit bodies against a synced copy
//    of it, 1 MiB read then 1 MiB written as `dd bs=1M conv=fsync` does
//    (goal: at least 1.0 of the copy's throughput);
//  - the shuffled run of 10,000 values x 1,000 copies (goal: at most 1.2 s),
//    shown beside `shuf` over 10,000,000 lines of the same numbers, and at
//    100,000 items against moving items in a plain array (goal: at least
//    100x faster).
// Each prints the median of its repetitions; the machine may be busy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <vector>

#include "numbrook/core.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each measured write starts with no dirty pages left by the one before, so
// neither side pays for the other's writeback.
void settle() {
    sync();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString scratchFile(const char* name) {
    return scratch().filePath(QString::fromLatin1(name));
}

double runGeneration(const QString& out, const char* count, const char* copies, bool shuffle) {
    numbrook::GenerateTexts texts;
    texts.start = "35693803000000";
    texts.count = count;
    texts.copies = copies;
    texts.shuffle = shuffle;
    numbrook::OutputTarget target = numbrook::OutputTarget::file(out);
    numbrook::ShuffleRng rng;
    const auto start = Clock::now();
    const auto result = numbrook::generate(numbrook::readGenerateSettings(texts), target, rng);
    const double seconds = secondsSince(start);
    if (result.status != numbrook::RunStatus::Completed)
        std::fprintf(stderr, "generation failed\n");
    return seconds;
}

// The floor of a generation: the same number of bytes written in 1 MiB
// blocks to a new file, then synced, as `dd bs=1M conv=fsync` does.
double runSyncedWrite(const QString& out, std::size_t bytes) {
    std::vector<char> block(1 << 20, '7');
    const auto start = Clock::now();
    QFile file(out);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        file.write(block.data(), static_cast<qint64>(n));
        left -= n;
    }
    fsync(file.handle());
    file.close();
    return secondsSince(start);
}

void BM_GenerationAgainstSyncedWrite(benchmark::State& state) {
    constexpr std::size_t kBytes = 10'000'000 * 17;
    std::vector<double> ours, floor, ratios;
    for (auto _ : state) {
        settle();
        const double f = runSyncedWrite(scratchFile("floor.txt"), kBytes);
        settle();
        const double seconds = runGeneration(scratchFile("generated.txt"), "10000000", "1", false);
        floor.push_back(f);
        ours.push_back(seconds);
        ratios.push_back(seconds / f);
        state.SetIterationTime(seconds);
    }
    state.counters["ours_s"] = median(ours);
    state.counters["synced_write_s"] = median(floor);
    state.counters["ratio_time"] = median(ratios);  // goal: <= 1.25
    QFile::remove(scratchFile("floor.txt"));
    QFile::remove(scratchFile("generated.txt"));
}
BENCHMARK(BM_GenerationAgainstSyncedWrite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();

// `shuf` over 10,000,000 lines of the 10,000 numbers, each 1,000 times.
double runShuf(const QString& lines) {
    const QString shuf = QStandardPaths::findExecutable(QStringLiteral("shuf"));
    if (shuf.isEmpty()) return 0;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const auto start = Clock::now();
    process.start(shuf, {lines});
    process.waitForFinished(-1);
    return secondsSince(start);
}

void makeShufInput(const QString& path) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    char line[32];
    for (int copy = 0; copy < 1000; ++copy) {
        for (long long v = 0; v < 10000; ++v) {
            const int n = std::snprintf(line, sizeof line, "%015lld\n", 356938030000000LL + v * 10);
            std::fwrite(line, 1, static_cast<std::size_t>(n), file);
        }
    }
    std::fclose(file);
}

void BM_ShuffledRun10000x1000(benchmark::State& state) {
    const QString lines = scratchFile("lines.txt");
    makeShufInput(lines);
    std::vector<double> ours, shuf;
    for (auto _ : state) {
        shuf.push_back(runShuf(lines));
        const double seconds = runGeneration(scratchFile("shuffled.txt"), "10000", "1000", true);
        ours.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["seconds"] = median(ours);  // goal: <= 1.2
    state.counters["shuf_s"] = median(shuf);
    state.counters["shuf_over_ours"] = median(shuf) / median(ours);
    QFile::remove(scratchFile("shuffled.txt"));
    QFile::remove(lines);
}
BENCHMARK(BM_ShuffledRun10000x1000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Every move erases and inserts in one array, as a list held plainly would.
void shuffleInPlainArray(std::vector<std::uint32_t>& list, numbrook::ShuffleRng& rng) {
    const std::size_t n = list.size();
    const auto move = [&](std::size_t position) {
        const std::uint32_t item = list[position];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
        const std::uint32_t r = rng.reseedAndDraw(static_cast<std::uint32_t>(n - 1));
        list.insert(list.begin() + (r - 1), item);
    };
    for (std::size_t i = 0; i < n; ++i) {
        move(0);
        move(1);
        move(n - 1);
        move(n - 2);
    }
}

void BM_ShuffleAgainstPlainArray(benchmark::State& state) {
    constexpr std::size_t kItems = 100'000;
    constexpr int kOurRepeats = 5;
    double ours = 0, plain = 0;
    for (auto _ : state) {
        std::vector<std::uint32_t> a(kItems);
        std::iota(a.begin(), a.end(), 0u);
        numbrook::ShuffleRng rngA([] { return 1u; });
        auto start = Clock::now();
        shuffleInPlainArray(a, rngA);
        plain += secondsSince(start);
        // Ours is short enough to be at the mercy of a busy machine: take
        // the median of a few runs.
        std::vector<double> runs;
        for (int r = 0; r < kOurRepeats; ++r) {
            std::vector<std::uint32_t> b(kItems);
            std::iota(b.begin(), b.end(), 0u);
            numbrook::ShuffleRng rngB([] { return 1u; });
            start = Clock::now();
            numbrook::ShuffleBatch(b, rngB);
            runs.push_back(secondsSince(start));
            if (a != b) state.SkipWithError("orders differ");
        }
        std::sort(runs.begin(), runs.end());
        ours += runs[kOurRepeats / 2];
        state.SetIterationTime(runs[kOurRepeats / 2]);
    }
    state.counters["ours_s"] = ours / static_cast<double>(state.iterations());
    state.counters["plain_s"] = plain / static_cast<double>(state.iterations());
    state.counters["speedup"] = plain / ours;  // goal: >= 100
}

BENCHMARK(BM_ShuffleAgainstPlainArray)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

void makeBodiesFile(const QString& path, std::size_t bytes) {
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    char line[32];
    for (std::size_t i = 0, written = 0; written < bytes; ++i) {
        const int n = std::snprintf(line, sizeof line, "%014zu\r\n", i);
        std::fwrite(line, 1, static_cast<std::size_t>(n), file);
        written += static_cast<std::size_t>(n);
    }
    std::fclose(file);
}

// The floor of a completion: a synced copy, 1 MiB read then 1 MiB written,
// as `dd bs=1M conv=fsync` does.
double runSyncedCopy(const QString& from, const QString& to) {
    const auto start = Clock::now();
    QFile in(from), out(to);
    in.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    std::vector<char> block(1 << 20);
    for (qint64 got; (got = in.read(block.data(), static_cast<qint64>(block.size()))) > 0;) {
        out.write(block.data(), got);
    }
    fsync(out.handle());
    out.close();
    return secondsSince(start);
}

double runCompletion(const QString& from, const QString& to) {
    numbrook::InputSource input = numbrook::InputSource::file(from);
    numbrook::OutputTarget output = numbrook::OutputTarget::file(to);
    const auto start = Clock::now();
    const auto result = numbrook::complete(input, output, numbrook::Mode::Imei);
    const double seconds = secondsSince(start);
    if (result.status != numbrook::RunStatus::Completed)
        std::fprintf(stderr, "completion failed\n");
    return seconds;
}

void BM_CompletionAgainstSyncedCopy(benchmark::State& state) {
    const QString input = scratchFile("bodies.txt");
    makeBodiesFile(input, 105'000'000);
    // Both read the input from the page cache.
    runSyncedCopy(input, scratchFile("copy.txt"));
    std::vector<double> ours, copy, ratios;
    for (auto _ : state) {
        settle();
        const double c = runSyncedCopy(input, scratchFile("copy.txt"));
        settle();
        const double seconds = runCompletion(input, scratchFile("completed.txt"));
        copy.push_back(c);
        ours.push_back(seconds);
        ratios.push_back(c / seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["ours_s"] = median(ours);
    state.counters["synced_copy_s"] = median(copy);
    state.counters["throughput_ratio"] = median(ratios);  // goal: >= 1.0
    for (const char* name : {"bodies.txt", "copy.txt", "completed.txt"})
        QFile::remove(scratchFile(name));
}
BENCHMARK(BM_CompletionAgainstSyncedCopy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
