#include "key_table.h"

#include <algorithm>
#include <limits>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace numbrook::detail {
namespace {

constexpr std::size_t kSmallestCapacity = 1024;
// Linear probing stays short up to this load.
constexpr double kMaxLoad = 0.85;

std::size_t maxSizeFor(std::size_t capacity) {
    return static_cast<std::size_t>(static_cast<double>(capacity) * kMaxLoad);
}

}  // namespace

bool KeyTable::allocate(std::size_t capacity, Slot*& slots, std::uint32_t*& counts) const {
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(Slot)) return false;
    // calloc hands large blocks over as untouched zero pages.
    slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (slots == nullptr) return false;
    counts = nullptr;
    if (countCopies_) {
        counts = static_cast<std::uint32_t*>(std::calloc(capacity, sizeof(std::uint32_t)));
        if (counts == nullptr) {
            std::free(slots);
            slots = nullptr;
            return false;
        }
    }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Keys land anywhere: large pages spare the address translation most of
    // its misses. Only a hint; without it the table works the same.
    if (capacity * sizeof(Slot) >= (std::size_t{8} << 20)) {
        const auto begin = reinterpret_cast<std::uintptr_t>(slots);
        const std::uintptr_t page = std::uintptr_t{2} << 20;
        const std::uintptr_t alignedBegin = (begin + page - 1) & ~(page - 1);
        const std::uintptr_t end = begin + capacity * sizeof(Slot);
        if (alignedBegin < end)
            madvise(reinterpret_cast<void*>(alignedBegin), (end - alignedBegin) & ~(page - 1),
                    MADV_HUGEPAGE);
    }
#endif
    return true;
}

bool KeyTable::reserve(std::uint64_t keys) {
    std::uint64_t wanted = std::max<std::uint64_t>(
        kSmallestCapacity, static_cast<std::uint64_t>(static_cast<double>(keys) / kMaxLoad) + 1);
    for (;;) {
        Slot* slots = nullptr;
        std::uint32_t* counts = nullptr;
        if (wanted <= std::numeric_limits<std::size_t>::max() &&
            allocate(static_cast<std::size_t>(wanted), slots, counts)) {
            if (size_ != 0) {
                std::free(slots);
                std::free(counts);
                return true;  // only an empty table is sized ahead
            }
            release();
            slots_ = slots;
            counts_ = counts;
            capacity_ = static_cast<std::size_t>(wanted);
            maxSize_ = maxSizeFor(capacity_);
            return true;
        }
        if (wanted <= kSmallestCapacity) return false;
        wanted = std::max<std::uint64_t>(kSmallestCapacity, wanted / 2);
    }
}

void KeyTable::release() {
    std::free(slots_);
    std::free(counts_);
    slots_ = nullptr;
    counts_ = nullptr;
    capacity_ = size_ = maxSize_ = 0;
}

bool KeyTable::grow() {
    const std::size_t capacity = capacity_ == 0 ? kSmallestCapacity : capacity_ * 2;
    if (capacity < capacity_) return false;
    Slot* slots = nullptr;
    std::uint32_t* counts = nullptr;
    if (!allocate(capacity, slots, counts)) return false;
    Slot* const oldSlots = slots_;
    std::uint32_t* const oldCounts = counts_;
    const std::size_t oldCapacity = capacity_;
    slots_ = slots;
    counts_ = counts;
    capacity_ = capacity;
    maxSize_ = maxSizeFor(capacity);
    for (std::size_t i = 0; i < oldCapacity; ++i) {
        const std::uint64_t keyPlusOne = head(oldSlots[i]) & kKeyMask;
        if (keyPlusOne == 0) continue;
        std::size_t at = home(keyPlusOne - 1);
        while ((head(slots_[at]) & kKeyMask) != 0) at = at + 1 == capacity_ ? 0 : at + 1;
        slots_[at] = oldSlots[i];
        if (counts_ != nullptr) counts_[at] = oldCounts[i];
    }
    std::free(oldSlots);
    std::free(oldCounts);
    return true;
}

KeyTable::Found KeyTable::findOrInsert(std::uint64_t key, std::uint64_t where) {
    if (size_ >= maxSize_ && !grow()) return {};
    const std::uint64_t stored = key + 1;
    std::size_t at = home(key);
    for (;;) {
        Slot& slot = slots_[at];
        const std::uint64_t inSlot = head(slot) & kKeyMask;
        if (inSlot == stored) {
            return {true, false, whereOf(slot), counts_ != nullptr ? &counts_[at] : nullptr};
        }
        if (inSlot == 0) {
            store(slot, stored, where);
            ++size_;
            return {true, true, where, counts_ != nullptr ? &counts_[at] : nullptr};
        }
        at = at + 1 == capacity_ ? 0 : at + 1;
    }
}

}  // namespace numbrook::detail
