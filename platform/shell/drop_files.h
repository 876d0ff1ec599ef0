// Dropped-files blocks: the list of paths that WM_DROPFILES carries, in the layout of the
// shell's dropped-files structure. Offset 0 holds the offset of the list (8), 2 and 4 the
// drop point (screen coordinates), 6 the non-client flag; from 8 on the paths follow, each
// with its zero byte, and an empty string ends the list.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/global_block.h"
#include "platform/kernel/win_types.h"

inline constexpr std::size_t kDropFilesListOffset = 8;

// A block with the drop point and an empty list (9 bytes); empty when memory is short.
GlobalBlock NewDropFilesBlock(POINT screenPoint);
// Appends one path: the block grows by the path's length plus one and the path is copied
// over the old terminator, so the zero-filled growth supplies the new one.
// false (block unchanged) when the block cannot grow or the path holds a zero byte.
bool AppendDropFile(GlobalBlock& block, std::string_view path);
// A whole block from a list of paths; empty when memory is short.
GlobalBlock MakeDropFilesBlock(POINT screenPoint, std::span<const std::string> paths);

// What a block holds, read through the bounds-checked reader: nullopt when the block is
// too short for its header or its list offset lies outside it. A list without its final
// empty string ends where the data ends; a last path without its zero byte is dropped.
struct DropFilesContent {
    POINT point;
    bool nonClient = false;
    std::vector<std::string> paths;
};
std::optional<DropFilesContent> ReadDropFilesBlock(std::span<const std::uint8_t> block);

// Lets a window accept files dropped from the desktop's file manager (local files only):
// each drop arrives as a posted WM_DROPFILES whose wParam is the block's handle, with the
// drop point in screen coordinates, like the blocks the program posts itself. The window
// releases the block with DragFinish. FALSE stops accepting.
void DragAcceptFiles(HWND window, BOOL accept);

// Handles of blocks on their way to a window: the platform holds each block from the moment
// it is handed over until DragFinish releases it.
struct DropFilesHandle;
using HDROP = DropFilesHandle*;

HDROP HandOverDropFiles(GlobalBlock block); // nullptr for an empty block
inline WPARAM DropWParam(HDROP drop) { return reinterpret_cast<WPARAM>(drop); }
inline HDROP DropFromWParam(WPARAM wParam) { return reinterpret_cast<HDROP>(wParam); }

inline constexpr UINT kDragQueryCount = 0xFFFF;

// With index 0xFFFF: the number of files. Otherwise the length of path number index
// (without its zero byte); when buffer is given, the path is also copied into it, cut to
// size - 1 characters and zero-terminated, and the number of characters copied is returned.
// 0 for an unknown handle or index.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
std::string DragQueryFile(HDROP drop, UINT index);
// The drop point; TRUE when the drop landed in a client area. FALSE for an unknown handle.
BOOL DragQueryPoint(HDROP drop, POINT* point);
// Releases the block; the handle is invalid afterwards. Unknown handles are ignored.
void DragFinish(HDROP drop);
