#include "numbrook/shuffle.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "front_list.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace numbrook {

std::uint32_t MillisecondsSinceStart() {
#if defined(_WIN32)
    // The tick count: milliseconds since Windows started, wrapping at 32 bits
    // after 49.7 days, read from shared memory without a system call.
    return static_cast<std::uint32_t>(GetTickCount());
#else
    // A shuffle reads the clock before every draw, tens of millions of times
    // in a long run; the coarse clock is read without a hardware counter and
    // still moves on every few milliseconds, like the tick counts of other
    // desktops.
    timespec now{};
#ifdef CLOCK_MONOTONIC_COARSE
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
#endif
}

ShuffleRng::ShuffleRng(MillisecondClock clock, std::uint32_t seedCounter)
    : clock_(std::move(clock)), seedCounter_(seedCounter) {}

std::uint32_t ShuffleRng::reseedAndDraw(std::uint32_t m) {
    const std::uint32_t seed = clock_() + seedCounter_;
    seedCounter_ += seed % 256 + 100;
    const std::uint32_t state = seed * 214013u + 2531011u;
    const std::uint32_t g = (state >> 16) & 0x7FFFu;
    // Past the generator's range the draw is the value itself: no division
    // for the long lists.
    return 1 + (m > 0x7FFFu ? g : g % m);
}

namespace {

// Every draw lands at a position of at most this, so only the front of a
// long list ever receives items.
constexpr std::size_t kHighestDrawnPosition = 32768;
constexpr std::size_t kProgressRounds = 16384;

// Items spill from the front part to the rest in batches of this many, so
// that most insertions move nothing between the two.
constexpr std::size_t kSpillBatch = 4096;
static_assert(kHighestDrawnPosition + kSpillBatch + 1 <= detail::FrontList::kMaxItems,
              "the front part must fit the front list");

// The list as the shuffle sees it: at least the first kHighestDrawnPosition
// items in a structure that inserts and removes anywhere cheaply, the rest in
// a queue that is only ever touched at its two ends (items spill into it from
// the front part and leave it from the far end). The queue is a ring in the
// caller's own array, which always has room for it, so a long list is not
// copied into a second one.
class ShuffleList {
public:
    explicit ShuffleList(std::vector<std::uint32_t>& items) : ring_(items) {
        const std::size_t frontCount = std::min(items.size(), kHighestDrawnPosition);
        front_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(frontCount));
        head_ = frontCount % ring_.size();
        backCount_ = ring_.size() - frontCount;
    }

    std::size_t size() const { return front_.size() + backCount_; }

    // Positions count from 0 here.
    std::uint32_t takeAt(std::size_t position) {
        if (position >= front_.size()) {
            // Only the last two positions are ever taken from the back part.
            const std::uint32_t last = popBack();
            if (position == size()) return last;
            std::uint32_t& second = backSlot(backCount_ - 1);
            const std::uint32_t item = second;
            second = last;
            return item;
        }
        const std::uint32_t item = front_.erase(position);
        if (front_.size() < kHighestDrawnPosition && backCount_ > 0) {
            front_.push_back(ring_[head_]);
            head_ = next(head_);
            --backCount_;
        }
        return item;
    }

    void insertAt(std::size_t position, std::uint32_t item) {
        front_.insert(position, item);
        if (front_.size() > kHighestDrawnPosition + kSpillBatch) {
            front_.popBack(kSpillBatch, spilled_);
            for (std::size_t i = kSpillBatch; i-- > 0;) {
                head_ = head_ == 0 ? ring_.size() - 1 : head_ - 1;
                ring_[head_] = spilled_[i];
            }
            backCount_ += kSpillBatch;
        }
    }

    // Lays the list out in the caller's array, in order.
    void moveOut() {
        // The ring's free slots are exactly as many as the front part holds:
        // turn the array so that they come first, then fill them.
        const std::size_t n = ring_.size();
        const std::size_t frontCount = front_.size();
        const std::size_t newFirst = (head_ + n - frontCount % n) % n;
        std::rotate(ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(newFirst),
                    ring_.end());
        std::vector<std::uint32_t> front;
        front.reserve(frontCount);
        front_.appendTo(front);
        std::copy(front.begin(), front.end(), ring_.begin());
    }

private:
    std::size_t next(std::size_t i) const { return i + 1 == ring_.size() ? 0 : i + 1; }
    std::uint32_t& backSlot(std::size_t index) {
        const std::size_t at = head_ + index;
        return ring_[at >= ring_.size() ? at - ring_.size() : at];
    }
    std::uint32_t popBack() {
        --backCount_;
        return backSlot(backCount_);
    }

    detail::FrontList front_;
    std::vector<std::uint32_t> spilled_;
    std::vector<std::uint32_t>& ring_;
    std::size_t head_ = 0;       // the queue's first item
    std::size_t backCount_ = 0;  // items in the queue
};

// The draws of a shuffle, made a chunk at a time, ahead on a second thread
// where there is one. A draw depends on the clock and the seed counter only,
// never on the list, so one core can make them while the other moves the
// items; they come out in the order they were made.
class DrawsAhead {
public:
    DrawsAhead(ShuffleRng& rng, std::uint32_t highest, std::uint64_t count, bool ahead)
        : rng_(rng), highest_(highest), left_(count) {
        if (!ahead) return;
        try {
            maker_ = std::thread([this] { makeDraws(); });
        } catch (const std::system_error&) {
        }
    }
    DrawsAhead(const DrawsAhead&) = delete;
    DrawsAhead& operator=(const DrawsAhead&) = delete;
    ~DrawsAhead() {
        if (!maker_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        maker_.join();
    }

    // From 1 to the highest draw.
    std::uint32_t next() {
        if (at_ == end_) [[unlikely]]
            takeChunk();
        return *at_++;
    }

private:
    static constexpr std::size_t kChunkDraws = 16384;
    static constexpr std::size_t kChunks = 4;

    using Chunk = std::array<std::uint32_t, kChunkDraws>;

    // Fills the front of `draws` with the next draws; how many.
    std::size_t makeChunk(Chunk& draws) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left_, kChunkDraws));
        for (std::size_t i = 0; i < count; ++i) draws[i] = rng_.reseedAndDraw(highest_);
        left_ -= count;
        return count;
    }

    void makeDraws() {
        for (std::uint64_t chunk = 0; left_ > 0; ++chunk) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || chunk - taken_ < kChunks; });
                if (stopping_) return;
            }
            const std::size_t count = makeChunk(chunks_[chunk % kChunks]);
            {
                const std::lock_guard lock(mutex_);
                made_ = chunk + 1;
                sizes_[chunk % kChunks] = count;
            }
            changed_.notify_all();
        }
    }

    void takeChunk() {
        if (!maker_.joinable()) {
            // No second thread: the next chunk is made here and now.
            at_ = chunks_[0].data();
            end_ = at_ + makeChunk(chunks_[0]);
            return;
        }
        std::unique_lock lock(mutex_);
        if (end_ != nullptr) ++taken_;  // the chunk just used up is free again
        changed_.notify_all();
        changed_.wait(lock, [&] { return made_ > taken_; });
        const std::size_t index = taken_ % kChunks;
        at_ = chunks_[index].data();
        end_ = at_ + sizes_[index];
    }

    ShuffleRng& rng_;
    const std::uint32_t highest_;
    std::uint64_t left_;  // draws still to make; the making thread's own

    std::array<Chunk, kChunks> chunks_;
    std::array<std::size_t, kChunks> sizes_{};
    const std::uint32_t* at_ = nullptr;
    const std::uint32_t* end_ = nullptr;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t made_ = 0;   // chunks made
    std::uint64_t taken_ = 0;  // chunks used up
    bool stopping_ = false;
    std::thread maker_;
};

using Progress = std::function<void(std::uint64_t moves)>;

// The n rounds of moves, written once and made twice: for any x86-64
// processor, and for those with AVX2 and the bit-manipulation instructions
// (x86-64-v3), which the compiler uses for the front list's steps once they
// are inlined into that copy. Only code made for a processor runs on it: the
// second copy is a function of its own with the target attribute, called
// only when the processor says it has those instructions.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define NUMBROOK_SHUFFLE_X86_64_V3 1
#endif

[[gnu::always_inline]] inline void moveRounds(ShuffleList& list, DrawsAhead& draws, std::size_t n,
                                              const Progress& progress) {
    const std::array<std::size_t, 4> taken{0, 1, n - 1, n - 2};
    for (std::size_t round = 0; round < n; ++round) {
        for (const std::size_t position : taken) {
            const std::uint32_t item = list.takeAt(position);
            list.insertAt(draws.next() - 1, item);
        }
        if (progress && (round + 1) % kProgressRounds == 0) progress(4 * (round + 1));
    }
}

void moveRoundsAnyX86(ShuffleList& list, DrawsAhead& draws, std::size_t n,
                      const Progress& progress) {
    moveRounds(list, draws, n, progress);
}

#ifdef NUMBROOK_SHUFFLE_X86_64_V3
[[gnu::target("arch=x86-64-v3")]] void moveRoundsX86V3(ShuffleList& list, DrawsAhead& draws,
                                                       std::size_t n, const Progress& progress) {
    moveRounds(list, draws, n, progress);
}
#endif

}  // namespace

namespace detail {

void ShuffleBatch(std::vector<std::uint32_t>& items, ShuffleRng& rng, const Progress& progress,
                  const ShuffleTuning& tuning) {
    const std::size_t n = items.size();
    if (n <= 2) return;
    ShuffleList list(items);
    const auto highestDraw = static_cast<std::uint32_t>(std::min<std::size_t>(n - 1, UINT32_MAX));
    DrawsAhead draws(rng, highestDraw, 4 * std::uint64_t{n}, n >= tuning.drawAheadFrom);
#ifdef NUMBROOK_SHUFFLE_X86_64_V3
    if (tuning.processorSpecific && __builtin_cpu_supports("x86-64-v3")) {
        moveRoundsX86V3(list, draws, n, progress);
    } else {
        moveRoundsAnyX86(list, draws, n, progress);
    }
#else
    moveRoundsAnyX86(list, draws, n, progress);
#endif
    list.moveOut();
}

}  // namespace detail

void ShuffleBatch(std::vector<std::uint32_t>& items, ShuffleRng& rng,
                  const std::function<void(std::uint64_t moves)>& progress) {
    detail::ShuffleBatch(items, rng, progress, {});
}

}  // namespace numbrook
