#include "platform/kernel/global_block.h"

#include <algorithm>
#include <cstdlib>

#include "platform/kernel/decode_budget.h"

GlobalBlock GlobalBlock::Allocate(std::size_t size)
{
    GlobalBlock block;
    if (size == 0 || size > kMaxSize)
        return block;
    // Counted before it is had, so that a worker waits before its memory is taken.
    const bool counted = size >= DecodeBudget::kCountedBytes;
    if (counted)
        DecodeBudget::Process().Take(size);
    // calloc: large blocks come as fresh zero pages from the system, so a damaged header that
    // asks for a huge picture costs no time until its rows are really written.
    block.data_.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!block.data_) {
        if (counted)
            DecodeBudget::Process().Give(size);
        return block;
    }
    block.data_.get_deleter().counted = counted ? size : 0;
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
    GlobalBlock bigger = Allocate(newSize);
    if (!bigger)
        return false;
    std::copy_n(data_.get(), std::min(size_, newSize), bigger.data_.get());
    *this = std::move(bigger);
    return true;
}

void GlobalBlock::Release::operator()(std::uint8_t* p) const
{
    std::free(p);
    if (counted != 0)
        DecodeBudget::Process().Give(counted);
}

GlobalBlock GlobalBlock::Copy() const
{
    GlobalBlock copy = Allocate(size_);
    if (copy)
        std::copy_n(data_.get(), size_, copy.data_.get());
    return copy;
}
