#include "platform/user/application.h"

#include <QApplication>

class ApplicationSession::Impl {
public:
    Impl(int& argc, char** argv) : app(argc, argv) {}
    QApplication app;
};

ApplicationSession::ApplicationSession(int& argc, char** argv)
{
    if (QApplication::instance() == nullptr)
        impl_ = std::make_unique<Impl>(argc, argv);
}

ApplicationSession::~ApplicationSession() = default;

bool ApplicationSession::ok() const { return QApplication::instance() != nullptr; }
