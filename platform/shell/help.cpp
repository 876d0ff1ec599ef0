/*
 * Shows HTML help in one top-level text browser, created when needed and reused while it is open.
 * WinHelp turns the help file name into a path and checks that it can be read before it touches
 * the window. The help directory and the window pointer are function-local statics that these
 * functions share.
 */
#include "platform/shell/help.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/user/dialogs/message_box.h"
#include "platform/kernel/windows_dir.h"
#include "platform/shell/qt/shell_qt.h"

namespace {

std::string& HelpDirectory()
{
    static std::string directory;
    return directory;
}

QPointer<QTextBrowser>& Browser()
{
    // QPointer turns null when the window is destroyed, also when the user closes it, so callers
    // test it each time.
    static QPointer<QTextBrowser> browser;
    return browser;
}

void CloseHelp()
{
    if (Browser())
        delete Browser().data();
}

} // namespace

void SetHelpDirectory(std::string directory) { HelpDirectory() = std::move(directory); }

std::string HelpDocumentPath(std::string_view helpFile)
{
    std::string name(helpFile);
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    // The suffix counts only after the last slash: "Guide.HLP" (dot at 5) becomes "Guide.html",
    // while "a.hlp/b" (dot 1, slash 5) stays as it is.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
        QString::fromStdString(name.substr(dot)).compare(".hlp", Qt::CaseInsensitive) == 0)
        name = name.substr(0, dot) + ".html";
    if (!name.empty() && name.front() == '/')
        return name;
    std::string directory = HelpDirectory().empty() ? GetWindowsDirectory() : HelpDirectory();
    return directory + "/" + name;
}

QTextBrowser* HelpWindow() { return Browser().data(); }

BOOL WinHelp(HWND, const char* helpFile, UINT command, DWORD)
{
    // Tested before helpFile, so the name may be null here; TRUE even when no window is open.
    if (command == HELP_QUIT) {
        CloseHelp();
        return TRUE;
    }
    if (helpFile == nullptr)
        return FALSE;
    const std::string path = HelpDocumentPath(helpFile);
    if (!QFileInfo(QString::fromStdString(path)).isReadable()) {
        MessageBox(nullptr, "Cannot open the help file " + path + ".", "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!Browser()) {
        Browser() = new QTextBrowser; // a top-level window; HELP_QUIT or the program's exit closes it
        Browser()->setAttribute(Qt::WA_DeleteOnClose);
        Browser()->setOpenExternalLinks(true);
        Browser()->resize(640, 480);
        // The static makes the connection once, however many windows follow; CloseHelp looks up
        // the current one when it runs.
        static const bool closesAtExit = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                                          CloseHelp);
        (void)closesAtExit;
    }
    Browser()->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    // Read after setSource, because the title comes from the document just loaded.
    Browser()->setWindowTitle(Browser()->documentTitle().isEmpty() ? QStringLiteral("Help")
                                                                   : Browser()->documentTitle());
    Browser()->show();
    Browser()->raise();
    Browser()->activateWindow();
    return TRUE;
}
