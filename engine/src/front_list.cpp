#include "front_list.h"

#include <algorithm>
#include <cstring>

namespace numbrook::detail {

namespace {

constexpr std::size_t kSpareBlocks = 2;

}  // namespace

FrontList::FrontList() : slots_(kBlocks * kStride + kMargin) {
    relaidItems_.reserve(kMaxItems);
    layOut({});
}

void FrontList::assign(std::vector<std::uint32_t>::const_iterator first,
                       std::vector<std::uint32_t>::const_iterator last) {
    layOut(std::vector<std::uint32_t>(first, last));
}

void FrontList::layOut(const std::vector<std::uint32_t>& items) {
    size_ = items.size();
    // Blocks take equal shares from the first one on; a few spare blocks at
    // the end keep room for items that arrive there.
    const std::size_t fill =
        std::max<std::size_t>(1, (size_ + kBlocks - kSpareBlocks - 1) / (kBlocks - kSpareBlocks));
    const auto begin = static_cast<std::uint8_t>((kBlockCapacity - fill) / 2);
    std::size_t first = 0;
    for (std::size_t b = 0; b < kBlocks; ++b) {
        const std::size_t n = first < size_ ? std::min(fill, size_ - first) : 0;
        begins_[b] = begin;
        sizes_[b] = static_cast<std::uint8_t>(n);
        // Slots outside the blocks' runs are never read: no need to clear them.
        if (n > 0) std::memcpy(run(b), items.data() + first, n * sizeof(std::uint32_t));
        first += n;
    }
    std::uint16_t total = 0;
    for (std::size_t g = 0; g < kGroups; ++g) {
        std::uint16_t inGroup = 0;
        for (std::size_t b = 0; b < kGroupBlocks; ++b) {
            inGroup = static_cast<std::uint16_t>(inGroup + sizes_[g * kGroupBlocks + b]);
            blockSums_[g].sums[RunningSums<kGroupBlocks>::kFirst + b] = inGroup;
        }
        total = static_cast<std::uint16_t>(total + inGroup);
        groupSums_.sums[RunningSums<kGroups>::kFirst + g] = total;
    }
    firstUsed_ = 0;
    headTaken_ = 0;
    lastUsed_ = size_ == 0 ? 0 : (size_ - 1) / fill;
}

void FrontList::relayOut() {
    relaidItems_.clear();
    appendTo(relaidItems_);
    layOut(relaidItems_);
}

void FrontList::tellHeadTaken() {
    addToSums(firstUsed_, static_cast<std::uint16_t>(-headTaken_));
    headTaken_ = 0;
}

void FrontList::headTakenOrEmptied(std::size_t b) {
    if (sizes_[b] == 0) {
        emptied(b);
    } else {
        tellHeadTaken();
    }
}

void FrontList::emptied(std::size_t b) {
    // The first block in use may change: the running sums learn what was
    // taken from it.
    tellHeadTaken();
    // An empty block's run may have reached either edge: start it afresh.
    begins_[b] = static_cast<std::uint8_t>(kBlockCapacity / 2);
    if (size_ == 0) {
        firstUsed_ = lastUsed_ = 0;
        return;
    }
    while (sizes_[firstUsed_] == 0) ++firstUsed_;
    while (sizes_[lastUsed_] == 0) --lastUsed_;
}

std::uint32_t FrontList::eraseAnywhere(std::size_t position) {
    const Location at = locate(position);
    std::uint32_t* items = run(at.block);
    const std::uint32_t item = items[at.offset];
    const std::size_t after = sizes_[at.block] - at.offset - 1;
    if (at.offset < after) {
        std::memmove(items + 1, items, at.offset * sizeof(std::uint32_t));
        ++begins_[at.block];
    } else {
        std::memmove(items + at.offset, items + at.offset + 1, after * sizeof(std::uint32_t));
    }
    shrink(at.block);
    return item;
}

void FrontList::push_back(std::uint32_t item) {
    std::size_t b = lastUsed_;
    if (!roomAtEnd(b)) {
        if (b + 1 == kBlocks) {
            relayOut();
            b = lastUsed_;
        }
        if (!roomAtEnd(b)) ++b;
    }
    if (size_ == 0) firstUsed_ = b;
    run(b)[sizes_[b]] = item;
    lastUsed_ = b;
    grow(b);
}

std::uint32_t FrontList::pop_back() {
    const std::size_t b = lastUsed_;
    const std::uint32_t item = run(b)[sizes_[b] - 1];
    shrink(b);
    return item;
}

void FrontList::popBack(std::size_t count, std::vector<std::uint32_t>& out) {
    out.resize(count);
    for (std::size_t left = count; left > 0;) {
        const std::size_t b = lastUsed_;
        const std::size_t taken = std::min<std::size_t>(left, sizes_[b]);
        left -= taken;
        std::memcpy(out.data() + left, run(b) + (sizes_[b] - taken), taken * sizeof(std::uint32_t));
        addToSums(b, static_cast<std::uint16_t>(-taken));
        size_ -= taken;
        sizes_[b] = static_cast<std::uint8_t>(sizes_[b] - taken);
        if (sizes_[b] == 0) emptied(b);
    }
}

void FrontList::appendTo(std::vector<std::uint32_t>& out) const {
    for (std::size_t b = firstUsed_; b <= lastUsed_ && size_ > 0; ++b) {
        out.insert(out.end(), run(b), run(b) + sizes_[b]);
    }
}

}  // namespace numbrook::detail
