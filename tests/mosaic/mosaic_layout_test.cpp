// The grid geometry: columns and rows from the client area, the scroll range, scrolling.
#include "tests/mosaic/mosaic_fixture.h"

#include "platform/user/scroll_bar.h"
#include "platform/user/window_metrics.h"

using namespace testing_mosaic;

namespace {

// Main-mosaic cells of an 80 x 60 box without captions: 80 + 2 x 3 margin + 2 x (1 + 3 + 1)
// wide, 60 + 2 x 2 + 2 x 5 high; no gaps.
constexpr int kCellCx = 96;
constexpr int kCellCy = 74;

} // namespace

TEST_F(MosaicTest, CellSizesFollowTheSettings)
{
    EXPECT_EQ(mosaic->Geometry().cellCx, kCellCx);
    EXPECT_EQ(mosaic->Geometry().cellCy, kCellCy);
    EXPECT_EQ(mosaic->Geometry().pitchX, kCellCx);
    mosaic->SetShowCaptions(1);
    mosaic->Layout();
    EXPECT_GT(mosaic->Appearance().textHeight, 0);
    EXPECT_EQ(mosaic->Geometry().captionCy, mosaic->Appearance().textHeight + 1);
    EXPECT_EQ(mosaic->Geometry().cellCy, kCellCy + mosaic->Geometry().captionCy);
}

TEST_F(MosaicTest, EmptyListHasNoColumnsAndNoCurrent)
{
    Place(500, 300);
    mosaic->LoadFiles(Spec(), 0, 1, 1);
    mosaic->Layout();
    EXPECT_EQ(mosaic->GetCount(), 0);
    EXPECT_EQ(mosaic->GetColumns(), 0);
    EXPECT_EQ(mosaic->GetCurrent(), -1);
    EXPECT_EQ(mosaic->Geometry().scrollMax, 0);
    RECT client;
    GetClientRect(mosaic->GetGridWindow(), &client);
    ASSERT_EQ(client.right, 500);
    ASSERT_EQ(client.bottom, 300);
    // Only the background and the sunken border are painted.
    Repaint();
    EXPECT_EQ(Pixel(0, 0), RGB(128, 128, 128));
    EXPECT_EQ(Pixel(499, 299), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(50, 50), RGB(192, 192, 192));
}

TEST_F(MosaicTest, ColumnsCountTheScrollBarWidthAndTheNarrowWindowHasNone)
{
    WritePictures(3);
    mosaic->LoadFiles(Spec(), 0, 1, 1);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    struct Case {
        int clientCx;
        int columns;
    };
    // t = clientCx + bar - gridLeft (2) - cellCx; columns = t / pitch + 1, at most count.
    const Case cases[] = {
        {kCellCx + 2 - bar - 1, 0}, // one pixel too narrow for a cell
        {kCellCx + 2 - bar, 1},           {kCellCx + 2 - bar + kCellCx - 1, 1},
        {kCellCx + 2 - bar + kCellCx, 2}, {2000, 3}, // never more columns than items
    };
    // The client sizes arrive as WM_SIZE does them.
    const HWND grid = mosaic->GetGridWindow();
    for (const Case& c : cases) {
        SendMessage(grid, WM_SIZE, 0, MAKELPARAM(c.clientCx, 300));
        EXPECT_EQ(mosaic->GetColumns(), c.columns) << "client width " << c.clientCx;
    }
    // Without columns nothing is painted and nothing is hit.
    SendMessage(grid, WM_SIZE, 0, MAKELPARAM(kCellCx + 2 - bar - 1, 300));
    EXPECT_EQ(mosaic->HitTest(20, 20).index, -1);
}

TEST_F(MosaicTest, FortyItemsInFiveColumnsScrollOneRowBeyondTheLast)
{
    WritePictures(40, 20, 15);
    // Five columns; a = 263 - 4 - 74 = 185 lies between two and three pitches: 4 rows show.
    Place(2 + 5 * kCellCx + 10, 263);
    mosaic->LoadFiles(Spec(), 0, 1, 1);
    mosaic->Refresh();
    EXPECT_EQ(mosaic->GetCount(), 40);
    EXPECT_EQ(mosaic->GetColumns(), 5);
    EXPECT_EQ(mosaic->Geometry().rowsTotal, 8);
    EXPECT_EQ(mosaic->GetVisibleRows(), 4);
    EXPECT_EQ(mosaic->Geometry().scrollMax, 5);
    int minPos = -1;
    int maxPos = -1;
    GetScrollRange(mosaic->GetGridWindow(), SB_VERT, &minPos, &maxPos);
    EXPECT_EQ(minPos, 0);
    EXPECT_EQ(maxPos, 5);

    // Page down twice ends at the last position; the last row lies in the middle.
    const HWND grid = mosaic->GetGridWindow();
    SendMessage(grid, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 4);
    SendMessage(grid, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 5);
    EXPECT_EQ(mosaic->Geometry().firstVisible, 25);
    EXPECT_EQ(mosaic->Geometry().lastVisible, 44);
    EXPECT_EQ(GetScrollPos(grid, SB_VERT), 5);
    SendMessage(grid, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 5);
    SendMessage(grid, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 4);
}

TEST_F(MosaicTest, WholeRowsNeedNoExtraScrollRow)
{
    WritePictures(40, 20, 15);
    // a = 226 - 4 - 74 = 148, exactly two pitches: 3 rows show, no extra row.
    Place(2 + 5 * kCellCx + 10, 226);
    mosaic->LoadFiles(Spec(), 0, 1, 1);
    mosaic->Refresh();
    EXPECT_EQ(mosaic->GetVisibleRows(), 3);
    EXPECT_EQ(mosaic->Geometry().scrollMax, 8 - 3);
}

TEST_F(MosaicTest, ThumbToTheShownPositionDoesNothing)
{
    WritePictures(40, 20, 15);
    Place(2 + 5 * kCellCx + 10, 263);
    mosaic->LoadFiles(Spec(), 0, 1, 1);
    mosaic->Refresh();
    const HWND grid = mosaic->GetGridWindow();
    SendMessage(grid, WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 3), 0);
    ASSERT_EQ(mosaic->Geometry().topRow, 3);
    notifications.clear();
    UpdateWindow(grid);
    SendMessage(grid, WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 3), 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 3);
    RECT update;
    EXPECT_FALSE(GetUpdateRect(grid, &update, FALSE)) << "nothing to repaint";
    EXPECT_TRUE(Received(UM_LOADING).empty()) << "the loader was not restarted";
    // SB_THUMBPOSITION never scrolls; a thumb beyond the range is clamped.
    SendMessage(grid, WM_VSCROLL, MAKELPARAM(SB_THUMBPOSITION, 0), 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 3);
    SendMessage(grid, WM_VSCROLL, MAKELPARAM(SB_THUMBTRACK, 50), 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 5);
}

TEST_F(MosaicTest, ScrollBarIsLeftAloneWhenEverythingFits)
{
    WritePictures(40, 20, 15);
    Place(2 + 5 * kCellCx + 10, 263);
    mosaic->LoadFiles(Spec(), 0, 1, 1);
    mosaic->Refresh();
    // Tall enough for every row: the range stays as it was.
    Place(2 + 5 * kCellCx + 10, 2000);
    EXPECT_EQ(mosaic->Geometry().scrollMax, 0);
    int minPos = -1;
    int maxPos = -1;
    GetScrollRange(mosaic->GetGridWindow(), SB_VERT, &minPos, &maxPos);
    EXPECT_EQ(maxPos, 5);
}

TEST_F(MosaicTest, ScrolledPixelsAreThoseOfAFreshPaint)
{
    WritePictures(40, 40, 30);
    mosaic->SetGridOrigin(5, 5); // the rows below the moved area need painting too
    Place(2 + 5 * kCellCx + 10, 263);
    mosaic->ShowFiles(Spec(), true);
    RunLoader();
    Repaint();
    const HWND grid = mosaic->GetGridWindow();
    RECT client;
    GetClientRect(grid, &client);
    // Inside the one-pixel border, which a scroll draws anew over a cell that reaches it.
    const auto snapshot = [&] {
        std::vector<COLORREF> pixels;
        WindowDc dc(grid);
        for (int y = 1; y < client.bottom - 1; ++y)
            for (int x = 1; x < client.right - 1; ++x)
                pixels.push_back(GetPixel(dc, x, y));
        return pixels;
    };
    for (WORD code : {SB_LINEDOWN, SB_PAGEDOWN, SB_LINEUP}) {
        SendMessage(grid, WM_VSCROLL, code, 0);
        RunLoader();
        UpdateWindow(grid);
        const auto scrolled = snapshot();
        Repaint();
        EXPECT_TRUE(scrolled == snapshot()) << "scroll code " << code << " to row " << mosaic->Geometry().topRow;
    }
}
