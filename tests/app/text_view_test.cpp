/*
 * Checks how the text view splits, scrolls and cuts text, using its fields and methods directly
 * with no window created. ViewOf sets the line and client heights first, then loads the text and
 * updates the scroll range. The scroll tests read the resulting line count and maximum, while the
 * others compare the lines handed out for drawing.
 */
#include "app/text_view.h"

#include <gtest/gtest.h>
#include <string>

#include "platform/user/window_messages.h"

namespace {

std::vector<char> Bytes(std::string_view text) { return std::vector<char>(text.begin(), text.end()); }

TextView ViewOf(std::string_view text, int visibleLines)
{
    TextView view;
    view.lineHeight = 10;
    // For 25 lines this gives 255 pixels, and 255 / 10 still counts 25 whole lines.
    view.clientCy = visibleLines * 10 + 5; // a partly visible line does not count
    view.SetText(Bytes(text), text.size());
    view.UpdateScrollRange();
    return view;
}

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(TextView, HundredLinesInTwentyFiveScrollFromZeroToSeventyFive)
{
    TextView view = ViewOf(Lines(100), 25);
    EXPECT_EQ(view.lineCount, 100);
    // 100 lines less the 25 visible ones.
    EXPECT_EQ(view.scrollMax, 75);
    struct Step {
        WORD code;
        int thumb;
        int expectedTop;
    };
    // The steps share one view, so each expected top builds on the one before: a page down from 60
    // would reach 85 and is held at 75.
    const Step kSteps[] = {
        {SB_LINEUP, 0, 0},    // nothing above the top
        {SB_PAGEDOWN, 0, 25}, // lines 25 onward
        {SB_LINEDOWN, 0, 26},        {SB_THUMBPOSITION, 60, 60},
        {SB_PAGEDOWN, 0, 75}, // stops at the maximum
        {SB_LINEDOWN, 0, 75},        {SB_PAGEUP, 0, 50},
        {SB_THUMBTRACK, 3, 3},       {SB_ENDSCROLL, 0, 3}, // other codes do nothing
        {SB_THUMBPOSITION, 500, 75}, {SB_TOP, 0, 0},       // Home and End
        {SB_BOTTOM, 0, 75},          {SB_BOTTOM, 0, 75},
    };
    for (const Step& step : kSteps) {
        // ScrollStep returns the distance to move, not the new top line.
        view.topLine += view.ScrollStep(step.code, step.thumb);
        EXPECT_EQ(view.topLine, step.expectedTop) << "code " << step.code;
    }
}

TEST(TextView, ATextWithoutLineFeedsDoesNotScroll)
{
    TextView view = ViewOf("one line only", 25);
    EXPECT_EQ(view.lineCount, 0);
    EXPECT_EQ(view.scrollMax, 0);
    EXPECT_EQ(view.ScrollStep(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(view.Line(0), "one line only"); // its last letter is drawn
}

TEST(TextView, LinesAreDrawnWithoutTheirEndsAndTheEndOfFileMark)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case kCases[] = {
        {"abc", {"abc"}},
        {"abc\n", {"abc", ""}},
        {"abc\r\ndef\r\n\x1A", {"abc", "def", ""}},
        {"abc\r", {"abc"}},
        {"a\tb\n\nlast", {"a\tb", "", "last"}},
        {"x\x1A", {"x"}},
    };
    for (const Case& c : kCases) {
        TextView view = ViewOf(c.text, 25);
        // lineCount counts line feeds, so the text after the last feed is one line more, even when
        // empty.
        ASSERT_EQ(view.lineCount + 1, static_cast<int>(c.lines.size())) << c.text;
        for (std::size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(view.Line(static_cast<int>(i)), c.lines[i]) << c.text << " line " << i;
    }
}

TEST(TextView, AVeryLongLineIsCutAtACharacterBoundary)
{
    // The first two-byte letter starts on the last byte that fits, so it is dropped whole.
    std::string text(kLongestDrawnLine - 1, 'a');
    text += "\xC3\xA9\xC3\xA9"; // é é across the cut
    TextView view = ViewOf(text, 25);
    EXPECT_EQ(view.Line(0).size(), kLongestDrawnLine - 1);
}

TEST(TextView, ACutFileSaysSo)
{
    TextView view;
    // The second argument is the full size, here beyond 32 bits, against four bytes held.
    view.SetText(Bytes("head"), 5'000'000'000ull);
    EXPECT_TRUE(view.Cut());
    view.SetText(Bytes("all"), 3);
    EXPECT_FALSE(view.Cut());
}

} // namespace
