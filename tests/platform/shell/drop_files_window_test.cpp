// Files dropped from the desktop onto a window arrive as WM_DROPFILES.
#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/shell/drop_files.h"
#include "platform/user/qt/window_qt.h"
#include "tests/support/window_test_support.h"

namespace {

class DropOnWindow : public WindowTest {
protected:
    // Drags data over the client area and drops it at point, as Qt delivers a desktop drop.
    bool Drop(HWND hwnd, QMimeData& data, QPoint point)
    {
        QWidget* client = ClientWidget(hwnd);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(client, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(client, &drop);
        return drop.isAccepted();
    }
    // Drags data offering the given actions, with the keyboard modifiers of the user, and
    // drops it; the actions the window chose at the enter and at the drop.
    std::pair<Qt::DropAction, Qt::DropAction> DropOffering(HWND hwnd, QMimeData& data, Qt::DropActions offered,
                                                           Qt::KeyboardModifiers modifiers)
    {
        QWidget* client = ClientWidget(hwnd);
        const QPoint point(10, 10);
        QDragEnterEvent enter(point, offered, &data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(client, &enter);
        if (!enter.isAccepted())
            return {Qt::IgnoreAction, Qt::IgnoreAction};
        QDropEvent drop(QPointF(point), offered, &data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(client, &drop);
        return {enter.dropAction(), drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction};
    }
    std::vector<LoggedMessage> Drops() const
    {
        std::vector<LoggedMessage> drops;
        for (const LoggedMessage& m : messageLog)
            if (m.message == WM_DROPFILES)
                drops.push_back(m);
        return drops;
    }
};

TEST_F(DropOnWindow, ThreeFilesArriveAsOneBlockWithTheScreenPoint)
{
    HWND hwnd = CreateTopLevel(200, 150);
    DragAcceptFiles(hwnd, TRUE);
    // The window takes the drop (a window that leaves it to DefWindowProc has it released).
    testHandler = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == WM_DROPFILES ? std::optional<LRESULT>(0) : std::nullopt;
    };
    const std::vector<std::string> paths = {"/pics/one.bmp", "/pics/two words.gif", "/other/three.JPG"};
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    data.setUrls(urls);

    ASSERT_TRUE(Drop(hwnd, data, QPoint(30, 40)));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Drops().empty(); }, std::chrono::milliseconds(2000)));
    const LoggedMessage message = Drops().front();
    EXPECT_EQ(message.hwnd, hwnd);
    HDROP drop = DropFromWParam(message.wParam);
    ASSERT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 3u);
    for (UINT i = 0; i < 3; ++i)
        EXPECT_EQ(DragQueryFile(drop, i), paths[i]);
    POINT at;
    EXPECT_EQ(DragQueryPoint(drop, &at), TRUE);
    POINT expected{30, 40};
    ClientToScreen(hwnd, &expected);
    EXPECT_EQ(at, expected);
    // The receiver converts back, as the mosaic does, and lands where the drop was.
    ScreenToClient(hwnd, &at);
    EXPECT_EQ(at, (POINT{30, 40}));
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, kDragQueryCount, nullptr, 0), 0u);
}

// A source that honours a move deletes its files after the drop: files are taken as a copy,
// or a link when that is all besides a move, and a source offering only a move is refused.
TEST_F(DropOnWindow, FilesAreTakenAsACopyOrALinkNeverMoved)
{
    HWND hwnd = CreateTopLevel(200, 150);
    DragAcceptFiles(hwnd, TRUE);
    struct Case {
        Qt::DropActions offered;
        Qt::KeyboardModifiers modifiers;
        Qt::DropAction chosen;
    };
    const Case cases[] = {
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, Qt::CopyAction},
        {Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier, Qt::CopyAction}, // Shift asks to move
        {Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, Qt::CopyAction},
        {Qt::MoveAction | Qt::LinkAction, Qt::ShiftModifier, Qt::LinkAction},
        {Qt::MoveAction, Qt::ShiftModifier, Qt::IgnoreAction},
    };
    std::size_t expectedDrops = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offered " << c.offered.toInt() << " modifiers " << c.modifiers.toInt());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/pics/a.bmp")});
        if (c.modifiers == Qt::ShiftModifier && c.offered.testFlag(Qt::MoveAction)) {
            // The user's Shift proposes a move: the window must not take it.
            QDragEnterEvent probe(QPoint(10, 10), c.offered, &data, Qt::LeftButton, c.modifiers);
            EXPECT_EQ(probe.proposedAction(), Qt::MoveAction);
        }
        const auto [atEnter, atDrop] = DropOffering(hwnd, data, c.offered, c.modifiers);
        EXPECT_EQ(atEnter, c.chosen);
        EXPECT_EQ(atDrop, c.chosen);
        if (c.chosen != Qt::IgnoreAction)
            ++expectedDrops;
        PumpMessages();
        EXPECT_EQ(Drops().size(), expectedDrops);
    }
    for (const LoggedMessage& m : Drops())
        DragFinish(DropFromWParam(m.wParam));
}

TEST_F(DropOnWindow, RefusedWithoutAcceptingOrWithoutLocalFiles)
{
    HWND hwnd = CreateTopLevel();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/pics/a.bmp")});
    EXPECT_FALSE(Drop(hwnd, files, QPoint(5, 5))); // never accepted

    // From here on the window accepts files, so the next refusal is due to the data alone: its one
    // URL is not a local file.
    DragAcceptFiles(hwnd, TRUE);
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/a.bmp")});
    EXPECT_FALSE(Drop(hwnd, remote, QPoint(5, 5)));

    // Accepting can be withdrawn again, and the data that failed before opting in fails once more.
    DragAcceptFiles(hwnd, FALSE);
    EXPECT_FALSE(Drop(hwnd, files, QPoint(5, 5)));
    // Pumping first gives a message that is still waiting the chance to reach the log, so that the
    // empty log proves something.
    PumpMessages();
    EXPECT_TRUE(Drops().empty());
}

TEST_F(DropOnWindow, ADropNoWindowTakesIsReleased)
{
    const std::vector<std::string> paths = {"/pics/one.bmp"};
    auto stillHeld = [](HDROP drop) { return DragQueryFile(drop, kDragQueryCount, nullptr, 0) != 0; };
    // Posted to a window that is destroyed before it is delivered.
    HWND gone = CreateTopLevel();
    HDROP first = HandOverDropFiles(MakeDropFilesBlock({}, paths));
    ASSERT_TRUE(PostMessage(gone, WM_DROPFILES, DropWParam(first), 0));
    ASSERT_TRUE(stillHeld(first));
    DestroyWindow(gone);
    EXPECT_FALSE(stillHeld(first));
    // Delivered to a window that leaves drops to DefWindowProc.
    HWND ignoring = CreateTopLevel();
    HDROP second = HandOverDropFiles(MakeDropFilesBlock({}, paths));
    ASSERT_TRUE(PostMessage(ignoring, WM_DROPFILES, DropWParam(second), 0));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Drops().empty(); }, std::chrono::milliseconds(2000)));
    EXPECT_FALSE(stillHeld(second));
    // A window that takes the drop keeps it until it finishes it.
    testHandler = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return message == WM_DROPFILES ? std::optional<LRESULT>(0) : std::nullopt;
    };
    messageLog.clear();
    HDROP third = HandOverDropFiles(MakeDropFilesBlock({}, paths));
    ASSERT_TRUE(PostMessage(ignoring, WM_DROPFILES, DropWParam(third), 0));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Drops().empty(); }, std::chrono::milliseconds(2000)));
    EXPECT_TRUE(stillHeld(third));
    DragFinish(third);
}

} // namespace
