/*
 * Owns the program's QApplication and chooses Qt's platform plugin for it.
 */
#include "platform/user/application.h"

#include <QApplication>
#include <cstdlib>

struct ApplicationInstance::State {
    QApplication application;
    State(int& argc, char** argv) : application(argc, argv) {}
};

ApplicationInstance::ApplicationInstance(int& argc, char** argv, Display display)
{
    // QApplication reads this variable while it is constructed, so it must be set before state_ is
    // made.
    if (display == Display::Offscreen && std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    state_ = std::make_unique<State>(argc, argv);
}

ApplicationInstance::~ApplicationInstance() = default;
