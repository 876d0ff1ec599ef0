/*
 * Owns a zero-filled heap buffer together with its size. Resize and Copy both obtain memory
 * through Allocate, so its size limit, zero fill and no-throw failure hold for them too.
 */
#include "platform/global_block.h"

#include <algorithm>
#include <new>

GlobalBlock GlobalBlock::Allocate(std::size_t size)
{
    GlobalBlock block;
    if (size == 0 || size > kMaxSize)
        return block;
    block.data_.reset(new (std::nothrow) std::uint8_t[size]());
    if (block.data_)
        block.size_ = size;
    return block;
}

bool GlobalBlock::Resize(std::size_t newSize)
{
    if (newSize == size_)
        return true;
    if (newSize == 0) {
        Free();
        return true;
    }
    // The old bytes stay in place until the new block exists, so a failed resize loses nothing.
    GlobalBlock bigger = Allocate(newSize);
    if (!bigger)
        return false;
    std::copy_n(data_.get(), std::min(size_, newSize), bigger.data_.get());
    *this = std::move(bigger);
    return true;
}

GlobalBlock GlobalBlock::Copy() const
{
    GlobalBlock copy = Allocate(size_);
    if (copy)
        std::copy_n(data_.get(), size_, copy.data_.get());
    return copy;
}
