#include "platform/shell/application.h"

#include <QApplication>
#include <cstdlib>

#include "platform/user/dialogs/dialog.h"

class ApplicationSession::Impl {
public:
    Impl(int& argc, char** argv) : app(argc, argv)
    {
        // The window class (X11) and the app id (Wayland) match the desktop entry, so that a
        // dock shows the entry's icon and groups the window with its launcher.
        QApplication::setApplicationName("vellumi");
        QGuiApplication::setDesktopFileName("vellumi");
    }
    QApplication app;
};

ApplicationSession::ApplicationSession(int& argc, char** argv, Display display)
{
    if (display == Display::Offscreen && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (QApplication::instance() == nullptr)
        impl_ = std::make_unique<Impl>(argc, argv);
    InstallDialogManager();
}

ApplicationSession::~ApplicationSession() = default;

bool ApplicationSession::ok() const { return QApplication::instance() != nullptr; }

std::string WindowToolkitVersion() { return std::string("Qt ") + qVersion(); }
