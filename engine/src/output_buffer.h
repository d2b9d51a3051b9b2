#pragma once

#include <QIODevice>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace numbrook::detail {

// Whether outputs are written from a second thread while the run goes on
// (the default), or on the run's own thread between its steps. Both write
// the same bytes; tests compare them.
void setWriterThreadEnabled(bool enabled);
[[nodiscard]] bool writerThreadEnabled();

// Writes blocks to a device in order, each one whole: a short write is
// retried for the rest, so that a failure is reported in the system's words.
// With the writer thread, a block is written while the caller prepares the
// next one, and the disk writes of a file are started as each block arrives
// so that the sync at the end has little left to do.
class BlockWriter {
public:
    using Observer = std::function<void(std::string_view)>;

    BlockWriter(QIODevice& device, Observer observer);
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Hands over the next block. Its bytes must stay as they are until the
    // next `submit` or `wait` returns. False once any write has failed; later
    // blocks are then dropped.
    bool submit(const char* data, std::size_t size);
    // Waits until every block is written; false once any write has failed.
    bool wait();
    [[nodiscard]] bool ok() const { return !failed_->load(std::memory_order_relaxed); }

private:
    struct State;
    std::unique_ptr<State> state_;
    const std::atomic<bool>* failed_;  // the state's, read on every item
};

// Collects output in large blocks and hands them to a BlockWriter: while
// one block is written, the next is filled. The first failed write is
// remembered; later output is dropped so the caller can check once at the
// end, or now and then with ok() to stop early.
class OutputBuffer {
public:
    using Observer = BlockWriter::Observer;
    static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

    explicit OutputBuffer(QIODevice& device, std::size_t capacity = kDefaultCapacity,
                          Observer observer = {})
        : writer_(device, std::move(observer)),
          capacity_(capacity == 0 ? kDefaultCapacity : capacity),
          blocks_{std::make_unique_for_overwrite<char[]>(capacity_),
                  std::make_unique_for_overwrite<char[]>(capacity_)} {}

    void append(std::string_view bytes) {
        while (bytes.size() > capacity_ - size_) {
            const std::size_t part = capacity_ - size_;
            std::memcpy(current() + size_, bytes.data(), part);
            size_ = capacity_;
            bytes.remove_prefix(part);
            handOver();
        }
        std::memcpy(current() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void append(char c) {
        if (size_ == capacity_) handOver();
        current()[size_++] = c;
    }
    // Room for `n` bytes (at most the capacity) at the end; `advance` then
    // takes what was written there.
    char* reserve(std::size_t n) {
        if (n > capacity_ - size_) handOver();
        return current() + size_;
    }
    void advance(std::size_t n) { size_ += n; }

    // Hands over a whole block made elsewhere, after what is buffered,
    // without copying it: its bytes must stay as they are until the next
    // call that writes (a hand-over, a flush) returns.
    void handOver(std::string_view block) {
        if (size_ > 0) handOver();
        writer_.submit(block.data(), block.size());
    }

    // Writes out everything so far and waits for it; false once any write
    // has failed.
    bool flush() {
        if (size_ > 0) handOver();
        return writer_.wait();
    }
    bool ok() const { return writer_.ok(); }
    // Drops what is buffered and waits for the block being written, so that
    // the output may be cancelled.
    void discard() {
        size_ = 0;
        writer_.wait();
    }

private:
    char* current() { return blocks_[filling_].get(); }
    void handOver() {
        writer_.submit(current(), size_);
        // The other block was handed over before this one, and submit waits
        // for it to be written.
        filling_ ^= 1;
        size_ = 0;
    }

    BlockWriter writer_;
    std::size_t capacity_;
    std::unique_ptr<char[]> blocks_[2];
    int filling_ = 0;
    std::size_t size_ = 0;
};

}  // namespace numbrook::detail
