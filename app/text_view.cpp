/*
 * Holds a text as one buffer plus an index of line starts, and does the line and scroll arithmetic
 * without touching a window. SetText builds the index but leaves scrollMax alone, so
 * UpdateScrollRange has to follow it, and also each change of the client height, before ScrollStep
 * is used.
 */
#include "app/text_view.h"

#include <algorithm>

#include "platform/user/window_messages.h"

void TextView::SetText(std::vector<char> text, std::uint64_t wholeSize)
{
    buffer = std::move(text);
    fileSize = wholeSize;
    lineStarts.clear();
    lineStarts.push_back(0);
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == '\n')
            lineStarts.push_back(static_cast<std::uint32_t>(i + 1));
    }
    lineCount = static_cast<int>(lineStarts.size() - 1);
    topLine = 0;
}

std::string_view TextView::Line(int i) const
{
    if (i < 0 || i > lineCount || static_cast<std::size_t>(i) >= lineStarts.size())
        return {}; // also after Free, which leaves no line at all
    const std::size_t start = lineStarts[static_cast<std::size_t>(i)];
    // The next line's start less one is the position of the line feed, which is left out.
    std::size_t end = i < lineCount ? lineStarts[static_cast<std::size_t>(i) + 1] - 1 : buffer.size();
    std::string_view line(buffer.data() + start, end - start);
    if (i == lineCount) {
        while (!line.empty() && line.back() == '\x1A')
            line.remove_suffix(1); // a DOS end-of-file mark
    }
    // Done after the end-of-file marks are gone, so a last line ending in "\r\x1A" loses both.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kLongestDrawnLine) {
        std::size_t cut = kLongestDrawnLine;
        // line[cut] is the first byte dropped. While it is a continuation byte the cut moves back,
        // so the whole character is left out.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        line = line.substr(0, cut);
    }
    return line;
}

void TextView::UpdateScrollRange()
{
    // 100 line feeds at 30 lines a page give 70.
    scrollMax = std::max(0, lineCount - LinesPerPage());
    topLine = std::clamp(topLine, 0, scrollMax);
}

int TextView::ScrollStep(WORD code, int thumbPosition) const
{
    int step = 0;
    switch (code) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -LinesPerPage(); break;
    case SB_PAGEDOWN: step = LinesPerPage(); break;
    case SB_TOP: step = -topLine; break;
    case SB_BOTTOM: step = scrollMax - topLine; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: // the text follows the thumb while it is dragged
        step = thumbPosition - topLine;
        break;
    default: break;
    }
    // With topLine 68 and scrollMax 70, a page down of 30 becomes 2. Unknown codes give 0.
    return std::clamp(step, -topLine, scrollMax - topLine);
}

// Font metrics and client size stay, because they belong to the window and not to the text.
void TextView::Free()
{
    buffer.clear();
    buffer.shrink_to_fit();
    lineStarts.clear();
    lineStarts.shrink_to_fit();
    lineCount = 0;
    topLine = 0;
    scrollMax = 0;
    fileSize = 0;
}
