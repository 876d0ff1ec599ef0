#include "platform/shell/drag_out.h"

#include <QDrag>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/user/batch_mode.h"
#include "platform/user/qt/window_qt.h"

DesktopDrag DragFilesToDesktop(HWND source, std::span<const std::string> paths)
{
    QWidget* widget = ClientWidget(source);
    if (widget == nullptr || paths.empty() || IsBatchMode() || QGuiApplication::platformName() == "offscreen")
        return DesktopDrag::Unavailable;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    auto* data = new QMimeData;
    data->setUrls(urls); // text/uri-list
    // The drag owns the data; Qt deletes the drag once it is over, and keeps it until the
    // target has fetched the data (that may come after exec returns).
    auto* drag = new QDrag(widget);
    drag->setMimeData(data);
    const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    return action == Qt::CopyAction ? DesktopDrag::Accepted : DesktopDrag::Refused;
}
