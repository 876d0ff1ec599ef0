// The pixels of single cells in the main mosaic and the diashow strip: bevels, rings,
// margins, the thumbnail in its box, the caption strip.
#include "tests/mosaic/mosaic_fixture.h"

#include <functional>

#include "mosaic/thumbnail_picture.h"

using namespace testing_mosaic;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kBlue = RGB(0, 128, 248);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kCyan = RGB(220, 255, 255);

struct Probe {
    int x;
    int y;
    COLORREF color;
    const char* what;
};

} // namespace

class MosaicCellTest : public MosaicTest {
protected:
    // Three pictures of 100 x 75 (thumbnails of exactly 80 x 60), loaded and painted.
    void LoadThree()
    {
        WritePictures(3);
        Place(600, 300);
        mosaic->ShowFiles(Spec(), true);
        RunLoader();
        Repaint();
    }

    void ExpectPixels(std::initializer_list<Probe> probes)
    {
        for (const Probe& p : probes)
            EXPECT_EQ(Pixel(p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;
    }

    // The thumbnail's .TMB pixels lie 1:1 at the box corner.
    void ExpectThumbnailAt(int index, int boxX, int boxY)
    {
        const FilePixels tmb = ReadFilePixels(CachePathFor(cacheRoot, mosaic->GetPath(index)));
        ASSERT_EQ(tmb.width, 80);
        ASSERT_EQ(tmb.height, 60);
        int wrong = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                wrong += Pixel(boxX + x, boxY + y) != tmb.At(x, y);
        EXPECT_EQ(wrong, 0) << "thumbnail pixels of cell " << index;
    }
};

TEST_F(MosaicCellTest, MainMosaicCellFromTheOutsideIn)
{
    LoadThree();
    ASSERT_EQ(mosaic->GetCurrent(), 0);
    // Cell 0 at (2, 2), 96 x 74: raised outer bevel, focus ring of 3, sunken inner bevel,
    // margins of 3 and 2, the 80 x 60 box at (10, 9).
    ExpectPixels({
        {0, 0, kGrey, "sunken client border, top"},
        {599, 150, kWhite, "sunken client border, right"},
        {1, 40, kSilver, "window background"},
        {2, 2, kWhite, "outer bevel top-left"},
        {50, 2, kWhite, "outer bevel top"},
        {2, 40, kWhite, "outer bevel left"},
        {2, 75, kWhite, "outer bevel bottom-left corner"},
        {97, 2, kGrey, "outer bevel top-right corner"},
        {97, 40, kGrey, "outer bevel right"},
        {50, 75, kGrey, "outer bevel bottom"},
        {3, 40, kBlue, "focus ring, outer pixel"},
        {5, 40, kBlue, "focus ring, inner pixel"},
        {50, 74, kBlue, "focus ring, bottom"},
        {96, 3, kBlue, "focus ring, top-right"},
        {6, 40, kGrey, "inner bevel left"},
        {50, 6, kGrey, "inner bevel top"},
        {93, 40, kWhite, "inner bevel right"},
        {50, 71, kWhite, "inner bevel bottom"},
        {7, 40, kSilver, "left margin"},
        {9, 40, kSilver, "left margin, last pixel"},
        {92, 40, kSilver, "right margin"},
        {50, 7, kSilver, "top margin"},
        {50, 8, kSilver, "top margin, last row"},
        {50, 69, kSilver, "bottom margin"},
        {50, 70, kSilver, "bottom margin, last row"},
    });
    ExpectThumbnailAt(0, 10, 9);
    // Cell 1 follows without a gap; its ring is the cell colour.
    ExpectPixels({
        {98, 2, kWhite, "cell 1 outer bevel"},
        {99, 40, kSilver, "cell 1 ring"},
        {101, 40, kSilver, "cell 1 ring, inner pixel"},
        {102, 40, kGrey, "cell 1 inner bevel"},
    });
    ExpectThumbnailAt(1, 106, 9);
}

TEST_F(MosaicCellTest, MarkedCellHasTheMarkRingAndAMovedFocusLeavesTheCellRing)
{
    LoadThree();
    mosaic->MarkItem(2);
    const int old = mosaic->SetCurrent(1);
    mosaic->RepaintFocus(old);
    UpdateWindow(mosaic->GetGridWindow());
    ExpectPixels({
        {3, 40, kSilver, "cell 0 ring after the focus left"},
        {5, 40, kSilver, "cell 0 ring after the focus left, inner pixel"},
        {99, 40, kBlue, "cell 1 focus ring"},
        {195, 40, kBlue, "cell 2 mark ring"},
        {197, 40, kBlue, "cell 2 mark ring, inner pixel"},
    });
    // Without selection the current cell shows no ring at all: the background stays.
    mosaic->SetSelectionEnabled(0);
    Repaint();
    ExpectPixels({{99, 40, kSilver, "cell 1 ring area, the window colour"}});
}

TEST_F(MosaicCellTest, PictureNarrowerThanTheBoxLeavesTheRestInTheCellColour)
{
    WriteBmp(scratch / "tall.bmp", 50, 100); // thumbnail 30 x 60, shown 30 x 60
    Place(600, 300);
    mosaic->SetCellColor(RGB(10, 200, 30));
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    Repaint();
    const SlideFile* item = mosaic->GetItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->displayCx, 30);
    EXPECT_EQ(item->displayCy, 60);
    EXPECT_NE(Pixel(10 + 29, 40), RGB(10, 200, 30)) << "last thumbnail column";
    EXPECT_EQ(Pixel(10 + 30, 40), RGB(10, 200, 30)) << "first column right of the thumbnail";
    EXPECT_EQ(Pixel(10 + 79, 68), RGB(10, 200, 30)) << "box corner";
}

TEST_F(MosaicCellTest, CaptionStripBelowTheBox)
{
    WritePictures(1);
    OwnedFont font = CreateCaptionFont();
    mosaic->SetCaptionFont(font);
    mosaic->SetShowCaptions(1);
    mosaic->SetCellColor(RGB(255, 255, 0));
    Place(600, 300);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    Repaint();
    const int th = mosaic->Appearance().textHeight;
    ASSERT_GT(th, 5);
    // The strip starts right below the box (y 69), the text one pixel lower; the margin
    // follows below it.
    const int stripTop = 69;
    const int marginTop = stripTop + th + 1;
    for (int x = 10; x < 90; ++x)
        EXPECT_EQ(Pixel(x, stripTop), RGB(255, 255, 0)) << "gap row of the strip at x " << x;
    int dark = 0;
    for (int y = stripTop + 1; y < marginTop; ++y)
        for (int x = 10; x < 90; ++x)
            dark += GetRValue(Pixel(x, y)) < 128;
    EXPECT_GT(dark, 10) << "the caption is drawn";
    for (int y = marginTop; y < marginTop + 2; ++y)
        for (int x = 7; x < 93; ++x)
            EXPECT_EQ(Pixel(x, y), RGB(255, 255, 0)) << "bottom margin below the caption at " << x << "," << y;
    mosaic->SetCaptionFont(nullptr);
}

// A file name is drawn as it is: an "&" in it shows, it does not underline the next letter.
TEST_F(MosaicCellTest, ACaptionShowsAnAmpersandOfTheFileName)
{
    OwnedFont font = CreateCaptionFont();
    mosaic->SetCaptionFont(font);
    mosaic->SetShowCaptions(1);
    mosaic->SetCellColor(RGB(255, 255, 0));
    Place(600, 300);
    WritePictures(1, 100, 75, "ab");
    WritePictures(1, 100, 75, "a&b");
    // The width of the caption's ink in the strip below the box of cell 0.
    const auto inkWidth = [&](const std::string& pattern) {
        mosaic->ShowFiles(Spec(pattern), true);
        RunLoader();
        Repaint();
        const int stripTop = 69;
        int left = 1000, right = -1;
        for (int y = stripTop + 1; y < stripTop + 1 + mosaic->Appearance().textHeight; ++y)
            for (int x = 7; x < 93; ++x)
                if (GetRValue(Pixel(x, y)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left + 1;
    };
    const int plain = inkWidth("ab*.bmp");
    const int ampersand = inkWidth("a&b*.bmp");
    ASSERT_GT(plain, 10) << "the caption is drawn";
    EXPECT_GE(ampersand, plain + 3) << "the & of the name is not shown";
    mosaic->SetCaptionFont(nullptr);
}

TEST_F(MosaicCellTest, DiashowCell)
{
    WritePictures(2);
    mosaic->ApplyDiashowSettings(80, 60, 0);
    Place(600, 300);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    Repaint();
    // Cell 0 at (3, 3), 112 x 100: raised bevel of silver and black, a ring of 5 whose focus
    // part is 3 wide, no inner bevel, white margins of 10 and 14, the box at (19, 23).
    ExpectPixels({
        {1, 50, kCyan, "window background"},
        {3, 3, kSilver, "outer bevel top-left"},
        {114, 50, kBlack, "outer bevel right"},
        {50, 102, kBlack, "outer bevel bottom"},
        {4, 50, kBlue, "focus ring"},
        {6, 50, kBlue, "focus ring, inner pixel"},
        {7, 50, kCyan, "ring beyond the focus width keeps the background"},
        {9, 50, kWhite, "left margin"},
        {18, 50, kWhite, "left margin, last pixel"},
        {50, 9, kWhite, "top margin"},
        {50, 22, kWhite, "top margin, last row"},
        {50, 83, kWhite, "bottom margin"},
        {50, 96, kWhite, "bottom margin, last row"},
        {118, 3, kSilver, "cell 1 after a gap of 3"},
        {117, 50, kCyan, "gap between cells"},
        {120, 50, kWhite, "cell 1 ring"},
        {124, 50, kWhite, "cell 1 ring, inner pixel"},
    });
    ExpectThumbnailAt(0, 19, 23);
    ExpectThumbnailAt(1, 19 + 115, 23);
}

namespace {

// The colours along one edge of the frame inset by inset from the cell's rectangle; the
// edges from the top-left corner to the right, then down each side.
std::vector<std::vector<COLORREF>> FrameEdges(const MosaicWnd& m, int index, int inset,
                                              const std::function<COLORREF(int, int)>& pixel)
{
    const RECT cell = m.CellRect(index);
    const int left = cell.left + inset;
    const int top = cell.top + inset;
    const int right = cell.right - 1 - inset;
    const int bottom = cell.bottom - 1 - inset;
    std::vector<std::vector<COLORREF>> edges(4);
    for (int x = left; x <= right; ++x) {
        edges[0].push_back(pixel(x, top));
        edges[1].push_back(pixel(x, bottom));
    }
    for (int y = top; y <= bottom; ++y) {
        edges[2].push_back(pixel(left, y));
        edges[3].push_back(pixel(right, y));
    }
    return edges;
}

} // namespace

// The current item and the marked ones share the colour of their ring: the current one has
// the middle line of its ring dotted in black, every other pixel, in both mosaics; moving the
// focus away erases the dots with the ring.
TEST_F(MosaicCellTest, TheCurrentItemsRingHasADottedMiddleLine)
{
    struct Case {
        const char* mosaicName;
        bool strip;
    };
    for (const Case& c : {Case{"main mosaic", false}, Case{"diashow strip", true}}) {
        SCOPED_TRACE(c.mosaicName);
        mosaic->Clear();
        if (c.strip)
            mosaic->ApplyDiashowSettings(80, 60, 0);
        else
            mosaic->ApplyMainMosaicSettings(80, 60, 80, 60, 0);
        WritePictures(3);
        Place(600, 300);
        mosaic->ShowFiles(Spec(), true);
        RunLoader();
        mosaic->MarkItem(2);
        Repaint();
        ASSERT_EQ(mosaic->GetCurrent(), 0);
        const auto pixel = [&](int x, int y) { return Pixel(x, y); };
        // The ring of 3 inside the outer bevel of 1: its lines lie 1, 2 and 3 pixels in.
        const auto expectDotted = [&](int index) {
            for (const auto& edge : FrameEdges(*mosaic, index, 2, pixel)) {
                int black = 0;
                for (std::size_t i = 0; i < edge.size(); ++i) {
                    EXPECT_TRUE(edge[i] == kBlack || edge[i] == kBlue) << "pixel " << i << " of cell " << index;
                    if (i > 0) {
                        EXPECT_NE(edge[i], edge[i - 1]) << "pixels " << i - 1 << " and " << i << " of cell " << index;
                    }
                    black += edge[i] == kBlack;
                }
                EXPECT_GE(black, static_cast<int>(edge.size() / 2)) << "cell " << index;
            }
        };
        const auto expectPlain = [&](int index, int inset, COLORREF color, const char* what) {
            for (const auto& edge : FrameEdges(*mosaic, index, inset, pixel))
                for (std::size_t i = 0; i < edge.size(); ++i)
                    EXPECT_EQ(edge[i], color) << what << ", pixel " << i << " of cell " << index;
        };
        expectDotted(0);
        expectPlain(0, 1, kBlue, "outer line of the focus ring");
        expectPlain(0, 3, kBlue, "inner line of the focus ring");
        expectPlain(2, 2, kBlue, "middle line of a marked ring");

        // The focus moves on: the old ring is erased with its dots, the new one is dotted.
        const COLORREF cellColor = c.strip ? kWhite : kSilver;
        mosaic->RepaintFocus(mosaic->SetCurrent(1));
        UpdateWindow(mosaic->GetGridWindow());
        expectPlain(0, 2, cellColor, "middle line after the focus left");
        expectDotted(1);
        // Onto the marked item and back: its mark ring comes back without dots.
        mosaic->RepaintFocus(mosaic->SetCurrent(2));
        UpdateWindow(mosaic->GetGridWindow());
        expectDotted(2);
        mosaic->RepaintFocus(mosaic->SetCurrent(1));
        UpdateWindow(mosaic->GetGridWindow());
        expectPlain(2, 2, kBlue, "middle line of the mark ring after the focus left");
        mosaic->UnmarkItem(2);
    }
}
