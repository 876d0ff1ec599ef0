// Dragging thumbnails within a mosaic and between two mosaics, and files dropped on one.
#include <filesystem>

#include "foundation/mints.h"
#include "mosaic/drag_regions.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/shell/drop_files.h"
#include "platform/user/cursor.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/mosaic/mosaic_fixture.h"
#include "tests/support/window_input.h"

using testing_mosaic::MosaicTest;

namespace {

class MosaicDragTest : public MosaicTest {
protected:
    // n pictures pic000.bmp … in the main mosaic (the upper 400 pixels), thumbnails loaded.
    void Fill(int n, int sortMode = 0)
    {
        WritePictures(n);
        mosaic->SetSortMode(sortMode);
        Place(800, 400);
        // One file after the other, so that the unsorted order is the name order.
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "pic%03d.bmp", i);
            mosaic->LoadFiles(scratch / name, mosaic->GetCount(), i == 0, i + 1 == n);
        }
        mosaic->Refresh();
        mosaic->SetCurrent(0);
        mosaic->StartLoading(0);
        RunLoader();
        PumpMessages();
    }

    // A diashow strip below the main mosaic, as the main window makes it.
    void MakeStrip()
    {
        strip = std::make_unique<MosaicWnd>();
        ASSERT_EQ(strip->Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0), 1);
        strip->ApplyDiashowSettings(80, 60, 0);
        strip->SetCacheRoot(cacheRoot.c_str());
        strip->SetCurrent(0);
        strip->Show();
        strip->Move(0, 400, 800, 200);
        PumpMessages();
    }

    void TearDown() override
    {
        strip.reset();
        MosaicTest::TearDown();
    }

    // The middle of the picture box of a visible cell.
    static POINT Middle(const MosaicWnd& m, int index)
    {
        const RECT box = m.PictureBoxRect(index);
        return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    }

    // A point of the main grid that lies over the strip (below the main grid's client area).
    POINT OverStrip(int stripIndex) const
    {
        POINT p = Middle(*strip, stripIndex >= 0 ? stripIndex : 0);
        if (stripIndex < 0)
            p = POINT{700, 150};
        ClientToScreen(strip->GetGridWindow(), &p);
        ScreenToClient(mosaic->GetGridWindow(), &p);
        return p;
    }

    static std::vector<std::string> Names(const MosaicWnd& m)
    {
        std::vector<std::string> names;
        for (int i = 0; i < m.GetCount(); ++i)
            names.push_back(std::filesystem::path(m.GetPath(i)).filename().string());
        return names;
    }

    std::unique_ptr<MosaicWnd> strip;
};

using List = std::vector<std::string>;

} // namespace

TEST_F(MosaicDragTest, UnsortedMosaicMovesTheItemAndTheCurrentIndexFollows)
{
    Fill(5);
    const HWND grid = mosaic->GetGridWindow();
    // The current item (0) goes to position 3; the items between close up.
    DragFromTo(grid, Middle(*mosaic, 0), Middle(*mosaic, 3));
    PumpMessages();
    EXPECT_EQ(Names(*mosaic), (List{"pic001.bmp", "pic002.bmp", "pic003.bmp", "pic000.bmp", "pic004.bmp"}));
    EXPECT_EQ(mosaic->GetCurrent(), 3);
    ASSERT_EQ(Received(UM_DRAGDROPPED).size(), 1u);
    EXPECT_EQ(UnpackIndexPair(Received(UM_DRAGDROPPED)[0].lParam), (std::pair<int, int>{0, 3}));
    ASSERT_EQ(Received(UM_DROPPOSITION).size(), 1u);
    EXPECT_EQ(Received(UM_DROPPOSITION)[0].wParam, 3u);
    EXPECT_EQ(Received(UM_DRAGSTART).size(), 1u);
    EXPECT_EQ(GetCapture(), nullptr);

    // Backwards, with the current item lying between (a press on an item makes it current,
    // so the drag runs without the click here): it moves one towards the source.
    mosaic->SetCurrent(2);
    mosaic->BeginDrag(Middle(*mosaic, 4).x, Middle(*mosaic, 4).y, false);
    mosaic->EndDrag(Middle(*mosaic, 1).x, Middle(*mosaic, 1).y, false);
    EXPECT_EQ(Names(*mosaic), (List{"pic001.bmp", "pic004.bmp", "pic002.bmp", "pic003.bmp", "pic000.bmp"}));
    EXPECT_EQ(mosaic->GetCurrent(), 3);
    // The items' master indexes still match the display (the master list did not change).
    for (int i = 0; i < mosaic->GetCount(); ++i)
        EXPECT_EQ(mosaic->GetItem(i), dynamic_cast<SlideFile*>(mosaic->Contents().masterList->At(
                                          dynamic_cast<MInts*>(mosaic->Contents().indexList->At(i))->value)));
}

TEST_F(MosaicDragTest, RegionsThatCannotBeCombinedShowTheErrorBoxAndTheDragGoesOn)
{
    Fill(5);
    const HWND grid = mosaic->GetGridWindow();
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    // Combined as usual: no box.
    DragFromTo(grid, Middle(*mosaic, 4), Middle(*mosaic, 3));
    PumpMessages();
    EXPECT_TRUE(boxes.empty());
    {
        ScopedRegionCombiner failing([](HRGN, HRGN, HRGN, int) { return ERROR; });
        DragFromTo(grid, Middle(*mosaic, 0), Middle(*mosaic, 3));
        PumpMessages();
    }
    ASSERT_FALSE(boxes.empty()); // one for every move that repainted the uncovered part
    for (const MessageBoxRequest& box : boxes) {
        EXPECT_EQ(box.text, "CombineRgn(...) Error !!");
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.owner, nullptr);
        EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONERROR);
    }
    // The drag went on to its drop.
    EXPECT_EQ(Names(*mosaic), (List{"pic001.bmp", "pic002.bmp", "pic004.bmp", "pic000.bmp", "pic003.bmp"}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(mosaic->Dragging().dragItem, nullptr);
}

TEST_F(MosaicDragTest, SortedMosaicAndOwnCellPutTheThumbnailBack)
{
    Fill(4, kSortByName);
    const HWND grid = mosaic->GetGridWindow();
    DragFromTo(grid, Middle(*mosaic, 0), Middle(*mosaic, 2));
    EXPECT_EQ(Names(*mosaic), (List{"pic000.bmp", "pic001.bmp", "pic002.bmp", "pic003.bmp"}));
    EXPECT_EQ(mosaic->GetCurrent(), 0);
    // A click that never moves is a drop on its own cell: nothing changes, but it is reported.
    testing_mosaic::notifications.clear();
    ClickAt(grid, Middle(*mosaic, 1));
    EXPECT_EQ(Names(*mosaic), (List{"pic000.bmp", "pic001.bmp", "pic002.bmp", "pic003.bmp"}));
    ASSERT_EQ(Received(UM_DRAGDROPPED).size(), 1u);
    EXPECT_EQ(UnpackIndexPair(Received(UM_DRAGDROPPED)[0].lParam), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(mosaic->Dragging().dragItem, nullptr);
    EXPECT_EQ(mosaic->Dragging().blankIndex, -1);
}

TEST_F(MosaicDragTest, SwapExchangesTwoItems)
{
    Fill(4);
    mosaic->SetDragMode(kDragSwap);
    DragFromTo(mosaic->GetGridWindow(), Middle(*mosaic, 0), Middle(*mosaic, 2));
    EXPECT_EQ(Names(*mosaic), (List{"pic002.bmp", "pic001.bmp", "pic000.bmp", "pic003.bmp"}));
    EXPECT_EQ(mosaic->GetCurrent(), 2);
}

TEST_F(MosaicDragTest, DragIntoTheStripCopiesAndShiftAlsoRemoves)
{
    Fill(4);
    MakeStrip();
    const HWND grid = mosaic->GetGridWindow();
    // Without Shift: the strip gets the file, the main mosaic keeps it.
    DragFromTo(grid, Middle(*mosaic, 1), OverStrip(-1), MouseButton::Left, 0, 8);
    PumpMessages();
    EXPECT_EQ(Names(*strip), List{"pic001.bmp"});
    EXPECT_EQ(mosaic->GetCount(), 4);
    EXPECT_EQ(mosaic->Dragging().blankIndex, -1);

    // With Shift held at the release: the picture leaves the main mosaic too; its file stays
    // on disk. Dropped on the strip's first cell, it lands in front of it. (Shift at the
    // press would mark a range.)
    MouseDownAt(grid, Middle(*mosaic, 2));
    MouseMoveTo(grid, POINT{300, 300}, MK_LBUTTON);
    MouseMoveTo(grid, OverStrip(0), MK_LBUTTON | MK_SHIFT);
    MouseUpAt(grid, OverStrip(0), MouseButton::Left, MK_SHIFT);
    PumpMessages();
    EXPECT_EQ(Names(*strip), (List{"pic002.bmp", "pic001.bmp"}));
    EXPECT_EQ(Names(*mosaic), (List{"pic000.bmp", "pic001.bmp", "pic003.bmp"}));
    EXPECT_TRUE(std::filesystem::exists(scratch / "pic002.bmp"));

    // Shift-dragged out of the strip (which keeps its thumbnail inside) onto the main
    // mosaic: the entry leaves the strip, the main mosaic already holds the file.
    POINT into = Middle(*mosaic, 0);
    ClientToScreen(grid, &into);
    ScreenToClient(strip->GetGridWindow(), &into);
    MouseDownAt(strip->GetGridWindow(), Middle(*strip, 1));
    MouseMoveTo(strip->GetGridWindow(), into, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(strip->Dragging().popupShown, 0);
    MouseUpAt(strip->GetGridWindow(), into, MouseButton::Left, MK_SHIFT);
    PumpMessages();
    EXPECT_EQ(Names(*strip), List{"pic002.bmp"});
    EXPECT_EQ(strip->Dragging().popupShown, 0);
    EXPECT_EQ(Names(*mosaic), (List{"pic000.bmp", "pic001.bmp", "pic003.bmp"}));
}

TEST_F(MosaicDragTest, MultiItemDragDeliversEveryMarkedPathInDisplayOrder)
{
    Fill(5);
    MakeStrip();
    const HCURSOR multi = CreateCursor(nullptr, 0, 0, 16, 16, std::vector<BYTE>(32, 0xFF), std::vector<BYTE>(32, 0));
    mosaic->SetMultiDragCursor(multi);
    const HWND grid = mosaic->GetGridWindow();
    ClickAt(grid, Middle(*mosaic, 3), MouseButton::Left, MK_CONTROL);
    ClickAt(grid, Middle(*mosaic, 1), MouseButton::Left, MK_CONTROL);
    ASSERT_EQ(mosaic->GetMarkedCount(), 3); // the current item 0 and items 1 and 3

    MouseDownAt(grid, Middle(*mosaic, 3));
    MouseMoveTo(grid, POINT{Middle(*mosaic, 3).x + 30, Middle(*mosaic, 3).y + 30}, MK_LBUTTON);
    EXPECT_EQ(GetCursor(), multi);
    // The thumbnail does not move: it is neither in the grid nor in the pop-up.
    EXPECT_EQ(mosaic->Dragging().imageInWindow, 0);
    EXPECT_EQ(mosaic->Dragging().popupShown, 0);
    MouseMoveTo(grid, OverStrip(-1), MK_LBUTTON);
    MouseUpAt(grid, OverStrip(-1));
    PumpMessages();
    EXPECT_EQ(Names(*strip), (List{"pic000.bmp", "pic001.bmp", "pic003.bmp"}));
    // The marks stay after a multi-item drag.
    EXPECT_EQ(mosaic->GetMarkedCount(), 3);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    DestroyCursor(multi);
}

TEST_F(MosaicDragTest, DraggingNearTheBottomEdgeScrollsOneRowPerMove)
{
    Fill(60);
    ASSERT_GT(mosaic->Geometry().scrollMax, 2);
    const HWND grid = mosaic->GetGridWindow();
    RECT client;
    GetClientRect(grid, &client);
    MouseDownAt(grid, Middle(*mosaic, 0));
    // The thumbnail stays inside while only its pointer nears the edge: the drag of the
    // first cell reaches the bottom with the picture's upper part.
    mosaic->SetDragOutside(0);
    MouseMoveTo(grid, POINT{60, client.bottom / 2}, MK_LBUTTON);
    EXPECT_EQ(mosaic->Geometry().topRow, 0);
    MouseMoveTo(grid, POINT{60, client.bottom - 2}, MK_LBUTTON);
    EXPECT_EQ(mosaic->Geometry().topRow, 1);
    MouseMoveTo(grid, POINT{61, client.bottom - 2}, MK_LBUTTON);
    EXPECT_EQ(mosaic->Geometry().topRow, 2);
    MouseMoveTo(grid, POINT{61, 2}, MK_LBUTTON);
    EXPECT_EQ(mosaic->Geometry().topRow, 1);
    MouseUpAt(grid, POINT{61, 2});
}

TEST_F(MosaicDragTest, TheThumbnailCrossesIntoThePopupAndBack)
{
    Fill(3);
    const HWND grid = mosaic->GetGridWindow();
    MouseDownAt(grid, Middle(*mosaic, 0), MouseButton::Left, MK_SHIFT);
    EXPECT_EQ(mosaic->Dragging().blankIndex, 0); // a move-drag leaves its cell empty
    MouseMoveTo(grid, POINT{150, 100}, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(mosaic->Dragging().imageInWindow, 1);
    // Across the right edge the pop-up shows it, at the thumbnail's size.
    MouseMoveTo(grid, POINT{790, 200}, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(mosaic->Dragging().popupShown, 1);
    RECT popup;
    GetWindowRect(mosaic->Dragging().dragWindow, &popup);
    EXPECT_EQ(popup.right - popup.left, mosaic->GetItem(0)->displayCx);
    // Back inside: the pop-up empties.
    MouseMoveTo(grid, POINT{300, 200}, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(mosaic->Dragging().popupShown, 0);
    GetWindowRect(mosaic->Dragging().dragWindow, &popup);
    EXPECT_EQ(popup.right - popup.left, 0);
    MouseUpAt(grid, POINT{300, 200}, MouseButton::Left, MK_SHIFT);
    EXPECT_EQ(mosaic->Dragging().blankIndex, -1);
}

TEST_F(MosaicDragTest, DroppedFilesLandAtTheCellWithTheirFullPaths)
{
    Fill(3);
    // A path of more than 300 bytes, a directory, and a file already there.
    std::string deep = scratch.path();
    while (deep.size() < 280)
        deep += "/a rather long directory name";
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + "/the picture with a long path.bmp";
    testing_mosaic::WriteBmp(longPath, 20, 10);
    ASSERT_GT(longPath.size(), 300u);
    const std::vector<std::string> paths = {longPath, deep, scratch / "pic000.bmp"};
    POINT at = Middle(*mosaic, 1);
    ClientToScreen(mosaic->GetGridWindow(), &at);
    HDROP drop = HandOverDropFiles(MakeDropFilesBlock(at, paths));
    SendMessage(mosaic->GetGridWindow(), WM_DROPFILES, DropWParam(drop), 0);
    EXPECT_EQ(Names(*mosaic), (List{"pic000.bmp", "the picture with a long path.bmp", "pic001.bmp", "pic002.bmp"}));
    EXPECT_EQ(mosaic->GetPath(1), longPath);
    EXPECT_EQ(mosaic->GetCurrent(), 1);
    // The block is released.
    EXPECT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 0u);
}

TEST_F(MosaicDragTest, AtMostOneHundredFilesCanBeDropped)
{
    Fill(1);
    WritePictures(101, 8, 8, "many");
    std::vector<std::string> paths;
    for (int i = 0; i < 101; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many%03d.bmp", i);
        paths.push_back(scratch / name);
    }
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    const auto dropAll = [&](std::span<const std::string> list) {
        HDROP drop = HandOverDropFiles(MakeDropFilesBlock(POINT{-1000, -1000}, list));
        SendMessage(mosaic->GetGridWindow(), WM_DROPFILES, DropWParam(drop), 0);
        EXPECT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 0u);
    };
    dropAll(paths);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "At most 100 Files can be dropped.\nYou've selected more than 100 Files.");
    EXPECT_EQ(boxes[0].caption, "Vellumi");
    EXPECT_EQ(boxes[0].owner, mosaic->GetGridWindow());
    EXPECT_EQ(mosaic->GetCount(), 1);
    // Exactly 100 are taken, appended (the point lies in no cell).
    dropAll(std::span(paths).first(100));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(mosaic->GetCount(), 101);
    EXPECT_EQ(Names(*mosaic)[1], "many000.bmp");
}

TEST_F(MosaicDragTest, RegisteredMessagesAreAnswered)
{
    Fill(3);
    MakeStrip();
    const HWND stripGrid = strip->GetGridWindow();
    const UINT windowFromPoint = RegisterWindowMessage("UM_WINDOWFROMPOINT");
    const UINT dropThumbnail = RegisterWindowMessage("UM_DROPTHUMBNAIL");
    // Appended: the answer is 1.
    EXPECT_EQ(SendMessage(stripGrid, windowFromPoint, 0, MakePointLParam(700, 150)), 1);
    EXPECT_EQ(strip->Dragging().umDropTarget, -1);
    EXPECT_EQ(SendMessage(stripGrid, dropThumbnail, 0, reinterpret_cast<LPARAM>(mosaic->GetItem(2))), 1);
    // Onto a cell: inserted there, answer 0; a file already held adds nothing.
    SendMessage(stripGrid, windowFromPoint, 0, MakePointLParam(Middle(*strip, 0).x, Middle(*strip, 0).y));
    EXPECT_EQ(strip->Dragging().umDropTarget, 0);
    EXPECT_EQ(SendMessage(stripGrid, dropThumbnail, 0, reinterpret_cast<LPARAM>(mosaic->GetItem(0))), 0);
    EXPECT_EQ(Names(*strip), (List{"pic000.bmp", "pic002.bmp"}));
    EXPECT_EQ(SendMessage(stripGrid, dropThumbnail, 0, reinterpret_cast<LPARAM>(mosaic->GetItem(0))), 0);
    EXPECT_EQ(SendMessage(stripGrid, dropThumbnail, 0, 0), 0);
    EXPECT_EQ(strip->GetCount(), 2);
    // Without dragging, neither is taken.
    strip->SetDragMode(kDragOff);
    EXPECT_EQ(SendMessage(stripGrid, windowFromPoint, 0, MakePointLParam(Middle(*strip, 0).x, Middle(*strip, 0).y)), 0);
}

// The loader removes an unreadable picture while the button is held: the drag keeps its own
// item, so the drop moves that item and a Shift-drag out removes that item.
TEST_F(MosaicDragTest, AnItemRemovedDuringTheDragLeavesTheDragOnItsOwnItem)
{
    Fill(5);
    const HWND grid = mosaic->GetGridWindow();
    mosaic->SetCurrent(3); // a Shift press on the current item marks just that one
    MouseDownAt(grid, Middle(*mosaic, 3), MouseButton::Left, MK_SHIFT);
    MouseMoveTo(grid, POINT{Middle(*mosaic, 3).x + 20, Middle(*mosaic, 3).y + 20}, MK_LBUTTON | MK_SHIFT);
    ASSERT_EQ(mosaic->Dragging().blankIndex, 3);
    ASSERT_EQ(mosaic->GetMarkedCount(), 1);
    ASSERT_EQ(mosaic->RemoveEntry(1), 1); // as the loader removes a picture it cannot read
    EXPECT_EQ(mosaic->Dragging().dragSource, 2);
    EXPECT_EQ(mosaic->Dragging().blankIndex, 2);
    EXPECT_EQ(mosaic->Dragging().dragItem, mosaic->GetItem(2));
    EXPECT_EQ(GetCapture(), grid);
    MouseMoveTo(grid, Middle(*mosaic, 0), MK_LBUTTON | MK_SHIFT);
    MouseUpAt(grid, Middle(*mosaic, 0), MouseButton::Left, 0);
    PumpMessages();
    EXPECT_EQ(Names(*mosaic), (List{"pic003.bmp", "pic000.bmp", "pic002.bmp", "pic004.bmp"}));
    ASSERT_EQ(Received(UM_DRAGDROPPED).size(), 1u);
    EXPECT_EQ(UnpackIndexPair(Received(UM_DRAGDROPPED)[0].lParam), (std::pair<int, int>{2, 0}));

    // A Shift-drag out of the strip (which keeps its thumbnail inside) removes the dragged
    // entry, also after an entry before it went.
    MakeStrip();
    for (const char* name : {"pic000.bmp", "pic001.bmp", "pic002.bmp"})
        strip->LoadFiles(scratch / name, strip->GetCount(), 1, 1);
    strip->Refresh();
    strip->SetCurrent(2);
    const HWND stripGrid = strip->GetGridWindow();
    POINT into = Middle(*mosaic, 0);
    ClientToScreen(grid, &into);
    ScreenToClient(stripGrid, &into);
    MouseDownAt(stripGrid, Middle(*strip, 2));
    MouseMoveTo(stripGrid, into, MK_LBUTTON | MK_SHIFT);
    ASSERT_EQ(strip->RemoveEntry(0), 1);
    MouseUpAt(stripGrid, into, MouseButton::Left, MK_SHIFT);
    PumpMessages();
    EXPECT_EQ(Names(*strip), List{"pic001.bmp"});
}

// The dragged item itself goes while the button is held: the drag ends there, the capture
// is released and the release moves nothing.
TEST_F(MosaicDragTest, TheDraggedItemRemovedDuringTheDragEndsTheDrag)
{
    Fill(4);
    const HWND grid = mosaic->GetGridWindow();
    mosaic->SetCurrent(2);
    MouseDownAt(grid, Middle(*mosaic, 2), MouseButton::Left, MK_SHIFT);
    MouseMoveTo(grid, POINT{Middle(*mosaic, 2).x + 15, Middle(*mosaic, 2).y + 15}, MK_LBUTTON | MK_SHIFT);
    ASSERT_EQ(GetCapture(), grid);
    ASSERT_EQ(mosaic->RemoveEntry(2), 1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(mosaic->Dragging().dragItem, nullptr);
    EXPECT_EQ(mosaic->Dragging().dragSource, -1);
    EXPECT_EQ(mosaic->Dragging().blankIndex, -1);
    MouseMoveTo(grid, Middle(*mosaic, 0), MK_LBUTTON | MK_SHIFT);
    MouseUpAt(grid, Middle(*mosaic, 0), MouseButton::Left, MK_SHIFT);
    PumpMessages();
    EXPECT_EQ(Names(*mosaic), (List{"pic000.bmp", "pic001.bmp", "pic003.bmp"}));
    EXPECT_TRUE(Received(UM_DRAGDROPPED).empty());
}

// After the grid scrolled during a drag, a drop outside every cell leaves the window as a
// full repaint paints it: the thumbnail does not land in the cell now under its old place.
TEST_F(MosaicDragTest, ADropOutsideAfterAnEdgeScrollPaintsNothingWrong)
{
    Fill(60);
    // The dragged picture is red all over, the others are colour ramps.
    testing_bmp::BmpRecipe red;
    red.width = 100;
    red.height = 75;
    red.pixel = [](int, int) { return 0xFF0000u; };
    WriteWholeFile(scratch / "pic000.bmp", testing_bmp::MakeBmp(red));
    std::filesystem::remove(CachePathFor(cacheRoot, mosaic->GetPath(0)));
    mosaic->GetItem(0)->SetThumbnail(nullptr);
    mosaic->StartLoading(0);
    RunLoader();
    Repaint();
    const HWND grid = mosaic->GetGridWindow();
    const RECT sourceBox = mosaic->PictureBoxRect(0);
    ASSERT_EQ(Pixel(sourceBox.left + 5, sourceBox.top + 5), RGB(255, 0, 0));
    RECT client;
    GetClientRect(grid, &client);
    mosaic->SetDragOutside(0);
    MouseDownAt(grid, Middle(*mosaic, 0));
    MouseMoveTo(grid, POINT{60, client.bottom / 2}, MK_LBUTTON);
    MouseMoveTo(grid, POINT{60, client.bottom - 2}, MK_LBUTTON);
    ASSERT_EQ(mosaic->Geometry().topRow, 1);
    // Left of the first picture box lies no cell.
    const POINT outside{3, client.bottom / 2};
    ASSERT_EQ(mosaic->HitTest(outside.x, outside.y).index, -1);
    MouseMoveTo(grid, outside, MK_LBUTTON);
    MouseUpAt(grid, outside);
    PumpMessages();
    std::vector<COLORREF> afterDrop;
    for (int y = 0; y < client.bottom; y += 3)
        for (int x = 0; x < client.right; x += 3)
            afterDrop.push_back(Pixel(x, y));
    EXPECT_NE(Pixel(sourceBox.left + 5, sourceBox.top + 5), RGB(255, 0, 0)) << "the red thumbnail in another cell";
    Repaint();
    int differing = 0;
    std::size_t i = 0;
    for (int y = 0; y < client.bottom; y += 3)
        for (int x = 0; x < client.right; x += 3)
            differing += afterDrop[i++] != Pixel(x, y);
    EXPECT_EQ(differing, 0);
}

// A drag that leaves every window of the program goes on as the desktop's drag of the files:
// the pop-up does not stay frozen where the pointer left.
TEST_F(MosaicDragTest, ThePopupGoesWhenTheDesktopTakesTheDrag)
{
    Fill(3);
    const HWND grid = mosaic->GetGridWindow();
    bool popupSeen = true;
    std::vector<std::string> handed;
    mosaic->SetDesktopDragger([&](HWND, std::span<const std::string> paths) {
        RECT popup{};
        GetWindowRect(mosaic->Dragging().dragWindow, &popup);
        popupSeen = IsWindowVisible(mosaic->Dragging().dragWindow) && popup.right > popup.left &&
                    popup.bottom > popup.top;
        handed.assign(paths.begin(), paths.end());
        return DesktopDrag::Refused;
    });
    MouseDownAt(grid, Middle(*mosaic, 0));
    MouseMoveTo(grid, POINT{790, 200}, MK_LBUTTON);
    ASSERT_EQ(mosaic->Dragging().popupShown, 1); // the thumbnail crossed the edge of the grid
    RECT popup{};
    GetWindowRect(mosaic->Dragging().dragWindow, &popup);
    ASSERT_GT(popup.right - popup.left, 0);
    // Far beyond the program's windows.
    MouseMoveTo(grid, POINT{5000, 5000}, MK_LBUTTON);
    ASSERT_EQ(handed, (std::vector<std::string>{scratch / "pic000.bmp"}));
    EXPECT_FALSE(popupSeen);
    EXPECT_EQ(mosaic->Dragging().dragItem, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    mosaic->SetDesktopDragger(nullptr);
}
