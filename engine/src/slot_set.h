#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define NUMBROOK_SLOT_SET_SSE2 1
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
#ifdef NUMBROOK_SLOT_SET_SSE2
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

// kBitOfByte[b][k]: the place of the k-th set bit of byte b.
inline constexpr auto kBitOfByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned k = 0;
        for (unsigned bit = 0; bit < 8; ++bit)
            if (b & (1u << bit)) table[b][k++] = static_cast<std::uint8_t>(bit);
    }
    return table;
}();

// The place of the k-th set bit (from 0) of a word that has more than k.
// Counts per byte, summed by one multiplication, find the byte; a table
// finds the bit in it. No instruction beyond those of any x86-64 (the one
// that does this in hardware is slow on some processors that have it).
inline unsigned selectInWord(std::uint64_t word, unsigned k) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::uint64_t counts = word - ((word >> 1) & 0x5555555555555555u);
    counts = (counts & 0x3333333333333333u) + ((counts >> 2) & 0x3333333333333333u);
    counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    // Byte i: the set bits in bytes 0 to i; at most 64, so no carry between
    // bytes here or in the comparison below.
    const std::uint64_t through = counts * kOnes;
    // The bytes whose running count is at most k all come before the one
    // that holds the bit.
    const std::uint64_t atMost = ((k * kOnes) | kHighs) - through;
    const auto byte = static_cast<unsigned>(std::popcount(atMost & kHighs));
    const auto before = static_cast<unsigned>(((through << 8) >> (8 * byte)) & 0xFF);
    return 8 * byte + kBitOfByte[(word >> (8 * byte)) & 0xFF][k - before];
}

#if defined(__GNUC__) && defined(__x86_64__)
#define NUMBROOK_SLOT_SET_BIT_DEPOSIT 1
// As selectInWord, in two instructions, with the bit-deposit instruction of
// BMI2: only for processors that have it and make it fast. Written out, as
// only the code of processors that have BMI2 may use it otherwise.
inline unsigned selectInWordByDeposit(std::uint64_t word, unsigned k) {
    std::uint64_t bit;
    asm("pdep %2, %1, %0" : "=r"(bit) : "r"(std::uint64_t{1} << k), "r"(word));
    return static_cast<unsigned>(std::countr_zero(bit));
}
#endif

// A set of up to kSlots slots, each in or out, that finds the slot of the
// k-th one in (its position) in a few steps: the slots are bits of words,
// and 16-bit running sums count the bits of the groups and of the words of
// each group, as above.
class SlotSet {
public:
    static constexpr std::size_t kGroups = 32;
    static constexpr std::size_t kGroupWords = 32;
    static constexpr std::size_t kWords = kGroups * kGroupWords;
    static constexpr std::size_t kSlots = kWords * 64;
    // The running sums count up to this many slots in.
    static constexpr std::size_t kMaxIn = 0xFFFF;

    struct Found {
        std::size_t word;
        unsigned bit;
        std::size_t slot() const { return word * 64 + bit; }
    };

    // Slots [0, count) in, the rest out.
    void fill(std::size_t count) {
        words_.fill(0);
        addRange(0, count);
    }
    // Puts slots [first, first + count) in; they were all out.
    void addRange(std::size_t first, std::size_t count) {
        for (std::size_t slot = first; slot < first + count;) {
            const std::size_t inWord = std::min<std::size_t>(64 - slot % 64, first + count - slot);
            const std::uint64_t bits =
                inWord == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inWord) - 1;
            words_[slot / 64] |= bits << (slot % 64);
            slot += inWord;
        }
        recount();
    }

    // The slot at `position` among those in (there are more than that).
    // `deposit`: the processor has a fast bit-deposit instruction.
    Found find(std::size_t position, bool deposit) const {
        const auto p = static_cast<std::uint16_t>(position);
        const std::size_t group = groupSums_.countUpTo(p);
        const auto inGroup = static_cast<std::uint16_t>(p - groupSums_.before(group));
        const RunningSums<kGroupWords>& words = wordSums_[group];
        const std::size_t w = words.countUpTo(inGroup);
        const std::size_t word = group * kGroupWords + w;
        const auto k = static_cast<unsigned>(inGroup - words.before(w));
#ifdef NUMBROOK_SLOT_SET_BIT_DEPOSIT
        if (deposit) return {word, selectInWordByDeposit(words_[word], k)};
#endif
        return {word, selectInWord(words_[word], k)};
    }
    // Takes out a slot that is in. The running sums hear of it by the word
    // alone, so their update need not wait for the bit to be found.
    void remove(Found found) {
        words_[found.word] &= ~(std::uint64_t{1} << found.bit);
        addToSums(found.word, static_cast<std::uint16_t>(-1));
    }
    void remove(std::size_t slot) {
        remove(Found{slot / 64, static_cast<unsigned>(slot % 64)});
    }
    void add(std::size_t slot) {
        words_[slot / 64] |= std::uint64_t{1} << (slot % 64);
        addToSums(slot / 64, 1);
    }

    // The first slot in after `slot`; there is one.
    std::size_t nextAfter(std::size_t slot) const {
        std::size_t w = (slot + 1) / 64;
        std::uint64_t bits = words_[w] & (~std::uint64_t{0} << ((slot + 1) % 64));
        while (bits == 0) bits = words_[++w];
        return w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
    }
    // The last slot in before `slot`; there is one.
    std::size_t lastBefore(std::size_t slot) const {
        std::size_t w = (slot - 1) / 64;
        std::uint64_t bits = words_[w] & (~std::uint64_t{0} >> (63 - (slot - 1) % 64));
        while (bits == 0) bits = words_[--w];
        return w * 64 + 63 - static_cast<std::size_t>(std::countl_zero(bits));
    }

    // Calls `visit` with every slot in, in order.
    template <typename Visit>
    void forEach(Visit&& visit) const {
        for (std::size_t w = 0; w < kWords; ++w) {
            for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
                visit(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }

private:
    void addToSums(std::size_t word, std::uint16_t delta) {
        const std::size_t group = word / kGroupWords;
        groupSums_.addFrom(group, delta);
        wordSums_[group].addFrom(word % kGroupWords, delta);
    }
    void recount() {
        std::uint16_t total = 0;
        for (std::size_t g = 0; g < kGroups; ++g) {
            std::uint16_t inGroup = 0;
            for (std::size_t w = 0; w < kGroupWords; ++w) {
                inGroup = static_cast<std::uint16_t>(inGroup +
                                                     std::popcount(words_[g * kGroupWords + w]));
                wordSums_[g].sums[RunningSums<kGroupWords>::kFirst + w] = inGroup;
            }
            total = static_cast<std::uint16_t>(total + inGroup);
            groupSums_.sums[RunningSums<kGroups>::kFirst + g] = total;
        }
    }

    std::array<std::uint64_t, kWords> words_{};
    RunningSums<kGroups> groupSums_;
    std::array<RunningSums<kGroupWords>, kGroups> wordSums_;
};

}  // namespace numbrook::detail
