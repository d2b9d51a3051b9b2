// The duplicate table of list checking: one compact slot per distinct
// number (its 56-bit key and where it occurred first), open addressing with
// linear probing. Slots come zeroed from the system, so a table sized for a
// large file costs memory only where keys land.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace numbrook::detail {

// The product of two 64-bit words in full, for mapping a hash onto the
// table without a division.
__extension__ using Wide = unsigned __int128;

class KeyTable {
public:
    struct Slot {
        std::uint64_t keyPlusOne;  // 0: empty
        std::uint64_t where;       // packed by the caller
    };

    // `countCopies`: keep a count per key beside the slots.
    explicit KeyTable(bool countCopies) : countCopies_(countCopies) {}
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;
    ~KeyTable() { release(); }

    // Makes room for about `keys` keys without growing; a smaller table
    // when the system refuses that much. False when not even the smallest
    // table can be had.
    [[nodiscard]] bool reserve(std::uint64_t keys);

    std::size_t home(std::uint64_t key) const {
        const std::uint64_t mixed = key * 0x9E3779B97F4A7C15u;
        return static_cast<std::size_t>((static_cast<Wide>(mixed) * capacity_) >> 64);
    }

    void prefetch(std::uint64_t key) const {
#if defined(__GNUC__)
        __builtin_prefetch(&slots_[home(key)], 1);
#endif
    }

    struct Found {
        Slot* slot = nullptr;            // nullptr: the table could not grow
        std::uint32_t* count = nullptr;  // occurrences so far (countCopies only)
        bool inserted = false;
    };

    // The slot of `key`, inserted with `where` when it is new.
    [[nodiscard]] Found findOrInsert(std::uint64_t key, std::uint64_t where);

    std::size_t size() const {
        return size_;
    }
    std::size_t capacity() const {
        return capacity_;
    }

private:
    bool allocate(std::size_t capacity, Slot*& slots, std::uint32_t*& counts) const;
    bool grow();
    void release();

    bool countCopies_;
    Slot* slots_ = nullptr;
    std::uint32_t* counts_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t maxSize_ = 0;
};

}  // namespace numbrook::detail
