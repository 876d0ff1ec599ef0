/*
 * Carries dropped file names in a memory block with a small header and a list of zero-terminated
 * paths, and answers queries about it through a drop handle. A block is built from paths or from
 * Qt's drag data, then handed over to a table that owns it and gives out the handle. The query
 * functions look the handle up and parse the block afresh each time, so they keep no position
 * between calls. Finishing the drop removes the block, after which the handle finds nothing.
 */
#include "platform/shell/drop_files.h"

#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "platform/kernel/byte_reader.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/handle_table.h"
#include "platform/shell/qt/shell_qt.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_messages.h"

// The header is four little-endian 16-bit words: list offset, x, y and the non-client flag. The
// one byte beyond it is the empty string that ends a list without paths.
GlobalBlock NewDropFilesBlock(POINT screenPoint)
{
    GlobalBlock block = GlobalBlock::Allocate(kDropFilesListOffset + 1);
    if (!block)
        return block;
    StoreU16LE(block.data(), static_cast<std::uint16_t>(kDropFilesListOffset));
    // The cast keeps the low 16 bits, so x = -5 is stored as 0xFFFB; the reader's signed cast
    // turns it back into -5.
    StoreU16LE(block.data() + 2, static_cast<std::uint16_t>(screenPoint.x));
    StoreU16LE(block.data() + 4, static_cast<std::uint16_t>(screenPoint.y));
    StoreU16LE(block.data() + 6, 0); // dropped in a client area
    return block;
}

bool AppendDropFile(GlobalBlock& block, std::string_view path)
{
    // A zero byte inside a path would split it into two entries. The size test also turns away a
    // block that failed to allocate.
    if (block.size() < kDropFilesListOffset + 1 || path.find('\0') != std::string_view::npos)
        return false;
    // The path starts on the old end-of-list byte. Adding "/a" to a block of n bytes makes it n +
    // 3: two characters, their zero byte and the new end of the list. Those zero bytes are not
    // stored here, so the code relies on Resize to clear what it adds.
    const std::size_t oldTerminator = block.size() - 1;
    if (!block.Resize(block.size() + path.size() + 1))
        return false;
    std::memcpy(block.data() + oldTerminator, path.data(), path.size());
    return true;
}

// All or nothing: if one path cannot be added, the result is an empty block rather than a
// shortened list.
GlobalBlock MakeDropFilesBlock(POINT screenPoint, std::span<const std::string> paths)
{
    GlobalBlock block = NewDropFilesBlock(screenPoint);
    for (const std::string& path : paths) {
        if (!AppendDropFile(block, path))
            return {};
    }
    return block;
}

std::optional<DropFilesContent> ReadDropFilesBlock(std::span<const std::uint8_t> bytes)
{
    ByteReader reader(bytes);
    auto listOffset = reader.u16le();
    auto x = reader.u16le();
    auto y = reader.u16le();
    auto nonClient = reader.u16le();
    // The list is found through the offset stored in the block, not through the constant the
    // writer uses. A short header or an offset that cannot be reached gives nullopt.
    if (!listOffset || !x || !y || !nonClient || !reader.seek(*listOffset))
        return std::nullopt;

    DropFilesContent content;
    content.point = {static_cast<std::int16_t>(*x), static_cast<std::int16_t>(*y)};
    content.nonClient = *nonClient != 0;
    while (!reader.atEnd()) {
        std::span<const std::uint8_t> rest = reader.data().subspan(reader.position());
        auto end = std::find(rest.begin(), rest.end(), std::uint8_t{0});
        if (end == rest.end() || end == rest.begin())
            break; // an unterminated tail, or the empty string that ends the list
        std::size_t length = static_cast<std::size_t>(end - rest.begin());
        content.paths.emplace_back(reinterpret_cast<const char*>(rest.data()), length);
        // The extra one steps over the zero byte; without it the next round would see an empty
        // string and stop.
        reader.skip(length + 1);
    }
    return content;
}

GlobalBlock DropFilesBlockFromMimeData(const QMimeData& data, POINT screenPoint)
{
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        // Web addresses and other URLs without a local path are left out, so a mixed drop keeps
        // just its files.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.push_back(url.toLocalFile().toStdString());
    }
    if (paths.empty())
        return {};
    return MakeDropFilesBlock(screenPoint, paths);
}

namespace {

// The blocks handed over and not yet finished. A drop handle holds a slot of this table and
// its generation, so the handle of a finished drop never names a newer one.
constexpr std::uint8_t kDropHandleTag = 0x46;

// Created on first use and shared by the handover, the queries and DragFinish.
HandleTable<GlobalBlock>& DropBlocks()
{
    static HandleTable<GlobalBlock> blocks(kDropHandleTag);
    return blocks;
}

std::optional<DropFilesContent> ContentOf(HDROP drop)
{
    const GlobalBlock* block = DropBlocks().Find(reinterpret_cast<std::uintptr_t>(drop));
    if (block == nullptr)
        return std::nullopt;
    return ReadDropFilesBlock(block->bytes());
}

} // namespace

// Takes over the block; from here on it lives in the table until DragFinish is called with the
// returned handle. An empty block gives a null handle.
HDROP HandOverDropFiles(GlobalBlock block)
{
    if (!block)
        return nullptr;
    // A drop that never reaches a window that finishes it (the window went first, or it
    // ignores drops) is finished by the message loop.
    static const bool releaseSet = [] {
        // Registered once, before the first handle is given out, so no handle exists without this
        // fallback.
        SetPostedPayloadRelease(WM_DROPFILES, [](WPARAM wParam, LPARAM) { DragFinish(DropFromWParam(wParam)); });
        return true;
    }();
    (void)releaseSet;
    return reinterpret_cast<HDROP>(DropBlocks().Insert(std::move(block)));
}

// The result depends on the arguments: the number of files for kDragQueryCount, the path's length
// without its zero byte for a null buffer, otherwise the number of characters copied. A caller
// sizing a buffer from the length must add one.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    auto content = ContentOf(drop);
    if (!content)
        return 0;
    if (index == kDragQueryCount)
        return static_cast<UINT>(content->paths.size());
    if (index >= content->paths.size())
        return 0;
    const std::string& path = content->paths[index];
    if (buffer == nullptr)
        return static_cast<UINT>(path.size());
    if (size == 0)
        return 0;
    // Size zero has been dealt with above, so the subtraction cannot wrap. With size 5, "/a/b.bmp"
    // is cut to "/a/b" and 4 is returned.
    const std::size_t copied = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

std::string DragQueryFile(HDROP drop, UINT index)
{
    auto content = ContentOf(drop);
    if (!content || index >= content->paths.size())
        return {};
    return content->paths[index];
}

// FALSE has two meanings: the handle finds no content and the point is left alone, or the drop
// fell outside the client area and the point is still filled in.
BOOL DragQueryPoint(HDROP drop, POINT* point)
{
    auto content = ContentOf(drop);
    if (!content)
        return FALSE;
    if (point != nullptr)
        *point = content->point;
    return content->nonClient ? FALSE : TRUE;
}

// Call this after the last query: with the block gone, the queries return 0, an empty string or
// FALSE.
void DragFinish(HDROP drop) { DropBlocks().Remove(reinterpret_cast<std::uintptr_t>(drop)); }
