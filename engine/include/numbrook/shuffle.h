#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "numbrook/check_digit.h"

namespace numbrook {

// Milliseconds since the system started, wrapping at 32 bits.
using MillisecondClock = std::function<std::uint32_t()>;
std::uint32_t MillisecondsSinceStart();

// The shuffle's random source: a linear congruential generator reseeded
// from the millisecond clock and a process-wide seed counter before every
// draw. The counter is what tells apart draws made in the same millisecond.
class ShuffleRng {
public:
    explicit ShuffleRng(MillisecondClock clock = MillisecondsSinceStart,
                        std::uint32_t seedCounter = 0);

    // Reseeds, then draws an integer from 1 to m (m >= 1).
    std::uint32_t reseedAndDraw(std::uint32_t m);
    std::uint32_t seedCounter() const { return seedCounter_; }

private:
    MillisecondClock clock_;
    std::uint32_t seedCounter_;
};

// Reorders `items` in place: n times, the items at positions 1 and 2, then
// those at positions n and n-1, are each taken out and put back at a drawn
// position from 1 to n-1. Lists of two items or fewer stay as they are.
// `progress`, when given, hears the number of moves made now and then (a
// shuffle makes four moves per item).
void ShuffleBatch(std::vector<std::uint32_t>& items, ShuffleRng& rng,
                  const std::function<void(std::uint64_t moves)>& progress = {});

namespace detail {
struct ShuffleTuning {
    // Lists at least this long have their draws made ahead on a second
    // thread.
    std::size_t drawAheadFrom = 65536;
    // On x86-64, the moves made with the instructions of x86-64-v3
    // processors when the processor has them; false keeps to those of any
    // x86-64.
    bool processorSpecific = true;
    // At most this many moves are written down, then made, at a time.
    std::size_t windowMoves = SIZE_MAX;
};
// As above, tuned.
void ShuffleBatch(std::vector<std::uint32_t>& items, ShuffleRng& rng,
                  const std::function<void(std::uint64_t moves)>& progress,
                  const ShuffleTuning& tuning);
}  // namespace detail

}  // namespace numbrook
