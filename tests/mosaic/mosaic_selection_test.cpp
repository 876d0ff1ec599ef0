// The current item, the marks, the hit test, and the reports of clicks and keys.
#include "tests/mosaic/mosaic_fixture.h"

#include "mosaic/mosaic_keys.h"
#include "tests/support/window_input.h"

using namespace testing_mosaic;

namespace {

// Main-mosaic cells of an 80 x 60 box without captions: 96 x 74, no gaps, the first at
// (2, 2) with its picture box at (10, 9).
POINT Box(int column, int row = 0, int dx = 20, int dy = 20) { return POINT{10 + 96 * column + dx, 9 + 74 * row + dy}; }

// Reads the mark of each item itself, in ascending display order, rather than the mosaic's own
// counter, so a test can hold GetMarkedCount() against it.
std::vector<int> MarkedIndexes(const MosaicWnd& mosaic)
{
    std::vector<int> marked;
    for (int i = 0; i < mosaic.GetCount(); ++i)
        if (mosaic.GetItem(i)->marked)
            marked.push_back(i);
    return marked;
}

} // namespace

// Seven pictures in five columns: items 0 to 4 fill row 0, items 5 and 6 start row 1, and slots 7
// to 9 of that row stay empty. The tests rely on this layout, and on item 0 being current at the
// start.
class MosaicClickTest : public MosaicTest {
protected:
    void SetUp() override
    {
        MosaicTest::SetUp();
        WritePictures(7, 20, 15);
        // The spare 10 pixels are less than a cell, so the width of 492 holds exactly five columns
        // of 96.
        Place(2 + 5 * 96 + 10, 300); // 5 columns, 2 rows
        mosaic->ShowFiles(Spec(), true);
        RunLoader();
        grid = mosaic->GetGridWindow();
        // Messages sent while the fixture loads must not count, as the tests check exact numbers
        // of reports.
        notifications.clear();
    }

    HWND grid = nullptr;
};

TEST_F(MosaicClickTest, ClickMakesTheItemCurrentAndReportsIt)
{
    ClickAt(grid, Box(2));
    EXPECT_EQ(mosaic->GetCurrent(), 2);
    const auto focus = Received(UM_FOCUSCHANGED);
    ASSERT_EQ(focus.size(), 1u);
    // The report packs the index that lost the focus first and the one that gained it second.
    // Small indexes can also be read straight from the low and high word, which the next two lines
    // check.
    EXPECT_EQ(UnpackIndexPair(focus[0].lParam), std::make_pair(0, 2));
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(focus[0].lParam)), 0);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(focus[0].lParam)), 2);
    const auto clicked = Received(UM_THUMBCLICKED);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].wParam, 2u);
    EXPECT_EQ(PointFromLParam(clicked[0].lParam).x, Box(2).x);
    EXPECT_EQ(GetFocus(), grid);
    ASSERT_FALSE(Received(UM_ACTIVATEMOSAIC).empty());
    // The activation message carries the mosaic object itself in lParam, not a window handle.
    EXPECT_EQ(reinterpret_cast<MosaicWnd*>(Received(UM_ACTIVATEMOSAIC).back().lParam), mosaic.get());
    // A second click on the current item reports the click but no change of focus.
    notifications.clear();
    ClickAt(grid, Box(2));
    EXPECT_TRUE(Received(UM_FOCUSCHANGED).empty());
    EXPECT_EQ(Received(UM_THUMBCLICKED).size(), 1u);
}

TEST_F(MosaicClickTest, ShiftMarksARangeAndCtrlTogglesWithoutMovingTheFocus)
{
    ClickAt(grid, Box(1));
    // Column 3 of row 1 is slot 1 * 5 + 3 = 8. The range runs from the current item, which a Shift
    // click leaves where it is.
    ClickAt(grid, Box(3, 1), MouseButton::Left, MK_SHIFT); // item 8 is beyond the last: item 6
    EXPECT_EQ(mosaic->GetCurrent(), 1);
    EXPECT_EQ(MarkedIndexes(*mosaic), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(mosaic->GetMarkedCount(), 6);
    // The anchor is still item 1, so the new range 1 to 3 replaces the old one instead of adding
    // to it; the marks of 4 to 6 go.
    ClickAt(grid, Box(3), MouseButton::Left, MK_SHIFT);
    EXPECT_EQ(MarkedIndexes(*mosaic), (std::vector<int>{1, 2, 3}));
    ClickAt(grid, Box(2), MouseButton::Left, MK_CONTROL);
    EXPECT_EQ(MarkedIndexes(*mosaic), (std::vector<int>{1, 3}));
    ClickAt(grid, Box(0), MouseButton::Left, MK_CONTROL);
    EXPECT_EQ(MarkedIndexes(*mosaic), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(mosaic->GetMarkedCount(), 3);
    EXPECT_EQ(mosaic->GetCurrent(), 1);
    EXPECT_TRUE(Received(UM_FOCUSCHANGED).size() == 1) << "only the first click moved the focus";

    // A plain click clears the marks on release and keeps the current item's mark.
    ClickAt(grid, Box(1));
    EXPECT_EQ(MarkedIndexes(*mosaic), std::vector<int>{1});
    EXPECT_EQ(mosaic->GetMarkedCount(), 1);
}

// A current item without a mark joins the selection on the first Ctrl click: item 0 is current
// from the start, so clicking item 4 marks 0 and 4.
TEST_F(MosaicClickTest, CtrlClickWithAnUnmarkedCurrentItemMarksBoth)
{
    ClickAt(grid, Box(4), MouseButton::Left, MK_CONTROL);
    EXPECT_EQ(MarkedIndexes(*mosaic), (std::vector<int>{0, 4}));
    EXPECT_EQ(mosaic->GetMarkedCount(), 2);
    EXPECT_EQ(mosaic->GetCurrent(), 0);
}

TEST_F(MosaicClickTest, ClicksOutsideEveryPictureBoxClearTheMarksAndKeepTheCurrentItem)
{
    // Box() reckons without gaps, but its points still hit with a gap of 5: column 2 now starts at
    // 10 + 2 * 101 = 212 and Box(2) lies at 222, while Box(4) at 414 is the first pixel of column
    // 4. A wider gap would need other points.
    mosaic->SetGaps(5, 5);
    mosaic->Refresh();
    ClickAt(grid, Box(2));
    ClickAt(grid, Box(4), MouseButton::Left, MK_SHIFT);
    ASSERT_EQ(mosaic->GetMarkedCount(), 3);
    notifications.clear();
    // Left of the first picture box, and in the gap between columns 0 and 1 (the hit
    // rectangles are cell-sized from the picture-box corners: 10 + 96 = 106 to 111).
    for (POINT gap : {POINT{5, 40}, POINT{108, 40}, POINT{40, 9 + 74 + 2}}) {
        // Each click in a gap reduces the marks to the current item, so the range has to be marked
        // anew for every point.
        mosaic->MarkRange(2, 4);
        ClickAt(grid, gap);
        EXPECT_EQ(MarkedIndexes(*mosaic), std::vector<int>{2}) << gap.x << "," << gap.y;
        EXPECT_EQ(mosaic->GetCurrent(), 2);
    }
    EXPECT_TRUE(Received(UM_THUMBCLICKED).empty());
    EXPECT_EQ(mosaic->HitTest(108, 40).index, -1);
    EXPECT_EQ(mosaic->HitTest(112, 40).index, 1);
}

TEST_F(MosaicClickTest, EmptySlotOfTheLastRowHitsTheLastItem)
{
    // Slot 9 is empty and the hit falls back to item 6. The corner returned is that of item 6's
    // own box, column 1 of row 1, not that of the slot under the mouse.
    const MosaicHit hit = mosaic->HitTest(Box(4, 1).x, Box(4, 1).y);
    EXPECT_EQ(hit.index, 6);
    EXPECT_EQ(hit.corner.x, 10 + 96);
    EXPECT_EQ(hit.corner.y, 9 + 74);
    ClickAt(grid, Box(4, 1));
    EXPECT_EQ(mosaic->GetCurrent(), 6);
    // Slot 6 begins at x 106, so 106 already hits item 6, and 105 in the check after it still
    // belongs to item 5.
    const MosaicHit corner = mosaic->HitTest(Box(1, 1, 0, 0).x, Box(1, 1, 0, 0).y);
    EXPECT_EQ(corner.index, 6) << "the picture-box corner belongs to its cell";
    EXPECT_EQ(mosaic->HitTest(Box(1, 1, -1, 0).x, Box(1, 1).y).index, 5) << "one pixel left: the cell before";
}

TEST_F(MosaicClickTest, DoubleClicksAndTheRightButtonAreReportedWithIndexAndPosition)
{
    DoubleClickAt(grid, Box(3));
    ClickAt(grid, Box(1), MouseButton::Right);
    DoubleClickAt(grid, Box(2), MouseButton::Right);
    ClickAt(grid, POINT{5, 5}, MouseButton::Right); // no cell: nothing
    ASSERT_EQ(Received(UM_THUMBDBLCLK).size(), 1u);
    EXPECT_EQ(Received(UM_THUMBDBLCLK)[0].wParam, 3u);
    const auto right = Received(UM_THUMBRBUTTON);
    ASSERT_EQ(right.size(), 2u); // the click and the first press of the double click
    EXPECT_EQ(right[0].wParam, 1u);
    EXPECT_EQ(PointFromLParam(right[0].lParam).y, Box(1).y);
    ASSERT_EQ(Received(UM_THUMBRDBLCLK).size(), 1u);
    EXPECT_EQ(Received(UM_THUMBRDBLCLK)[0].wParam, 2u);
}

TEST_F(MosaicClickTest, KeysAndMouseMovesGoToTheNotifyWindow)
{
    ClickAt(grid, Box(3));
    notifications.clear();
    TapKey(grid, VK_RIGHT);
    TapKey(grid, VK_HOME);
    MouseMoveTo(grid, POINT{50, 60});
    const auto keys = Received(UM_KEY);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, VK_RIGHT);
    // The key report carries the current item in lParam, here the 3 set by the click.
    EXPECT_EQ(keys[0].lParam, 3);
    EXPECT_EQ(keys[1].wParam, VK_HOME);
    const auto moves = Received(WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(PointFromLParam(moves.back().lParam).x, 50);
}

// Steps that leave the range stop at its ends: Down from 20 would reach 25 and gives 22, Page Up
// from 14 would reach -1 and gives 0.
TEST(MosaicKeys, TableAtBothEnds)
{
    struct Case {
        UINT key;
        int current;
        // Empty for a key that does not move the current item, as opposed to a move that ends
        // where it began, such as Right on item 22.
        std::optional<int> expected;
    };
    // 23 items, 5 columns, 3 visible rows: a page is 15 items.
    const Case cases[] = {
        {VK_RIGHT, 22, 22},
        {VK_TAB, 21, 22},
        {VK_SPACE, 0, 1},
        {VK_LEFT, 0, 0},
        {VK_LEFT, 7, 6},
        {VK_DOWN, 20, 22},
        {VK_DOWN, 2, 7},
        {VK_UP, 3, 0},
        {VK_UP, 9, 4},
        {VK_NEXT, 10, 22},
        {VK_NEXT, 2, 17},
        {VK_PRIOR, 14, 0},
        {VK_PRIOR, 20, 5},
        {VK_HOME, 17, 0},
        {VK_END, 3, 22},
        {VK_RETURN, 5, std::nullopt},
        {VK_ESCAPE, 5, std::nullopt},
        {'A', 5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrentAfterKey(c.key, c.current, 23, 5, 3), c.expected) << "key " << c.key << " at " << c.current;
    EXPECT_EQ(CurrentAfterKey(VK_END, -1, 0, 0, 0), std::nullopt) << "an empty mosaic";
    // With no current item yet, a step right from -1 lands on the first item.
    EXPECT_EQ(CurrentAfterKey(VK_RIGHT, -1, 4, 4, 1), 0);
}

TEST_F(MosaicClickTest, SetCurrentScrollsAnItemIntoViewAndRepaintCellToo)
{
    WritePictures(60, 20, 15, "more");
    mosaic->ShowFiles(Spec("more*.bmp"), true);
    Place(2 + 5 * 96 + 10, 226); // 3 rows of 5
    ASSERT_EQ(mosaic->GetVisibleRows(), 3);
    // SetCurrent returns the index that was current before, which callers pass on to RepaintFocus.
    // Item 42 is in row 42 / 5 = 8, which becomes the top row, so the first visible item is 40.
    EXPECT_EQ(mosaic->SetCurrent(42), 0);
    EXPECT_EQ(mosaic->Geometry().topRow, 8);
    EXPECT_EQ(mosaic->Geometry().firstVisible, 40);
    EXPECT_EQ(mosaic->Loader().loadNext, 40);
    EXPECT_EQ(mosaic->SetCurrent(60), 42) << "outside the items nothing changes";
    EXPECT_EQ(mosaic->GetCurrent(), 42);
    // Below the visible part: its row becomes the top row, as far as the range allows.
    mosaic->RepaintCell(57);
    // Item 57 is in row 11, but 60 items make 12 rows and 3 are visible, so the top row stops at 9
    // and item 57 shows in the last visible row.
    EXPECT_EQ(mosaic->Geometry().topRow, mosaic->Geometry().scrollMax);
    EXPECT_GE(mosaic->Geometry().lastVisible, 57);
    EXPECT_EQ(GetScrollPos(grid, SB_VERT), mosaic->Geometry().scrollMax);
}

// The low 32 bits keep the low words of both indexes, so 65536 and 70000 show there as 0 and 4464.
// Their upper halves must travel in the remaining bits, which takes an LPARAM of 64 bits. The
// value -1 has to come back as -1.
TEST(MosaicIndexPairs, IndexesBeyondSixteenBitsSurviveThePacking)
{
    const std::pair<int, int> cases[] = {{0, 2}, {65535, 0}, {65536, 70000}, {-1, 100000}, {123456789, -1}};
    for (auto [a, b] : cases) {
        const LPARAM packed = PackIndexPair(a, b);
        EXPECT_EQ(UnpackIndexPair(packed), std::make_pair(a, b)) << a << "," << b;
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(packed)), static_cast<WORD>(a));
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(packed)), static_cast<WORD>(b));
    }
}

TEST_F(MosaicTest, FocusReportCarriesIndexesBeyondSixteenBits)
{
    // Called directly, so no list of that size is needed. Cut to 16 bits the pair would read 4464
    // and 0.
    mosaic->NotifyFocus(70000, 131072);
    const auto focus = Received(UM_FOCUSCHANGED);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(UnpackIndexPair(focus[0].lParam), std::make_pair(70000, 131072));
}

// A mosaic of 70,000 entries (the files need not exist for the lists), in name order; the
// loader stays paused, as it would remove entries without a file.
class ManyItemsTest : public MosaicTest {
protected:
    // Has to stay above 69,000, the highest index the tests below use, and so well above 65,536.
    static constexpr int kItems = 70'000;

    void SetUp() override
    {
        MosaicTest::SetUp();
        mosaic->SetStop(1);
        MArray& scan = mosaic->NewScan();
        for (int i = 0; i < kItems; ++i) {
            const std::string p = path(i);
            // The second argument points into p just past the directory and its separator, which
            // leaves the bare file name.
            ASSERT_NE(mosaic->AddItem(p.c_str(), p.c_str() + scratch.path().size() + 1, i, scan), nullptr);
        }
        // The items are in the master list by now; the display order is built once at the end
        // instead of after each of the 70,000 additions.
        mosaic->RebuildDisplay(scan);
    }
    std::string path(int i) const
    {
        char name[32];
        // Six digits with leading zeros make the name order equal the numeric order, so item i is
        // expected to have path(i).
        std::snprintf(name, sizeof name, "f%06d.bmp", i);
        return scratch / name;
    }
};

TEST_F(ManyItemsTest, IndexesBeyondSixteenBitsWorkInTheListsTheSelectionAndTheReports)
{
    Place(2 + 5 * 96 + 10, 226);
    EXPECT_EQ(mosaic->Contents().masterList->Count(), kItems);
    EXPECT_EQ(mosaic->Contents().masterList->GetHighest(), kItems - 1);
    ASSERT_EQ(mosaic->GetCount(), kItems);
    // Both sides of the signed and the unsigned 16-bit limit, and the two ends of the list.
    for (int i : {0, 32767, 32768, 65535, 65536, kItems - 1})
        EXPECT_STREQ(mosaic->GetPath(i), path(i).c_str()) << i;

    // The last row: a click there reports both indexes whole.
    mosaic->SetCurrent(40'000);
    mosaic->SetCurrent(kItems - 1);
    EXPECT_GE(mosaic->Geometry().firstVisible, 65536);
    notifications.clear();
    // The second item of the top row, so not the current last item; otherwise the click would
    // report no change of focus.
    const int clicked = mosaic->Geometry().firstVisible + 1;
    const RECT box = mosaic->PictureBoxRect(clicked);
    ClickAt(mosaic->GetGridWindow(), POINT{box.left + 5, box.top + 5});
    EXPECT_EQ(mosaic->GetCurrent(), clicked);
    const auto focus = Received(UM_FOCUSCHANGED);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(UnpackIndexPair(focus[0].lParam), std::make_pair(kItems - 1, clicked));
    ASSERT_EQ(Received(UM_THUMBCLICKED).size(), 1u);
    EXPECT_EQ(Received(UM_THUMBCLICKED)[0].wParam, static_cast<WPARAM>(clicked));

    // Removing far down keeps the lists in step.
    EXPECT_EQ(mosaic->RemoveEntry(66'000), 1);
    EXPECT_EQ(mosaic->GetCount(), kItems - 1);
    // The entries behind the removed one move up by one, so 66,000 now shows the former 66,001.
    EXPECT_STREQ(mosaic->GetPath(66'000), path(66'001).c_str());
    EXPECT_EQ(mosaic->Contents().indexList->GetHighest(), kItems - 2);
}

// WM_VSCROLL itself has room for just 16 bits of the thumb's position: 65,536 would arrive as 0
// and 68,000 as 2,464. The checks demand the whole position.
TEST_F(ManyItemsTest, DraggingTheThumbReachesRowsBeyondSixteenBits)
{
    // One column: a row per item, 70,000 rows.
    Place(2 + 96 + 10, 226);
    ASSERT_EQ(mosaic->GetColumns(), 1);
    ASSERT_GT(mosaic->Geometry().scrollMax, 69'000);
    const HWND grid = mosaic->GetGridWindow();
    struct Case {
        std::initializer_list<int> drag; // the thumb's way; let go at the last
        int topRow;
    };
    // The order matters: each drag starts where the one before ended, so the thumb crosses the
    // 16-bit limit in both directions.
    const Case cases[] = {
        {{30'000, 65'535, 65'536}, 65'536},
        {{68'000}, 68'000},
        {{1'000, 66'000, 464}, 464}, // 464 and 66,000 share their low 16 bits
        {{mosaic->Geometry().scrollMax}, mosaic->Geometry().scrollMax},
        {{3}, 3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(DragScrollThumb(grid, c.drag));
        // With one column the row number is also the item index, so the top row, the first visible
        // item, the scroll bar and the loader must all show the same number.
        EXPECT_EQ(mosaic->Geometry().topRow, c.topRow);
        EXPECT_EQ(mosaic->Geometry().firstVisible, c.topRow);
        EXPECT_EQ(GetScrollPos(grid, SB_VERT), c.topRow);
        EXPECT_EQ(mosaic->Loader().loadNext, c.topRow) << "loading restarts at the first visible item";
    }
    // The thumb drags past the old 16-bit limit; the item there is the one shown first.
    ASSERT_TRUE(DragScrollThumb(grid, {69'000}));
    const RECT box = mosaic->PictureBoxRect(69'000);
    ClickAt(grid, POINT{box.left + 5, box.top + 5});
    EXPECT_EQ(mosaic->GetCurrent(), 69'000);
    EXPECT_EQ(mosaic->GetPath(69'000), path(69'000));
}
