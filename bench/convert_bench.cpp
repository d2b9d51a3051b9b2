// Speed of list conversion: 10,000,000 MEIDs as the generator writes them
// (15 characters and CR LF a line, 170 MB) converted to their decimal forms
// and to their pseudo ESNs, read with the list reader and written as
// `convert --in FILE --out FILE` does. Goal: at least 5 million numbers a
// second. Each form is measured twice: into a file (committed and synced
// like every output) and into a device that drops the bytes, which shows
// the conversion apart from the disk. Each prints its numbers a second and
// the ratio to the goal, judged by the time on the clock; beside them the
// processor time of all threads, which on a machine busy with other work
// says what the run itself costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "numbrook/conversion.h"
#include "numbrook/core.h"
#include "numbrook/list_reader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kNumbers = 10'000'000;
constexpr double kGoalPerSecond = 5'000'000;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString scratchFile(const char* name) {
    return scratch().filePath(QString::fromLatin1(name));
}

// The generator's own MEID list, made once.
const QString& meidList() {
    static const QString path = [] {
        const QString list = scratchFile("meids.txt");
        numbrook::GenerateTexts texts;
        texts.start = "A0000000000000";
        texts.count = "10000000";
        texts.mode = numbrook::Mode::Meid;
        numbrook::OutputTarget target = numbrook::OutputTarget::file(list);
        numbrook::ShuffleRng rng;
        if (!numbrook::generate(numbrook::readGenerateSettings(texts), target, rng).succeeded())
            std::fprintf(stderr, "cannot write the MEID list\n");
        return list;
    }();
    return path;
}

// Takes every byte and keeps none.
class NullDevice : public QIODevice {
public:
    NullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override { return size; }
};

// Processor time of the whole process, every thread included.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double runConversion(numbrook::NumberForm form, numbrook::OutputTarget& output) {
    numbrook::ConvertOptions options;
    options.form = form;
    options.lineEnd = "\r\n";
    const auto start = Clock::now();
    numbrook::ListReader reader(meidList());
    std::uint64_t problems = 0;
    numbrook::ListConversion conversion(
        output, options,
        [&](const numbrook::NumberPlace&, std::string_view, const QString&) { ++problems; });
    if (reader.open() || conversion.open()) return 0;
    if (conversion.addList(reader, meidList())) return 0;
    const numbrook::ConversionResult result = conversion.finish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!result.succeeded() || result.converted != kNumbers || problems != 0) {
        std::fprintf(stderr, "conversion failed: %llu converted, %llu problems\n",
                     static_cast<unsigned long long>(result.converted),
                     static_cast<unsigned long long>(problems));
        return 0;
    }
    return seconds;
}

void convertList(benchmark::State& state, numbrook::NumberForm form, bool toFile) {
    meidList();
    double total = 0;
    double processor = 0;
    for (auto _ : state) {
        sync();  // no writeback left over from the run before
        NullDevice null;
        numbrook::OutputTarget output =
            toFile ? numbrook::OutputTarget::file(scratchFile("converted.txt"))
                   : numbrook::OutputTarget::device(null, QStringLiteral("null"));
        const double processorStart = processSeconds();
        const double seconds = runConversion(form, output);
        processor += processSeconds() - processorStart;
        if (seconds == 0) {
            state.SkipWithError("conversion failed");
            return;
        }
        total += seconds;
        state.SetIterationTime(seconds);
    }
    const double perSecond =
        static_cast<double>(kNumbers) * static_cast<double>(state.iterations()) / total;
    state.counters["numbers_per_s"] = perSecond;
    state.counters["ratio_to_goal"] = perSecond / kGoalPerSecond;  // goal: >= 1
    state.counters["cpu_s"] = processor / static_cast<double>(state.iterations());
    QFile::remove(scratchFile("converted.txt"));
}

void BM_ConvertToDecimalFile(benchmark::State& state) {
    convertList(state, numbrook::NumberForm::Decimal, true);
}
void BM_ConvertToPesnFile(benchmark::State& state) {
    convertList(state, numbrook::NumberForm::Pesn, true);
}
void BM_ConvertToDecimalNoDisk(benchmark::State& state) {
    convertList(state, numbrook::NumberForm::Decimal, false);
}
void BM_ConvertToPesnNoDisk(benchmark::State& state) {
    convertList(state, numbrook::NumberForm::Pesn, false);
}

BENCHMARK(BM_ConvertToDecimalFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ConvertToPesnFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ConvertToDecimalNoDisk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ConvertToPesnNoDisk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
