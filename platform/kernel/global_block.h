// A movable global memory block: an owned, zero-filled byte buffer. An empty block is
// "handle 0". Moving a block hands it to its new holder; it is freed with its holder. A large
// block is counted in the process's decode budget while it lives (a worker decode may wait
// for it there).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class GlobalBlock {
public:
    // No block larger than this is ever allocated: a picture of the program stays well below it,
    // and a header that asks for more is damaged.
    static constexpr std::size_t kMaxSize = std::size_t{1} << 30;

    GlobalBlock() = default;
    GlobalBlock(GlobalBlock&&) noexcept = default;
    GlobalBlock& operator=(GlobalBlock&&) noexcept = default;
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    // A zero-filled block of size bytes; an empty block when size is 0, above kMaxSize or
    // when memory is short.
    static GlobalBlock Allocate(std::size_t size);

    // Enlarges or shrinks the block, keeping its content and zero-filling what is added.
    // false (block unchanged) when the new size cannot be had.
    bool Resize(std::size_t newSize);
    // An independent copy; empty when this is empty or memory is short.
    GlobalBlock Copy() const;
    void Free()
    {
        data_.reset();
        data_.get_deleter().counted = 0;
        size_ = 0;
    }

    bool empty() const { return size_ == 0; }
    explicit operator bool() const { return size_ != 0; }
    std::size_t size() const { return size_; }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }
    std::span<std::uint8_t> bytes() { return {data_.get(), size_}; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    struct Release {
        Release() noexcept : counted(0) {}
        std::size_t counted; // the bytes taken from the decode budget for the block
        void operator()(std::uint8_t* p) const;
    };
    std::unique_ptr<std::uint8_t[], Release> data_;
    std::size_t size_ = 0;
};
