#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NUMBROOK_FRONT_LIST_SSE2 1
#endif

namespace numbrook::detail {

// Running sums of N counts in 16-bit lanes, laid out for vector loads: the
// sum through count i at sums[kFirst + i], and a zero just before it, so the
// sum before count i is sums[kFirst + i - 1] for every i.
template <std::size_t N>
struct RunningSums {
    static constexpr std::size_t kFirst = 8;
    alignas(16) std::array<std::uint16_t, kFirst + N> sums{};

    std::uint16_t before(std::size_t i) const { return sums[kFirst + i - 1]; }
    // How many of the sums are at most `position`: the index of the first
    // count that reaches past it.
    std::size_t countUpTo(std::uint16_t position) const {
#ifdef NUMBROOK_FRONT_LIST_SSE2
        static_assert(N == 32);
        // The sums do not decrease, so the lanes past `position` are a tail:
        // the count is the number of clear bits below the first set one.
        // Signed compares, so both sides are moved by half the range.
        const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
        const __m128i key = _mm_set1_epi16(static_cast<short>(position ^ 0x8000));
        const auto past = [&](std::size_t i) {
            const __m128i v =
                _mm_load_si128(reinterpret_cast<const __m128i*>(sums.data() + kFirst + 8 * i));
            return _mm_cmpgt_epi16(_mm_xor_si128(v, bias), key);
        };
        const auto low =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(past(0), past(1))));
        const auto high =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(past(2), past(3))));
        return static_cast<std::size_t>(std::countr_zero(
            std::uint64_t{low} | std::uint64_t{high} << 16 | std::uint64_t{1} << 32));
#else
        std::size_t count = 0;
        for (std::size_t i = 0; i < N; ++i) count += sums[kFirst + i] <= position ? 1 : 0;
        return count;
#endif
    }

    // Adds `delta` (modulo 2^16) to the sums through count `from` and on.
    // A plain loop over 16-bit lanes, which the compiler turns into vector
    // additions.
    void addFrom(std::size_t from, std::uint16_t delta) {
        const std::uint16_t* mask = kFromMasks.data() + (N - from);
        std::uint16_t* lanes = sums.data() + kFirst;
        for (std::size_t i = 0; i < N; ++i)
            lanes[i] = static_cast<std::uint16_t>(lanes[i] + (mask[i] & delta));
    }

private:
    // N zero lanes, then N all-ones lanes: the N lanes from N - from on
    // select the counts from `from` on.
    static constexpr std::array<std::uint16_t, 2 * N> kFromMasks = [] {
        std::array<std::uint16_t, 2 * N> masks{};
        for (std::size_t i = N; i < 2 * N; ++i) masks[i] = 0xFFFF;
        return masks;
    }();
};

// An ordered list of up to a few tens of thousands of items with cheap
// insertion and removal at any position. Items live in a fixed grid of
// blocks of one flat array: kGroups groups of kGroupBlocks blocks of at most
// kBlockCapacity items. Finding a position counts the groups, then the
// blocks of one group, that end at or before it; those ends are 16-bit
// running sums in a cache line or two each, so the counting and the update
// after an edit are a few vector instructions with no branch that depends
// on the data. Each block keeps its items in a run with room on both sides;
// an edit shifts the shorter side of the run, as a fixed-width copy over a
// margin between the blocks, so the width of the shift costs nothing to
// decide. Taking one of the list's first two items shifts nothing, and the
// running sums are told of such takings later, many at a time. The items
// are spread evenly over the blocks at first; when one block fills up they
// are spread out again, which is rare enough to cost less than one copy per
// insertion. The first and last blocks in use are tracked, so the ends of
// the list are reached without a search.
class FrontList {
public:
    static constexpr std::size_t kGroups = 32;
    static constexpr std::size_t kGroupBlocks = 32;
    static constexpr std::size_t kBlockCapacity = 96;
    static constexpr std::size_t kBlocks = kGroups * kGroupBlocks;
    // Past this many items the blocks could not be refilled with room to
    // spare in each.
    static constexpr std::size_t kMaxItems = kBlocks * kBlockCapacity * 3 / 4;

    FrontList();

    void assign(std::vector<std::uint32_t>::const_iterator first,
                std::vector<std::uint32_t>::const_iterator last);
    std::size_t size() const { return size_; }

    // Every insertion keeps the size at most kMaxItems.
    void insert(std::size_t position, std::uint32_t item) {
        if (position == size_) return push_back(item);
        Location at = locate(position);
        if (sizes_[at.block] == kBlockCapacity) [[unlikely]] {
            relayOut();
            at = locate(position);
        }
        const std::size_t b = at.block;
        std::uint32_t* const place = run(b) + at.offset;
        const std::size_t after = sizes_[b] - at.offset;
        // Shift the items before the new one down when they are fewer, or
        // when the run already reaches the end of the block. Bitwise rather
        // than short-circuit operators and no branch on the side: which side
        // is shorter is a coin toss, so a branch would be mispredicted half
        // the time.
        const bool down = (begins_[b] > 0) & ((at.offset < after) | !roomAtEnd(b));
        const std::size_t d = down ? 1 : 0;
        const std::size_t moved = down ? at.offset : after;
        std::uint32_t* const from = place - d * moved;
        std::uint32_t* const to = from + 1 - 2 * d;
        if (moved <= kShiftWidth) [[likely]] {
            // A fixed-width copy whatever the number of items that must
            // move: what it takes along past the run's end lands in slots no
            // run occupies.
            const std::size_t slack = d * (kShiftWidth - moved);
            copyWindow(to - slack, from - slack);
        } else {
            std::memmove(to, from, moved * sizeof(std::uint32_t));
        }
        place[-static_cast<std::ptrdiff_t>(d)] = item;
        begins_[b] = static_cast<std::uint8_t>(begins_[b] - d);
        grow(b);
    }

    std::uint32_t erase(std::size_t position) {
        // The shuffle takes its items from the very front: one of the first
        // two leaves by moving the first one into its place.
        if (position < 2 && position < sizes_[firstUsed_]) [[likely]] {
            const std::size_t b = firstUsed_;
            std::uint32_t* items = run(b);
            const std::uint32_t item = items[position];
            items[position] = items[0];
            ++begins_[b];
            // The running sums hear of it later, all at once: when the block
            // runs dry, or after a block's worth, so that positions counted
            // past the taken items stay within 16 bits.
            --size_;
            if ((--sizes_[b] == 0) | (++headTaken_ == kBlockCapacity)) [[unlikely]]
                headTakenOrEmptied(b);
            return item;
        }
        return eraseAnywhere(position);
    }

    void push_back(std::uint32_t item);
    std::uint32_t pop_back();
    // Takes the last `count` items (at most size()) into `out`, in order.
    void popBack(std::size_t count, std::vector<std::uint32_t>& out);
    void appendTo(std::vector<std::uint32_t>& out) const;

private:
    // Items at most this far from an edit move with it in one fixed-width
    // copy; each block's slots follow a margin that such a copy may overrun.
    static constexpr std::size_t kShiftWidth = 32;
    static constexpr std::size_t kMargin = kShiftWidth + 1;
    static constexpr std::size_t kStride = kMargin + kBlockCapacity;

    struct Location {
        std::size_t block;
        std::size_t offset;
    };
    Location locate(std::size_t position) const {
        // The running sums still count the items taken from the first block
        // since it was last told: they stand before the position.
        const auto p = static_cast<std::uint16_t>(position + headTaken_);
        const std::size_t group = groupSums_.countUpTo(p);
        const auto inGroup = static_cast<std::uint16_t>(p - groupSums_.before(group));
        const RunningSums<kGroupBlocks>& blocks = blockSums_[group];
        const std::size_t b = blocks.countUpTo(inGroup);
        const std::size_t block = group * kGroupBlocks + b;
        return {block,
                std::size_t{inGroup} - blocks.before(b) - (block == firstUsed_ ? headTaken_ : 0)};
    }
    // Moves kShiftWidth items from `from` to `to`, which may overlap.
    static void copyWindow(std::uint32_t* to, const std::uint32_t* from) {
#ifdef NUMBROOK_FRONT_LIST_SSE2
        static_assert(kShiftWidth == 32);
        const auto in = [from](int i) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from) + i);
        };
        const __m128i v0 = in(0), v1 = in(1), v2 = in(2), v3 = in(3);
        const __m128i v4 = in(4), v5 = in(5), v6 = in(6), v7 = in(7);
        auto* out = reinterpret_cast<__m128i*>(to);
        _mm_storeu_si128(out, v0);
        _mm_storeu_si128(out + 1, v1);
        _mm_storeu_si128(out + 2, v2);
        _mm_storeu_si128(out + 3, v3);
        _mm_storeu_si128(out + 4, v4);
        _mm_storeu_si128(out + 5, v5);
        _mm_storeu_si128(out + 6, v6);
        _mm_storeu_si128(out + 7, v7);
#else
        std::memmove(to, from, kShiftWidth * sizeof(std::uint32_t));
#endif
    }
    void layOut(const std::vector<std::uint32_t>& items);
    void relayOut();
    std::uint32_t eraseAnywhere(std::size_t position);
    void addToSums(std::size_t b, std::uint16_t delta) {
        const std::size_t group = b / kGroupBlocks;
        groupSums_.addFrom(group, delta);
        blockSums_[group].addFrom(b % kGroupBlocks, delta);
    }
    void grow(std::size_t b) {
        addToSums(b, 1);
        ++sizes_[b];
        ++size_;
    }
    void shrink(std::size_t b) {
        addToSums(b, static_cast<std::uint16_t>(-1));
        --size_;
        if (--sizes_[b] == 0) [[unlikely]]
            emptied(b);
    }
    void emptied(std::size_t b);
    void headTakenOrEmptied(std::size_t b);
    void tellHeadTaken();
    std::uint32_t* run(std::size_t b) {
        return slots_.data() + b * kStride + kMargin + begins_[b];
    }
    const std::uint32_t* run(std::size_t b) const {
        return slots_.data() + b * kStride + kMargin + begins_[b];
    }
    bool roomAtEnd(std::size_t b) const {
        return begins_[b] + sizes_[b] < kBlockCapacity;
    }

    std::vector<std::uint32_t> slots_;
    std::vector<std::uint32_t> relaidItems_;  // kept, so laying out afresh allocates nothing
    RunningSums<kGroups> groupSums_;
    std::array<RunningSums<kGroupBlocks>, kGroups> blockSums_;  // within each group
    std::array<std::uint8_t, kBlocks> sizes_{};
    std::array<std::uint8_t, kBlocks> begins_{};  // where each block's run starts
    std::size_t size_ = 0;
    std::size_t firstUsed_ = 0;  // every block before it is empty
    // Items taken from the front of the first block that the running sums
    // still count: taking one is then no update of them.
    std::size_t headTaken_ = 0;
    std::size_t lastUsed_ = 0;  // every block after it is empty
};

}  // namespace numbrook::detail
