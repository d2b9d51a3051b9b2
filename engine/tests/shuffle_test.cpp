/*
 * Checks the engine's list shuffle against a direct reference. shuffleByPlainMoves spells the
 * moves out on a vector; the parameterised test runs it and ShuffleBatch from the same clock
 * pattern and a seed counter of 12345, and requires the same order and the same final counter,
 * then again under several detail::ShuffleTuning settings. Other tests cover lists too short to
 * shuffle, the number of draws, repeatability, the arithmetic of one draw, and detail::SlotSet,
 * whose bit lookups and slot bookkeeping are compared with a plain vector.
 */
#include "numbrook/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

#include "slot_set.h"

namespace numbrook {
namespace {

// The shuffle as a plain list of moves, each one an erase and an insert in
// an array; the engine's version must give the same order.
void shuffleByPlainMoves(std::vector<std::uint32_t>& list, const MillisecondClock& clock,
                         std::uint32_t& seedCounter) {
    const std::size_t n = list.size();
    // Lists of 0, 1 or 2 items return untouched, with no draw and no change to the counter.
    if (n <= 2) return;
    // Each move takes out the item at position, reseeds from the clock plus the counter, advances
    // the counter by seed % 256 + 100, runs one linear congruential step and keeps bits 16 to 30
    // as g; the item goes back at index g % (n - 1), so it never lands at the very end, and since
    // g stays below 32768 no index past 32767 is ever reached.
    const auto move = [&](std::size_t position) {
        const std::uint32_t item = list[position];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(position));
        const std::uint32_t seed = clock() + seedCounter;
        seedCounter = seedCounter + seed % 256 + 100;
        std::uint32_t state = seed;
        state = state * 214013u + 2531011u;
        const std::uint32_t g = (state >> 16) & 0x7FFF;
        const std::uint32_t r = 1 + g % static_cast<std::uint32_t>(n - 1);
        list.insert(list.begin() + (r - 1), item);
    };
    // Each of the n rounds moves the items at positions 0, 1, n-1 and n-2 in that order, 4n draws
    // in all: 12 for three items, as the draw-count test expects.
    for (std::size_t i = 0; i < n; ++i) {
        move(0);
        move(1);
        move(n - 1);
        move(n - 2);
    }
}

// The values 0 to n-1 in order.
std::vector<std::uint32_t> iota(std::size_t n) {
    std::vector<std::uint32_t> v(n);
    std::iota(v.begin(), v.end(), 0u);
    return v;
}

// make builds a fresh clock on each call, so the reference and every engine run start from the
// same clock state instead of sharing one whose readings move on.
struct ClockPattern {
    const char* name;
    std::function<MillisecondClock()> make;
};

// Four clock behaviours: constant, slowly rising with each reading repeated three times, starting
// 256 below the 32-bit wrap so the readings overflow early, and pseudo-random from a fixed seed.
const ClockPattern kClocks[] = {
    {"Frozen", [] { return MillisecondClock([] { return 1000u; }); }},
    {"Ticking", [] { return MillisecondClock([t = 0u]() mutable { return t++ / 3; }); }},
    {"Wrapping", [] { return MillisecondClock([t = 0xFFFFFF00u]() mutable { return t++; }); }},
    {"Jumping",
     [] {
         return MillisecondClock(
             [rng = std::mt19937(7)]() mutable { return static_cast<std::uint32_t>(rng()); });
     }},
};

// The parameters are the list length and an index into kClocks.
class ShuffleOrderTest : public testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST_P(ShuffleOrderTest, MatchesThePlainMoves) {
    const auto [n, clockIndex] = GetParam();
    const ClockPattern& pattern = kClocks[clockIndex];
    std::vector<std::uint32_t> unshuffled = iota(n);
    // Repeated items, as copies make them.
    for (auto& v : unshuffled) v /= 3;
    std::vector<std::uint32_t> expected = unshuffled;
    std::vector<std::uint32_t> actual = unshuffled;

    std::uint32_t expectedCounter = 12345;
    shuffleByPlainMoves(expected, pattern.make(), expectedCounter);
    // Both sides start from the same clock pattern and a counter of 12345.
    ShuffleRng rng(pattern.make(), 12345);
    ShuffleBatch(actual, rng);

    EXPECT_EQ(actual, expected) << pattern.name << ", " << n << " items";
    // The counter must match as well, which shows both sides drew the same number of times from
    // the same seeds.
    EXPECT_EQ(rng.seedCounter(), expectedCounter);

    // The same with the draws made ahead on a second thread whatever the
    // length, with the moves made for this processor and for any x86-64, and
    // in windows of a few moves, which end anywhere in a round.
    struct Tuned {
        const char* name;
        detail::ShuffleTuning tuning;
        std::size_t upTo;  // lists longer than this skip it
    };
    // Designated initialisers leave every other ShuffleTuning field at its default, so each row
    // changes only the settings it names.
    const Tuned tunings[] = {
        {"drawn ahead", {.drawAheadFrom = 0}, SIZE_MAX},
        {"any x86-64", {.drawAheadFrom = 0, .processorSpecific = false}, SIZE_MAX},
        {"windows of 7 moves", {.windowMoves = 7}, 3000},
        {"windows of 5003 moves", {.windowMoves = 5003}, SIZE_MAX},
    };
    for (const Tuned& tuned : tunings) {
        if (n > tuned.upTo) continue;
        std::vector<std::uint32_t> list = unshuffled;
        // Each tuning gets a fresh clock and the same starting counter, so it must reproduce
        // exactly the reference order.
        ShuffleRng tunedRng(pattern.make(), 12345);
        detail::ShuffleBatch(list, tunedRng, {}, tuned.tuning);
        EXPECT_EQ(list, expected) << pattern.name << ", " << n << " items, " << tuned.name;
        EXPECT_EQ(tunedRng.seedCounter(), expectedCounter);
    }
}

// Builds names such as "Ticking_600" from the clock pattern and the length.
std::string shuffleCaseName(const testing::TestParamInfo<std::tuple<std::size_t, int>>& info) {
    return std::string(kClocks[std::get<1>(info.param)].name) + "_" +
           std::to_string(std::get<0>(info.param));
}

// Every clock pattern with lengths around the two-item cut-off and a few larger sizes.
INSTANTIATE_TEST_SUITE_P(ShortLists, ShuffleOrderTest,
                         testing::Combine(testing::Values<std::size_t>(0, 1, 2, 3, 4, 5, 17, 600,
                                                                       3000),
                                          testing::Range(0, 4)),
                         shuffleCaseName);

// Past 32769 items the draws no longer reach the end of the list; past
// 36864 the front part spills into the queue behind it.
INSTANTIATE_TEST_SUITE_P(LongLists, ShuffleOrderTest,
                         testing::Combine(testing::Values<std::size_t>(32768, 32769, 32770, 36000,
                                                                       41000),
                                          testing::Values(1, 3)),
                         shuffleCaseName);

// The zero clock never matters here: a counter still at zero proves no draw was made.
TEST(ShuffleBatch, ShortListsStayAsTheyAre) {
    ShuffleRng rng([] { return 0u; });
    for (std::size_t n = 0; n <= 2; ++n) {
        auto list = iota(n);
        ShuffleBatch(list, rng);
        EXPECT_EQ(list, iota(n));
    }
    EXPECT_EQ(rng.seedCounter(), 0u) << "no draw for lists of two items or fewer";
}

// Three items give 3 rounds of 4 moves; with a constant clock only the draw count and the set of
// items are checked, not the order.
TEST(ShuffleBatch, ThreeItemsMakeTwelveDrawsAndKeepTheirItems) {
    int draws = 0;
    ShuffleRng rng([&] {
        ++draws;
        return 5u;
    });
    auto list = iota(3);
    ShuffleBatch(list, rng);
    EXPECT_EQ(draws, 12);
    auto sorted = list;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, iota(3));
}

// The same constant clock and counter 9 must give the same order twice, and that order must differ
// from the input.
TEST(ShuffleBatch, SameClockAndCounterGiveTheSameOrder) {
    auto a = iota(500), b = iota(500);
    ShuffleRng first([] { return 77u; }, 9), second([] { return 77u; }, 9);
    ShuffleBatch(a, first);
    ShuffleBatch(b, second);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, iota(500));
}

TEST(ShuffleRng, DrawFollowsTheGenerator) {
    // seed = 10 + 0; state = 10 * 214013 + 2531011 = 4671141; g = 71 & 0x7FFF.
    ShuffleRng rng([] { return 10u; });
    // reseedAndDraw(1000) yields 1 + g % 1000, the reference's r with n - 1 = 1000.
    EXPECT_EQ(rng.reseedAndDraw(1000), 1u + 71u % 1000u);
    // The counter starts at zero by default, so it ends at 0 + 10 % 256 + 100 = 110.
    EXPECT_EQ(rng.seedCounter(), 10u % 256u + 100u);
}

// selectInWord(word, k) must give the index of the k-th set bit counting from zero; the loop walks
// bits low to high and checks every set bit, and ANDing two random words makes sparser words. The
// deposit variant is checked only when compiled in and the processor reports BMI2.
TEST(SlotSet, FindsTheBitOfAPositionInAWord) {
    std::mt19937_64 random(11);
    std::vector<std::uint64_t> words{1, 0x8000000000000000u, ~std::uint64_t{0}, 0x00FF00000000FF00u,
                                     0x8000000000000001u};
    for (int i = 0; i < 2000; ++i) words.push_back(random() & random());
    for (const std::uint64_t word : words) {
        unsigned k = 0;
        for (unsigned bit = 0; bit < 64; ++bit) {
            if (!(word >> bit & 1)) continue;
            ASSERT_EQ(detail::selectInWord(word, k), bit) << std::hex << word << " k " << k;
#ifdef NUMBROOK_SLOT_SET_BIT_DEPOSIT
            if (__builtin_cpu_supports("bmi2")) {
                ASSERT_EQ(detail::selectInWordByDeposit(word, k), bit) << std::hex << word;
            }
#endif
            ++k;
        }
    }
}

// model holds the slots in position order and stays sorted, since removals keep the order and
// every added slot is larger than all before it.
TEST(SlotSet, AgreesWithAListOfItsSlots) {
    // Slots taken out by position and put in at the ends, as undoing the
    // shuffle's moves does, across the words and groups of the set.
    std::mt19937 random(5);
    auto set = std::make_unique<detail::SlotSet>();
    std::vector<std::size_t> model(20000);
    std::iota(model.begin(), model.end(), std::size_t{0});
    set->fill(model.size());
    std::size_t end = model.size();
    for (int i = 0; i < 20000; ++i) {
        const std::size_t position = random() % model.size();
        // The slot at a given position must be the model's entry there; add appends end, and
        // addRange appends 700 consecutive slots.
        const auto found = set->find(position, false);
        ASSERT_EQ(found.slot(), model[position]) << "position " << position;
        set->remove(found);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(position));
        if (i % 3 == 0) {
            ASSERT_EQ(set->lastBefore(end), model.back());
            set->add(end);
            model.push_back(end++);
        }
        if (i % 1000 == 0) {
            set->addRange(end, 700);
            for (std::size_t k = 0; k < 700; ++k) model.push_back(end++);
        }
        // nextAfter(0) must be the smallest slot above zero: the second entry while slot 0 is
        // still present, otherwise the first.
        ASSERT_EQ(set->nextAfter(0), model[0] == 0 ? model[1] : model[0]);
    }
    std::vector<std::size_t> visited;
    set->forEach([&](std::size_t slot) { visited.push_back(slot); });
    // forEach must visit the slots in ascending order, matching the sorted model.
    EXPECT_EQ(visited, model);
}

}  // namespace
}  // namespace numbrook
