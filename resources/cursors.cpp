// Cursor 302, shown while several marked thumbnails are dragged: the arrow over a stack of
// three pages.
#include <array>
#include <string_view>

#include "platform/user/cursor.h"
#include "resources/commands.h"
#include "resources/program_resources.h"

namespace {

constexpr int kSize = 32;
constexpr int kRowBytes = kSize / 8;

// The arrow, '#' black, 'o' white, anything else transparent; its tip is the hot spot.
constexpr std::array<std::string_view, 16> kArrow = {
    "#",         "##",         "#o#",        "#oo#",    "#ooo#",    "#oooo#",   "#ooooo#",   "#oooooo#",
    "#ooooooo#", "#oooooooo#", "#ooooo####", "#oo#oo#", "#o# #oo#", "##  #oo#", "#    #oo#", "     ###",
};

struct Page {
    int left, top, width, height;
};
// Back to front; each page hides part of the one behind it.
constexpr std::array<Page, 3> kPages = {{{15, 6, 14, 17}, {12, 9, 14, 17}, {9, 12, 14, 17}}};

using Grid = std::array<std::array<char, kSize>, kSize>;

Grid DrawCursor()
{
    Grid grid{};
    for (auto& row : grid)
        row.fill(' ');
    for (const Page& page : kPages) {
        for (int y = page.top; y < page.top + page.height; ++y) {
            for (int x = page.left; x < page.left + page.width; ++x) {
                const bool edge = y == page.top || y == page.top + page.height - 1 || x == page.left ||
                                  x == page.left + page.width - 1;
                grid[y][x] = edge ? '#' : 'o';
            }
        }
        // Three lines of "text" on each page.
        for (int line = 0; line < 3; ++line) {
            const int y = page.top + 4 + 4 * line;
            for (int x = page.left + 3; x < page.left + page.width - 3; ++x)
                grid[y][x] = '#';
        }
    }
    for (std::size_t y = 0; y < kArrow.size(); ++y) {
        for (std::size_t x = 0; x < kArrow[y].size(); ++x) {
            if (kArrow[y][x] == '#' || kArrow[y][x] == 'o')
                grid[y][x] = kArrow[y][x];
        }
    }
    return grid;
}

} // namespace

HCURSOR MakeMultiDragCursor()
{
    const Grid grid = DrawCursor();
    // AND 1 / XOR 0 transparent, AND 0 / XOR 0 black, AND 0 / XOR 1 white.
    std::array<BYTE, std::size_t{kSize} * kRowBytes> andPlane{};
    std::array<BYTE, std::size_t{kSize} * kRowBytes> xorPlane{};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            const int at = y * kRowBytes + x / 8;
            if (grid[y][x] == ' ')
                andPlane[at] |= bit;
            else if (grid[y][x] == 'o')
                xorPlane[at] |= bit;
        }
    }
    return CreateCursor(ProgramInstance(), 0, 0, kSize, kSize, andPlane, xorPlane);
}
