// The private messages a mosaic window sends to its notify window (WM_USER + n; the
// numbers are fixed), and the packing of two display indexes into one LPARAM.
#pragma once
#include <cstdint>
#include <utility>

#include "platform/user/window_messages.h"

inline constexpr UINT UM_FOCUSCHANGED = WM_USER + 200;   // 0, old and new current (PackIndexPair)
inline constexpr UINT UM_MESSAGE1225 = WM_USER + 201;    // reserved slot of the notify interface
inline constexpr UINT UM_ACTIVATEMOSAIC = WM_USER + 202; // 0, the MosaicWnd*
inline constexpr UINT UM_MESSAGE1228 = WM_USER + 204;    // reserved slot of the notify interface
inline constexpr UINT UM_DRAGSTART = WM_USER + 208;      // index, position
inline constexpr UINT UM_DRAGDROPPED = WM_USER + 209;    // 0, source and target (PackIndexPair)
inline constexpr UINT UM_DROPPOSITION = WM_USER + 210;   // target index, position
inline constexpr UINT UM_THUMBCLICKED = WM_USER + 212;   // index, position
inline constexpr UINT UM_THUMBDBLCLK = WM_USER + 213;    // index, position
inline constexpr UINT UM_THUMBRBUTTON = WM_USER + 214;   // index, position
inline constexpr UINT UM_THUMBRDBLCLK = WM_USER + 215;   // index, position
inline constexpr UINT UM_KEY = WM_USER + 216;            // virtual key, current
inline constexpr UINT UM_LOADING = WM_USER + 217;        // 1 loading started, 0 finished

// Two indexes in one LPARAM: a in the low word, b in the high word, as 16-bit values, so
// LOWORD and HIWORD read them while they fit. The upper 16 bits of each travel in bits
// 32 to 47 (a) and 48 to 63 (b), so indexes beyond 65535, and -1, survive.
static_assert(sizeof(LPARAM) >= 8, "index pairs need a 64-bit LPARAM");

constexpr LPARAM PackIndexPair(int a, int b)
{
    const auto ua = static_cast<std::uint32_t>(a);
    const auto ub = static_cast<std::uint32_t>(b);
    const std::uint64_t packed = (ua & 0xFFFFu) | (static_cast<std::uint64_t>(ub & 0xFFFFu) << 16) |
                                 (static_cast<std::uint64_t>(ua >> 16) << 32) |
                                 (static_cast<std::uint64_t>(ub >> 16) << 48);
    return static_cast<LPARAM>(packed);
}

constexpr std::pair<int, int> UnpackIndexPair(LPARAM lParam)
{
    const auto packed = static_cast<std::uint64_t>(lParam);
    const auto a = static_cast<std::uint32_t>((packed & 0xFFFFu) | (((packed >> 32) & 0xFFFFu) << 16));
    const auto b = static_cast<std::uint32_t>(((packed >> 16) & 0xFFFFu) | (((packed >> 48) & 0xFFFFu) << 16));
    return {static_cast<int>(a), static_cast<int>(b)};
}
