// Drops from the desktop: Qt drop events on a window's client area become WM_DROPFILES.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/shell/drop_files.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_qt.h"
#include "platform/shell/qt/shell_qt.h"

namespace {

// The object name by which DragAcceptFiles finds its filter again among the client widget's
// children, so the widget itself records whether drops are on.
constexpr const char* kDropTargetName = "DropFilesTarget";

// One local URL is enough, so a mixed drag passes too; DropFilesBlockFromMimeData then keeps the
// local files only.
bool HasLocalFile(const QMimeData* data)
{
    if (data == nullptr)
        return false;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return true;
    }
    return false;
}

// Files are taken as a copy (or a link), never moved: a source that honours a move deletes
// its files once they are dropped. IgnoreAction when the source offers neither.
Qt::DropAction DropActionFor(Qt::DropActions offered)
{
    // Copy wins over link: an offer of copy and move gives copy, while move alone falls through to
    // IgnoreAction and the drag is refused.
    if (offered.testFlag(Qt::CopyAction))
        return Qt::CopyAction;
    if (offered.testFlag(Qt::LinkAction))
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// An event filter on the client widget and also its child, so widget_ stays valid while the filter
// lives and the filter goes with the widget. True from eventFilter ends the event here, false
// passes it on to the widget.
class DropTarget : public QObject {
public:
    DropTarget(HWND window, QWidget* widget) : QObject(widget), window_(window), widget_(widget)
    {
        setObjectName(kDropTargetName);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so this cast holds for both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const Qt::DropAction action = DropActionFor(drag->possibleActions());
            if (!HasLocalFile(drag->mimeData()) || action == Qt::IgnoreAction)
                return false;
            drag->setDropAction(action);
            drag->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const Qt::DropAction action = DropActionFor(drop->possibleActions());
            if (action == Qt::IgnoreAction)
                return false;
            const QPoint screen = widget_->mapToGlobal(drop->position().toPoint());
            GlobalBlock block = DropFilesBlockFromMimeData(*drop->mimeData(), POINT{screen.x(), screen.y()});
            if (!block)
                return false;
            HDROP handle = HandOverDropFiles(std::move(block));
            // When the post fails no window will receive the handle and call DragFinish, so the
            // block is released here.
            if (!PostMessage(window_, WM_DROPFILES, DropWParam(handle), 0))
                DragFinish(handle);
            drop->setDropAction(action);
            drop->accept();
            return true;
        }
        default: return false;
        }
    }

private:
    HWND window_;
    QWidget* widget_;
};

} // namespace

void DragAcceptFiles(HWND window, BOOL accept)
{
    QWidget* client = ClientWidget(window);
    if (client == nullptr)
        return;
    QObject* existing = client->findChild<QObject*>(kDropTargetName, Qt::FindDirectChildrenOnly);
    if (accept && existing == nullptr) {
        client->installEventFilter(new DropTarget(window, client));
        client->setAcceptDrops(true);
    } else if (!accept && existing != nullptr) {
        // Destroying a QObject also takes it off the widget's filter list, so no removeEventFilter
        // is needed.
        delete existing;
        client->setAcceptDrops(false);
    }
}
