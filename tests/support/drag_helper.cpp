// A small program for the drag tests on a real X server, in one of two roles:
//   drag_helper target X Y      a window at (X, Y), 200 x 200, that accepts text/uri-list;
//                               it prints "dropped <url>" per URL of a drop and ends.
//   drag_helper source X Y PATH...
//                               a window of the platform layer at (X, Y), 200 x 200; the first
//                               mouse move with the left button held hands PATH... to the
//                               desktop and prints "drag accepted" or "drag refused".
// Each prints "ready" once its window is on the screen.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/shell/drag_out.h"
#include "platform/user/window.h"

namespace {

class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasFormat("text/uri-list"))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        for (const QUrl& url : event->mimeData()->urls())
            std::printf("dropped %s\n", url.toString(QUrl::FullyEncoded).toStdString().c_str());
        std::printf("action %s\n", event->proposedAction() == Qt::CopyAction ? "copy" : "other");
        std::fflush(stdout);
        event->acceptProposedAction();
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);
    }
};

std::vector<std::string> dragPaths;
bool dragged = false;

LRESULT SourceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON) != 0 && !dragged) {
        dragged = true;
        const DesktopDrag result = DragFilesToDesktop(hwnd, dragPaths);
        std::printf("drag %s\n", result == DesktopDrag::Accepted  ? "accepted"
                                 : result == DesktopDrag::Refused ? "refused"
                                                                  : "unavailable");
        std::fflush(stdout);
        // The target fetches the data after the drop: stay a moment to serve it.
        QTimer::singleShot(3000, qApp, &QCoreApplication::quit);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const std::string role = argv[1];
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    if (role == "target") {
        DropTarget target;
        target.setWindowFlags(Qt::FramelessWindowHint);
        target.setGeometry(x, y, 200, 200);
        target.show();
        QTimer::singleShot(300, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
        return app.exec();
    }
    for (int i = 4; i < argc; ++i)
        dragPaths.emplace_back(argv[i]);
    WNDCLASS source;
    source.lpfnWndProc = SourceProc;
    source.lpszClassName = "DragSource";
    RegisterClass(source);
    HWND window = CreateWindow("DragSource", "drag source", WS_POPUP | WS_VISIBLE, x, y, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
    if (window == nullptr)
        return 3;
    QTimer::singleShot(300, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
