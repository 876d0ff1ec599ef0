// Dropped-files blocks as another program or a damaged message could post them: reading
// one never overreads, and every path read back is zero-free and inside the block.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/shell/drop_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GlobalBlock block = GlobalBlock::Allocate(size);
    if (!block)
        return 0;
    std::copy(data, data + size, block.data());
    HDROP drop = HandOverDropFiles(std::move(block));
    const UINT count = DragQueryFile(drop, kDragQueryCount, nullptr, 0);
    std::size_t total = 0;
    for (UINT i = 0; i < count; ++i) {
        char name[128];
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        const UINT copied = DragQueryFile(drop, i, name, sizeof name);
        if (copied > length || copied >= sizeof name || name[copied] != '\0')
            std::abort();
        total += length + 1;
    }
    if (total > size)
        std::abort();
    POINT point;
    DragQueryPoint(drop, &point);
    DragFinish(drop);
    return 0;
}
