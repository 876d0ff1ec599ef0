// The text view: a file of any type that is no picture, shown whole in the child window
// "TextWindow" with a vertical scroll bar and the system's fixed-pitch font. Only the lines
// in view are drawn, so a long log opens and scrolls at once; at most kTextViewLimit bytes
// are read, so a huge file (a disk image) cannot fill the memory.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/kernel/win_types.h"

inline constexpr std::uint64_t kTextViewLimit = 64ull * 1024 * 1024;

struct TextView {
    std::vector<char> buffer;              // the text as read
    std::uint64_t fileSize = 0;            // the file's whole size (more than the buffer when cut)
    std::vector<std::uint32_t> lineStarts; // offset of each line; one more line than line feeds
    int lineCount = 0;                     // the number of line feeds
    int topLine = 0;
    int scrollMax = 0;
    int margin = 0;     // average character width of the window's font
    int lineHeight = 1; // height plus external leading of that font, and the accent rows
    int accentRows = 0; // how far the accents of capitals reach above the font's ascent
    int clientCx = 0;
    int clientCy = 0;

    bool Cut() const { return fileSize > buffer.size(); }
    // Takes the text: counts the line feeds, indexes the lines, top line 0.
    void SetText(std::vector<char> text, std::uint64_t wholeSize);
    // The bytes of line i as drawn: without its line feed and carriage return; the last line
    // also without a final end-of-file mark (0x1A).
    std::string_view Line(int i) const;
    // The lines a window of clientCy pixels shows.
    int LinesPerPage() const { return lineHeight > 0 ? clientCy / lineHeight : 0; }
    // scrollMax = lineCount - lines per page, at least 0; the top line kept within it.
    void UpdateScrollRange();
    // The step a scroll code asks for (thumb: to position; top and bottom: to 0 and to
    // scrollMax), limited so that the top line stays within 0 … scrollMax.
    int ScrollStep(WORD code, int thumbPosition) const;
    void Free();
};

// The platform's single-call limit is beyond the width of any window; longer lines are cut
// at this many bytes, at a character boundary.
inline constexpr std::size_t kLongestDrawnLine = 4096;
