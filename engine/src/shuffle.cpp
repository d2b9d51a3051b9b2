#include "numbrook/shuffle.h"

#include <algorithm>
#include <ctime>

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
            for (std::size_t i = 0; i < kSpillBatch; ++i) {
                head_ = head_ == 0 ? ring_.size() - 1 : head_ - 1;
                ring_[head_] = front_.pop_back();
                ++backCount_;
            }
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
    std::vector<std::uint32_t>& ring_;
    std::size_t head_ = 0;       // the queue's first item
    std::size_t backCount_ = 0;  // items in the queue
};

}  // namespace

void ShuffleBatch(std::vector<std::uint32_t>& items, ShuffleRng& rng,
                  const std::function<void(std::uint64_t moves)>& progress) {
    const std::size_t n = items.size();
    if (n <= 2) return;
    ShuffleList list(items);
    const auto highestDraw = static_cast<std::uint32_t>(std::min<std::size_t>(n - 1, UINT32_MAX));
    const auto move = [&](std::size_t position) {
        const std::uint32_t item = list.takeAt(position);
        list.insertAt(rng.reseedAndDraw(highestDraw) - 1, item);
    };
    for (std::size_t round = 0; round < n; ++round) {
        move(0);
        move(1);
        move(n - 1);
        move(n - 2);
        if (progress && (round + 1) % kProgressRounds == 0) progress(4 * (round + 1));
    }
    list.moveOut();
}

}  // namespace numbrook
