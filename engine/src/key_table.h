// The duplicate table of list checking: one 12-byte slot per distinct
// number (its 56-bit key and a 40-bit mark of where it occurred first),
// open addressing with linear probing. Slots come zeroed from the system, so
// a table sized for a large file costs memory only where keys land.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace numbrook::detail {

// The product of two 64-bit words in full, for mapping a hash onto the
// table without a division.
__extension__ using Wide = unsigned __int128;

class KeyTable {
public:
    static constexpr std::uint64_t kMaxKey = (std::uint64_t{1} << 56) - 2;
    static constexpr std::uint64_t kMaxWhere = (std::uint64_t{1} << 40) - 1;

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
        bool ok = false;                 // false: the table could not grow
        bool inserted = false;           // the key is new
        std::uint64_t where = 0;         // the mark given when the key was inserted
        std::uint32_t* count = nullptr;  // occurrences so far (countCopies only)
    };

    // Finds `key` (at most kMaxKey), or inserts it with `where` (at most
    // kMaxWhere).
    [[nodiscard]] Found findOrInsert(std::uint64_t key, std::uint64_t where);

    std::size_t size() const {
        return size_;
    }
    std::size_t capacity() const {
        return capacity_;
    }

private:
    // The key plus one in the low 56 bits of the first eight bytes (0:
    // empty), the mark in their high 8 bits and the last four bytes.
    struct Slot {
        unsigned char bytes[12];
    };
    static constexpr std::uint64_t kKeyMask = (std::uint64_t{1} << 56) - 1;

    static std::uint64_t head(const Slot& slot) {
        std::uint64_t value;
        std::memcpy(&value, slot.bytes, 8);
        return value;
    }
    static std::uint64_t whereOf(const Slot& slot) {
        std::uint32_t high;
        std::memcpy(&high, slot.bytes + 8, 4);
        return std::uint64_t{high} << 8 | head(slot) >> 56;
    }
    static void store(Slot& slot, std::uint64_t keyPlusOne, std::uint64_t where) {
        const std::uint64_t value = keyPlusOne | where << 56;
        const auto high = static_cast<std::uint32_t>(where >> 8);
        std::memcpy(slot.bytes, &value, 8);
        std::memcpy(slot.bytes + 8, &high, 4);
    }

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
