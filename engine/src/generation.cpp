#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "check_accumulator.h"
#include "numbrook/core.h"
#include "output_buffer.h"
#include "output_session.h"
#include "serial_stepper.h"
#include "system_memory.h"

namespace numbrook {
namespace {

constexpr std::uint64_t kProgressInterval = std::uint64_t{1} << 16;
constexpr std::size_t kLineTemplate = 64;

// The values of a run, one after the other: the start body, then each body
// stepped from the one before. A step that would go below zero ends them.
class ValueSequence {
public:
    ValueSequence(std::string start, int radix, std::int32_t step, Mode mode)
        : stepper_(std::move(start), radix, step), mode_(mode), step_(step) {}

    // The next item (body and check character), or nothing once the values
    // have reached zero. The view stays valid until the next call.
    std::optional<std::string_view> next() {
        if (!started_) {
            started_ = true;
            rebuildItem();
            return std::string_view(item_);
        }
        if (!stepper_.advance()) return std::nullopt;
        if (imeiSum_ && stepper_.steppedInPlace() && stepper_.body().size() == bodyLength_) {
            updateItem();
        } else {
            rebuildItem();
        }
        return std::string_view(item_);
    }

    // How many values after the current item differ from it only in the
    // last body digit (and so the check digit), and the step between them.
    int lastDigitRoom() const {
        return imeiSum_ && item_.size() == bodyLength_ + 1 ? stepper_.lastDigitRoom() : 0;
    }
    std::int32_t step() const { return step_; }
    // The current item's check digit were its last body digit `digit`.
    char checkWithLastDigit(char digit) const {
        const std::size_t last = bodyLength_ - 1;
        return detail::CheckAccumulator::imeiCheck(*imeiSum_ - imeiContribution(item_[last], last) +
                                                   imeiContribution(digit, last));
    }
    // Moves on `steps` values that differ only in the last digit.
    void skipLastDigit(int steps) {
        stepper_.advanceLastDigit(steps);
        updateItem();
    }

private:
    static unsigned imeiContribution(char digit, std::size_t position) {
        return detail::CheckAccumulator::imeiShare(static_cast<unsigned char>(digit),
                                                   position % 2 != 0);
    }

    void rebuildItem() {
        const std::string& body = stepper_.body();
        bodyLength_ = body.size();
        item_.assign(body);
        const char check = detail::CheckCharacter(item_, mode_);
        if (check) item_.push_back(check);
        // A long run of IMEI digit bodies keeps the check sum up to date
        // from the digits that changed, usually one or two.
        imeiSum_.reset();
        if (mode_ == Mode::Imei && check && stepper_.steppedInPlace()) {
            unsigned sum = 0;
            for (std::size_t i = 0; i < body.size(); ++i) sum += imeiContribution(body[i], i);
            imeiSum_ = sum;
        }
    }

    void updateItem() {
        const std::string& body = stepper_.body();
        unsigned sum = *imeiSum_;
        for (std::size_t i = stepper_.keptBefore(); i < bodyLength_; ++i) {
            sum += imeiContribution(body[i], i) - imeiContribution(item_[i], i);
            item_[i] = body[i];
        }
        imeiSum_ = sum;
        item_[bodyLength_] = detail::CheckAccumulator::imeiCheck(sum);
    }

    detail::SerialStepper stepper_;
    Mode mode_;
    std::int32_t step_;
    bool started_ = false;
    std::string item_;
    std::size_t bodyLength_ = 0;
    std::optional<unsigned> imeiSum_;
};

// Lays items out in rows: one space after every item that does not end its
// row (so a short last row ends with a space), CR LF after every row.
class RowWriter {
public:
    RowWriter(detail::OutputBuffer& out, std::int32_t columns) : out_(out), columns_(columns) {}

    void add(std::string_view item) {
        ++written_;
        const bool endsRow = ++column_ == columns_;
        if (endsRow) column_ = 0;
        if (item.size() <= kShortItem) {
            // Items of ordinary length are laid down in one piece.
            char* p = out_.reserve(kShortItem + 2);
            std::memcpy(p, item.data(), item.size());
            p += item.size();
            if (endsRow) {
                p[0] = '\r';
                p[1] = '\n';
            } else {
                p[0] = ' ';
            }
            out_.advance(item.size() + (endsRow ? 2 : 1));
            return;
        }
        out_.append(item);
        out_.append(endsRow ? std::string_view("\r\n") : std::string_view(" "));
    }
    // Closes a short last row.
    void finish() {
        if (column_ > 0) out_.append("\r\n");
        column_ = 0;
    }
    std::uint64_t written() const { return written_; }

private:
    static constexpr std::size_t kShortItem = 62;

    detail::OutputBuffer& out_;
    std::int32_t columns_;
    std::int32_t column_ = 0;
    std::uint64_t written_ = 0;
};

// Every distinct value of a shuffled run, stored once; the batch list itself
// is a list of indexes into it.
class ValueTable {
public:
    void add(std::string_view item) {
        offsets_.push_back(bytes_.size());
        bytes_.append(item);
    }
    std::size_t size() const { return offsets_.size(); }
    std::string_view at(std::uint32_t index) const {
        const std::size_t begin = offsets_[index];
        const std::size_t end = index + 1 < offsets_.size() ? offsets_[index + 1] : bytes_.size();
        return std::string_view(bytes_).substr(begin, end - begin);
    }

private:
    std::string bytes_;
    std::vector<std::size_t> offsets_;
};

RunResult refusedShuffle(RunStatus status, std::uint64_t itemCount) {
    RunResult result;
    result.status = status;
    result.itemsNeeded = itemCount;
    return result;
}

}  // namespace

RunResult generate(const GenerateSettings& settings, OutputTarget& output, ShuffleRng& rng,
                   const Progress& progress) {
    const auto report = [&](std::uint64_t done, std::uint64_t total) {
        if (progress) progress(done, total);
    };
    const std::int32_t count = settings.count;
    const std::int32_t copies = std::max(1, settings.copies);
    const std::int32_t columns = std::max(1, settings.columns);
    const int radix = settings.mode == Mode::Imei ? 10 : 16;

    // With the shuffle every value and copy must be held at once; refuse a
    // list that cannot fit before anything is written.
    const std::uint64_t valueCount = static_cast<std::uint64_t>(std::max(count, 1));
    const std::uint64_t itemCount = valueCount * static_cast<std::uint64_t>(copies);
    if (settings.shuffle && !detail::shuffleFitsInMemory(valueCount, itemCount)) {
        return refusedShuffle(RunStatus::TooLargeToShuffle, itemCount);
    }

    detail::OutputSession session(output);
    if (auto failure = session.open(Operation::Generation)) return *failure;
    detail::OutputBuffer out(session.device(), std::size_t{1} << 20, session.observer());
    RowWriter rows(out, columns);
    ValueSequence values(settings.start, radix, settings.step, settings.mode);
    const std::uint64_t wanted = count > 0 ? static_cast<std::uint64_t>(count) : 0;
    bool reachedZero = false;

    if (!settings.shuffle) {
        // Only the first `count` items are ever written, so they are made as
        // they are written and no list is kept.
        std::uint64_t nextReport = kProgressInterval;
        while (rows.written() < wanted && out.ok()) {
            const auto item = values.next();
            if (!item) {
                reachedZero = true;
                break;
            }
            // A failed write ends the copies too: they may number two billion.
            for (std::int32_t c = 0; c < copies && rows.written() < wanted && out.ok(); ++c) {
                rows.add(*item);
            }
            // The next few values of a decimal run usually differ only in
            // their last two characters: they are made from this one.
            const int room = copies == 1 ? static_cast<int>(std::min<std::uint64_t>(
                                               values.lastDigitRoom(), wanted - rows.written()))
                                         : 0;
            if (room > 0 && item->size() <= kLineTemplate) {
                char line[kLineTemplate];
                std::memcpy(line, item->data(), item->size());
                const std::size_t last = item->size() - 2;
                for (int k = 1; k <= room; ++k) {
                    line[last] = static_cast<char>((*item)[last] + k * values.step());
                    line[last + 1] = values.checkWithLastDigit(line[last]);
                    rows.add(std::string_view(line, item->size()));
                }
                values.skipLastDigit(room);
            }
            if (rows.written() >= nextReport) {
                report(rows.written(), wanted);
                nextReport = rows.written() + kProgressInterval;
            }
        }
    } else {
        try {
            ValueTable table;
            std::vector<std::uint32_t> items;
            items.reserve(itemCount);
            const std::uint64_t totalWork = valueCount + 4 * itemCount + wanted;
            for (std::uint64_t v = 0; v < valueCount; ++v) {
                const auto item = values.next();
                if (!item) {
                    reachedZero = true;
                    break;
                }
                table.add(*item);
                items.insert(items.end(), static_cast<std::size_t>(copies),
                             static_cast<std::uint32_t>(v));
                if ((v + 1) % kProgressInterval == 0) report(v + 1, totalWork);
            }
            ShuffleBatch(items, rng,
                         [&](std::uint64_t moves) { report(valueCount + moves, totalWork); });
            const std::size_t toWrite = std::min<std::uint64_t>(wanted, items.size());
            for (std::size_t i = 0; i < toWrite && out.ok(); ++i) {
                rows.add(table.at(items[i]));
                if ((i + 1) % kProgressInterval == 0) {
                    report(valueCount + 4 * itemCount + i + 1, totalWork);
                }
            }
        } catch (const std::bad_alloc&) {
            out.discard();
            session.cancel();
            return refusedShuffle(RunStatus::OutOfMemory, itemCount);
        }
    }
    rows.finish();

    if (!out.flush() || !session.commit()) {
        RunResult failure = session.writeFailure(Operation::Generation);
        session.cancel();
        return failure;
    }
    RunResult result;
    result.status = reachedZero ? RunStatus::ReachedZero : RunStatus::Completed;
    result.written = rows.written();
    result.file = output.name();
    return result;
}

}  // namespace numbrook
