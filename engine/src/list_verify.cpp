#include "numbrook/list_verify.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "key_table.h"

namespace numbrook {
namespace {

// Records per batch (about 1.5 MB): each hand-over between the threads may
// wait for the other to be scheduled, so there are few of them, and a few
// batches may wait in the queue while the other thread is off the processor.
constexpr std::size_t kBatchRecords = 32768;
constexpr std::size_t kQueueDepth = 4;
// The shortest number with a key has 14 characters; with its separator it
// takes 15 bytes of a file.
constexpr std::uint64_t kBytesPerKeyedNumber = 15;
struct Record {
    std::uint64_t line;
    std::uint32_t field;
    std::uint32_t textOffset;
    std::uint32_t textSize;
    NumberVerdict number;
};

struct Batch {
    std::size_t file = 0;
    std::vector<Record> records;
    std::string texts;
    std::optional<ListReadError> error;  // after the records
    std::uint64_t bytesDone = 0;         // of the whole run, for progress
    bool fileEnd = false;                // the file's last batch
    std::uint64_t fileLines = 0;         // fileEnd: the lines the file reached
    bool last = false;                   // the run ends after this one

    void clear() {
        records.clear();
        texts.clear();
        error.reset();
        fileEnd = false;
        fileLines = 0;
        last = false;
    }
};

// Batches passed from the reading thread to the one that keeps the table,
// at most a few ahead; used batches go back to be filled again.
class BatchQueue {
public:
    explicit BatchQueue(std::size_t depth) : depth_(depth) {}

    void push(std::unique_ptr<Batch> batch) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return full_.size() < depth_ || stopped_; });
        full_.push_back(std::move(batch));
        changed_.notify_all();
    }

    std::unique_ptr<Batch> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !full_.empty(); });
        std::unique_ptr<Batch> batch = std::move(full_.front());
        full_.pop_front();
        changed_.notify_all();
        return batch;
    }

    std::unique_ptr<Batch> emptyBatch() {
        {
            std::lock_guard lock(mutex_);
            if (!empty_.empty()) {
                std::unique_ptr<Batch> batch = std::move(empty_.back());
                empty_.pop_back();
                batch->clear();
                return batch;
            }
        }
        auto batch = std::make_unique<Batch>();
        batch->records.reserve(kBatchRecords);
        return batch;
    }

    void recycle(std::unique_ptr<Batch> batch) {
        std::lock_guard lock(mutex_);
        empty_.push_back(std::move(batch));
    }

    // The reader stops early: the table ran out of memory.
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    bool stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

private:
    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<Batch>> full_;
    std::vector<std::unique_ptr<Batch>> empty_;
    bool stopped_ = false;
};

// Reads and judges every file, handing the batches to `deliver`.
template <typename Deliver, typename Stopped>
void readLists(const QStringList& paths, Mode mode, bool keepEveryText, BatchQueue& queue,
               const Deliver& deliver, const Stopped& stopped) {
    std::uint64_t bytesBefore = 0;
    for (qsizetype f = 0; f < paths.size(); ++f) {
        const auto file = static_cast<std::size_t>(f);
        std::unique_ptr<Batch> batch = queue.emptyBatch();
        batch->file = file;
        ListReader reader(paths.at(f));
        if (std::optional<ListReadError> error = reader.open()) {
            batch->error = std::move(error);
            batch->fileEnd = true;
            deliver(std::move(batch));
            continue;
        }
        ListToken token;
        while (reader.next(token)) {
            Record record;
            record.line = token.line;
            record.field = token.field;
            record.number = classifyNumber(token.text, mode, token.cutBytes, token.cutHyphens);
            record.textOffset = static_cast<std::uint32_t>(batch->texts.size());
            record.textSize = 0;
            // A number is shown when it is wrong or may be a duplicate.
            if (keepEveryText || record.number.hasKey || !isAccepted(record.number.verdict)) {
                batch->texts.append(token.text);
                record.textSize = static_cast<std::uint32_t>(token.text.size());
            }
            batch->records.push_back(record);
            if (batch->records.size() == kBatchRecords) {
                batch->bytesDone = bytesBefore + reader.bytesRead();
                deliver(std::move(batch));
                if (stopped()) return;
                batch = queue.emptyBatch();
                batch->file = file;
            }
        }
        batch->error = reader.error();
        batch->fileEnd = true;
        batch->fileLines = reader.line();
        bytesBefore += reader.bytesRead();
        batch->bytesDone = bytesBefore;
        deliver(std::move(batch));
        if (stopped()) return;
    }
}

class TableKeeper {
public:
    TableKeeper(const VerifySettings& settings, const VerifyOutput& output,
                const Progress& progress, std::uint64_t totalBytes, VerifyResult& result)
        : settings_(settings),
          output_(output),
          progress_(progress),
          totalBytes_(totalBytes),
          result_(result),
          table_(settings.copies > 1) {}

    bool reserve(std::uint64_t keys) { return table_.reserve(keys); }

    // False when the table ran out of memory.
    bool take(Batch& batch) {
        constexpr std::size_t kAhead = 12;
        std::vector<Record>& records = batch.records;
        const std::size_t n = records.size();
        for (std::size_t i = 0; i < std::min(kAhead, n); ++i) {
            if (records[i].number.hasKey) table_.prefetch(records[i].number.key);
        }
        VerifyRow row;
        row.file = batch.file;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAhead < n && records[i + kAhead].number.hasKey)
                table_.prefetch(records[i + kAhead].number.key);
            const Record& record = records[i];
            row.number = record.number;
            if (record.number.hasKey) {
                const detail::KeyTable::Found found =
                    table_.findOrInsert(record.number.key, mark(batch.file, record.line));
                if (!found.ok) return false;
                bool repeated = !found.inserted;
                if (found.count != nullptr) {
                    // Counted up to one past the copies expected, never further.
                    if (*found.count <= settings_.copies) ++*found.count;
                    repeated = *found.count > settings_.copies;
                }
                if (repeated && isAccepted(record.number.verdict)) {
                    row.number.verdict = Verdict::Duplicate;
                    place(found.where, row.firstFile, row.firstLine);
                }
            }
            ++result_.counts[static_cast<std::size_t>(row.number.verdict)];
            if (output_.row && (settings_.everyRow || !isAccepted(row.number.verdict))) {
                row.text =
                    std::string_view(batch.texts.data() + record.textOffset, record.textSize);
                row.line = record.line;
                row.field = record.field;
                output_.row(row);
            }
        }
        if (batch.fileEnd) lineBases_.push_back(lineBases_.back() + batch.fileLines);
        if (batch.error) {
            ++result_.readErrors;
            if (output_.readError) output_.readError(*batch.error);
        }
        if (progress_) progress_(batch.bytesDone, totalBytes_);
        return true;
    }

private:
    // Where a number occurred first, as the table keeps it: its line counted
    // through all the files read so far, from the first line of the first.
    std::uint64_t mark(std::size_t file, std::uint64_t line) const {
        return std::min(lineBases_[file] + line, detail::KeyTable::kMaxWhere);
    }
    void place(std::uint64_t mark, std::size_t& file, std::uint64_t& line) const {
        const auto after = std::upper_bound(lineBases_.begin(), lineBases_.end(), mark - 1);
        file = static_cast<std::size_t>(after - lineBases_.begin()) - 1;
        line = mark - lineBases_[file];
    }

    const VerifySettings& settings_;
    const VerifyOutput& output_;
    const Progress& progress_;
    std::uint64_t totalBytes_;
    VerifyResult& result_;
    detail::KeyTable table_;
    // The mark of line 0 of each file whose batches have come so far.
    std::vector<std::uint64_t> lineBases_{0};
};

}  // namespace

std::uint64_t VerifyResult::numbers() const {
    std::uint64_t total = 0;
    for (const std::uint64_t count : counts) total += count;
    return total;
}

bool VerifyResult::clean() const {
    return status == VerifyStatus::Completed && readErrors == 0 &&
           numbers() == count(Verdict::Ok) + count(Verdict::Imeisv) + count(Verdict::Decimal);
}

VerifyResult verifyLists(const QStringList& paths, const VerifySettings& settings,
                         const VerifyOutput& output, const Progress& progress) {
    VerifyResult result;
    // Files of known size bound the number of keys, so the table is made
    // large enough once instead of growing (growing holds two tables).
    std::uint64_t totalBytes = 0;
    bool sizesKnown = true;
    for (const QString& path : paths) {
        // A file that is missing adds nothing; a pipe or a device has no size.
        if (path == QStringLiteral("-")) {
            // Standard input redirected from a file has the file's size.
            QFile in;
            if (in.open(fileno(stdin), QIODevice::ReadOnly | QIODevice::Unbuffered) &&
                !in.isSequential()) {
                totalBytes += static_cast<std::uint64_t>(std::max<qint64>(in.size() - in.pos(), 0));
            } else {
                sizesKnown = false;
            }
            continue;
        }
        const QFileInfo info(path);
        if (info.exists() && !info.isFile()) {
            sizesKnown = false;
        } else if (info.isFile()) {
            totalBytes += static_cast<std::uint64_t>(std::max<qint64>(info.size(), 0));
        }
    }
    TableKeeper keeper(settings, output, progress, sizesKnown ? totalBytes : 0, result);
    const std::uint64_t keysBound = (totalBytes + paths.size()) / kBytesPerKeyedNumber;
    if (!keeper.reserve(sizesKnown ? keysBound : std::min<std::uint64_t>(keysBound, 1u << 20))) {
        result.status = VerifyStatus::OutOfMemory;
        return result;
    }
    const bool keepEveryText = settings.everyRow;

    BatchQueue queue(kQueueDepth);
    if (std::thread::hardware_concurrency() < 2) {
        bool failed = false;
        readLists(
            paths, settings.mode, keepEveryText, queue,
            [&](std::unique_ptr<Batch> batch) {
                failed = !keeper.take(*batch);
                queue.recycle(std::move(batch));
            },
            [&] { return failed; });
        if (failed) result.status = VerifyStatus::OutOfMemory;
        return result;
    }

    std::thread reading([&] {
        readLists(
            paths, settings.mode, keepEveryText, queue,
            [&](std::unique_ptr<Batch> batch) { queue.push(std::move(batch)); },
            [&] { return queue.stopped(); });
        std::unique_ptr<Batch> end = queue.emptyBatch();
        end->last = true;
        queue.push(std::move(end));
    });
    for (;;) {
        std::unique_ptr<Batch> batch = queue.pop();
        if (batch->last) break;
        if (result.status == VerifyStatus::Completed && !keeper.take(*batch)) {
            result.status = VerifyStatus::OutOfMemory;
            queue.stop();
        }
        queue.recycle(std::move(batch));
    }
    reading.join();
    return result;
}

}  // namespace numbrook
