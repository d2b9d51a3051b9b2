#include "numbrook/shuffle.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "slot_set.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <cpuid.h>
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

// The shuffle, a window of moves at a time. The list is a front part, which
// holds at least the first kHighestDrawnPosition items in a flat array, and
// a queue behind it that is only ever touched at its two ends (items spill
// into it from the front part and leave it from the far end). The queue is
// a ring in the caller's own array, which always has room for it, so a long
// list is not copied into a second one.
//
// Every position a move takes from and puts to is known before the move is
// made: the draws do not depend on the list, and the sizes of the two parts
// follow from the moves alone. So a window of moves is first written down
// as the positions it uses, then undone from the last move back to the
// first on a set of slots in which finding a position is cheap and moves no
// item: the slots in at the window's end are the front part's places then,
// each tagged with its place; undoing a move takes the slot at the position
// the item was put to out of the set and puts a slot in at the position it
// was taken from, carrying the tag along. What is left in, in order, are
// the front part's places at the window's start, each tagged with where its
// item ends up, and one pass carries every item there.
//
// Undoing a move puts slots in only at the ends of the set: at the start of
// the list, or at its end (its last two places, and the items that
// spilled). Slots for the start are kept in, ahead of everything, from the
// beginning (as many as the window takes from there); the positions counted
// skip those not yet handed out. An item that spills within a window is
// known only once the window is made, so a window ends before a move that
// would take one back.
class WindowedShuffle {
public:
    WindowedShuffle(std::vector<std::uint32_t>& items, std::size_t windowMoves, bool deposit)
        : ring_(items),
          windowMoves_(windowMoves),
          deposit_(deposit),
          owners_(detail::SlotSet::kSlots) {
        const std::size_t n = items.size();
        const std::size_t frontCount = std::min(n, kHighestDrawnPosition);
        front_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(frontCount));
        head_ = frontCount % n;
        backCount_ = n - frontCount;
        takenFrom_ = {0, 1, n - 1, n - 2};
    }

    // Writes down the moves from `first` on, up to `last` or as many as a
    // window holds; returns the number written.
    std::uint64_t logWindow(DrawsAhead& draws, std::uint64_t first, std::uint64_t last) {
        std::size_t taken = 0;  // items from the queue
        headTakes_ = 0;
        spills_ = 0;
        std::size_t frontCount = front_.size();
        std::size_t endSlots = 0;  // slots put in at the end of the set
        std::size_t spilled = 0;   // items spilled in this window, still unknown
        const std::uint64_t end = first + std::min<std::uint64_t>(last - first, windowMoves_);
        std::size_t count = 0;
        // After an insertion: the front part's last items spill when it
        // has grown too long.
        const auto inserted = [&](std::uint8_t kind) -> std::uint8_t {
            if (++frontCount <= kHighestDrawnPosition + kSpillBatch) [[likely]]
                return kind;
            frontCount -= kSpillBatch;
            endSlots += kSpillBatch;
            spilled += kSpillBatch;
            ++spills_;
            return kind | kSpilled;
        };
        for (std::uint64_t move = first; move < end; ++move, ++count) {
            // A whole round of a long list, as nearly every round is: the
            // front part's first two items, which bring no refill, then two
            // from the queue's far end, where enough items are known; only
            // these two can make the front part spill.
            while (move % 4 == 0 && end - move >= 4 && frontCount > kHighestDrawnPosition &&
                   backCount_ >= 3 &&
                   headTakes_ + frontCount + endSlots + 8 <= detail::SlotSet::kMaxIn) {
                kinds_[count] = kTakeFirst;
                insertedAt_[count] = static_cast<std::uint16_t>(draws.next() - 1);
                kinds_[count + 1] = kTakeSecond;
                insertedAt_[count + 1] = static_cast<std::uint16_t>(draws.next() - 1);
                headTakes_ += 2;
                for (std::size_t i = 2; i < 4; ++i) {
                    takenItems_[taken++] = takeFromBack(takenFrom_[i]);
                    insertedAt_[count + i] = static_cast<std::uint16_t>(draws.next() - 1);
                    kinds_[count + i] = inserted(kTakeQueued);
                }
                move += 4;
                count += 4;
            }
            if (move == end) break;
            // A move puts one or two more slots in.
            if (headTakes_ + frontCount + endSlots + 2 > detail::SlotSet::kMaxIn) break;
            const std::size_t position = takenFrom_[move % 4];
            std::uint8_t kind = 0;
            if (position >= frontCount) {
                // From the queue's far end: only items that were there when
                // the window began are known.
                const std::size_t needed = position + 1 == ring_.size() ? 1 : 2;
                if (backCount_ < needed) break;
                takenItems_[taken++] = takeFromBack(position);
                kind = kTakeQueued;
            } else {
                const bool refill =
                    frontCount - 1 < kHighestDrawnPosition && backCount_ + spilled > 0;
                // The refill would be an item spilled in this window.
                if (refill && spilled > 0) break;
                if (position < 2) {
                    kind = position == 0 ? kTakeFirst : kTakeSecond;
                    ++headTakes_;
                } else {
                    kind = position + 1 == frontCount ? kTakeLast : kTakeSecondLast;
                    ++endSlots;
                }
                if (refill) {
                    kind |= kRefilled;
                    takenItems_[taken++] = ring_[head_];
                    head_ = next(head_);
                    --backCount_;
                } else {
                    --frontCount;
                }
            }
            insertedAt_[count] = static_cast<std::uint16_t>(draws.next() - 1);
            kinds_[count] = inserted(kind);
        }
        loggedMoves_ = count;
        takenCount_ = taken;
        frontAtEnd_ = frontCount;
        return count;
    }

    // Makes the moves written down.
    [[gnu::always_inline]] inline void applyWindow() {
        const std::size_t kept = frontAtEnd_;
        moved_.resize(kept + spills_ * kSpillBatch);
        std::size_t headFree = headTakes_;  // slots before it are in, not yet handed out
        std::size_t endFree = headFree + kept;
        slots_.fill(endFree);
        for (std::size_t i = 0; i < kept; ++i)
            owners_[headFree + i] = static_cast<std::uint16_t>(i);
        std::size_t spillTo = moved_.size();
        std::size_t takenLeft = takenCount_;
        for (std::size_t i = loggedMoves_; i-- > 0;) {
            const std::uint8_t kind = kinds_[i];
            if (kind & kSpilled) [[unlikely]] {
                spillTo -= kSpillBatch;
                for (std::size_t k = 0; k < kSpillBatch; ++k)
                    owners_[endFree + k] = static_cast<std::uint16_t>(spillTo + k);
                slots_.addRange(endFree, kSpillBatch);
                endFree += kSpillBatch;
            }
            // Where the moved item ends up: the tag of the slot it was put to.
            const detail::SlotSet::Found found = slots_.find(insertedAt_[i] + headFree, deposit_);
            const std::uint16_t owner = owners_[found.slot()];
            slots_.remove(found);
            if (kind & kRefilled) [[unlikely]] {
                const std::size_t last = slots_.lastBefore(endFree);
                moved_[owners_[last]] = takenItems_[--takenLeft];
                slots_.remove(last);
            }
            switch (kind & kTakeMask) {
                case kTakeFirst:
                    owners_[--headFree] = owner;
                    break;
                case kTakeSecond: {
                    --headFree;
                    const std::size_t first = slots_.nextAfter(headFree);
                    owners_[headFree] = owners_[first];
                    owners_[first] = owner;
                    break;
                }
                case kTakeQueued:
                    moved_[owner] = takenItems_[--takenLeft];
                    break;
                case kTakeLast:
                    slots_.add(endFree);
                    owners_[endFree++] = owner;
                    break;
                default: {  // kTakeSecondLast
                    const std::size_t last = slots_.lastBefore(endFree);
                    slots_.add(endFree);
                    owners_[endFree++] = owners_[last];
                    owners_[last] = owner;
                    break;
                }
            }
        }
        const std::uint32_t* from = front_.data();
        slots_.forEach([&](std::size_t slot) { moved_[owners_[slot]] = *from++; });
        // The spilled items join the queue at its start, the latest first.
        for (std::size_t spill = 0; spill < spills_; ++spill) {
            const std::uint32_t* batch = moved_.data() + kept + spill * kSpillBatch;
            for (std::size_t k = kSpillBatch; k-- > 0;) {
                head_ = head_ == 0 ? ring_.size() - 1 : head_ - 1;
                ring_[head_] = batch[k];
            }
            backCount_ += kSpillBatch;
        }
        moved_.resize(kept);
        front_.swap(moved_);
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
        std::copy(front_.begin(), front_.end(), ring_.begin());
    }

private:
    // What a move took, and what came with it, in a byte.
    static constexpr std::uint8_t kTakeFirst = 0;       // from the front part: its first item,
    static constexpr std::uint8_t kTakeSecond = 1;      // its second,
    static constexpr std::uint8_t kTakeLast = 2;        // its last,
    static constexpr std::uint8_t kTakeSecondLast = 3;  // the one before its last;
    static constexpr std::uint8_t kTakeQueued = 4;      // from the queue's far end
    static constexpr std::uint8_t kTakeMask = 7;
    // The queue's first item went to the front part's end after the take.
    static constexpr std::uint8_t kRefilled = 8;
    // The front part's last kSpillBatch items went to the queue's start
    // after the insertion.
    static constexpr std::uint8_t kSpilled = 16;

    std::size_t next(std::size_t i) const { return i + 1 == ring_.size() ? 0 : i + 1; }
    std::uint32_t& backSlot(std::size_t index) {
        const std::size_t at = head_ + index;
        return ring_[at >= ring_.size() ? at - ring_.size() : at];
    }
    // One of the last two items, from the queue: the last leaves, or takes
    // the place of the one before it, which leaves.
    std::uint32_t takeFromBack(std::size_t position) {
        --backCount_;
        const std::uint32_t last = backSlot(backCount_);
        if (position + 1 == ring_.size()) return last;
        std::uint32_t& second = backSlot(backCount_ - 1);
        const std::uint32_t item = second;
        second = last;
        return item;
    }

    std::vector<std::uint32_t>& ring_;
    std::size_t head_ = 0;       // the queue's first item
    std::size_t backCount_ = 0;  // items in the queue
    std::vector<std::uint32_t> front_;
    std::array<std::size_t, 4> takenFrom_{};  // the positions each round takes from
    const std::size_t windowMoves_;
    const bool deposit_;  // the processor's bit deposit is fast

    // The window written down: a move grows the slots in by at least one.
    static constexpr std::size_t kWindowMoves = detail::SlotSet::kMaxIn;
    std::vector<std::uint8_t> kinds_ = std::vector<std::uint8_t>(kWindowMoves);
    std::vector<std::uint16_t> insertedAt_ = std::vector<std::uint16_t>(kWindowMoves);
    std::vector<std::uint32_t> takenItems_ = std::vector<std::uint32_t>(2 * kWindowMoves);
    std::size_t loggedMoves_ = 0;
    std::size_t takenCount_ = 0;
    std::size_t frontAtEnd_ = 0;
    std::size_t headTakes_ = 0;
    std::size_t spills_ = 0;

    detail::SlotSet slots_;
    std::vector<std::uint16_t> owners_;  // per slot: where its item ends up
    std::vector<std::uint32_t> moved_;   // the front part being made, then the spilled items
};

// The windows, written once and made twice: for any x86-64 processor, and
// for those with AVX2 and the bit-manipulation instructions (x86-64-v3),
// which the compiler uses for the slot set's steps once they are inlined
// into that copy. Only code made for a processor runs on it: the second
// copy is a function of its own with the target attribute, called only
// when the processor says it has those instructions.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define NUMBROOK_SHUFFLE_X86_64_V3 1
#endif

[[gnu::always_inline]] inline void makeMoves(WindowedShuffle& shuffle, DrawsAhead& draws,
                                             std::size_t n, const Progress& progress) {
    const std::uint64_t moves = 4 * std::uint64_t{n};
    std::uint64_t reported = 0;  // rounds
    for (std::uint64_t done = 0; done < moves;) {
        done += shuffle.logWindow(draws, done, moves);
        shuffle.applyWindow();
        if (!progress) continue;
        while (reported + kProgressRounds <= done / 4) {
            reported += kProgressRounds;
            progress(4 * reported);
        }
    }
}

void makeMovesAnyX86(WindowedShuffle& shuffle, DrawsAhead& draws, std::size_t n,
                     const Progress& progress) {
    makeMoves(shuffle, draws, n, progress);
}

#ifdef NUMBROOK_SHUFFLE_X86_64_V3
[[gnu::target("arch=x86-64-v3")]] void makeMovesX86V3(WindowedShuffle& shuffle, DrawsAhead& draws,
                                                      std::size_t n, const Progress& progress) {
    makeMoves(shuffle, draws, n, progress);
}
#endif

// BMI2's bit deposit is one instruction on Intel's processors and on AMD's
// from family 19h (Zen 3) on; earlier AMD processors run it as a long
// microcoded sequence, slower than counting the bits by hand.
bool hasFastBitDeposit() {
#if defined(__GNUC__) && defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__builtin_cpu_supports("bmi2") || !__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return false;
    const bool intel = ebx == 0x756e6547 && edx == 0x49656e69 && ecx == 0x6c65746e;  // GenuineIntel
    const bool amd = ebx == 0x68747541 && edx == 0x69746e65 && ecx == 0x444d4163;    // AuthenticAMD
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    unsigned family = (eax >> 8) & 0xF;
    if (family == 0xF) family += (eax >> 20) & 0xFF;
    return intel || (amd && family >= 0x19);
#else
    return false;
#endif
}

}  // namespace

namespace detail {

void ShuffleBatch(std::vector<std::uint32_t>& items, ShuffleRng& rng, const Progress& progress,
                  const ShuffleTuning& tuning) {
    const std::size_t n = items.size();
    if (n <= 2) return;
    WindowedShuffle shuffle(items, std::max<std::size_t>(1, tuning.windowMoves),
                            tuning.processorSpecific && hasFastBitDeposit());
    const auto highestDraw = static_cast<std::uint32_t>(std::min<std::size_t>(n - 1, UINT32_MAX));
    DrawsAhead draws(rng, highestDraw, 4 * std::uint64_t{n}, n >= tuning.drawAheadFrom);
#ifdef NUMBROOK_SHUFFLE_X86_64_V3
    if (tuning.processorSpecific && __builtin_cpu_supports("x86-64-v3")) {
        makeMovesX86V3(shuffle, draws, n, progress);
    } else {
        makeMovesAnyX86(shuffle, draws, n, progress);
    }
#else
    makeMovesAnyX86(shuffle, draws, n, progress);
#endif
    shuffle.moveOut();
}

}  // namespace detail

void ShuffleBatch(std::vector<std::uint32_t>& items, ShuffleRng& rng,
                  const std::function<void(std::uint64_t moves)>& progress) {
    detail::ShuffleBatch(items, rng, progress, {});
}

}  // namespace numbrook
