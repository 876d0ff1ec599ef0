// The way for tests outside the platform's own to reach Qt and the platform's Qt glue: Qt's
// images, strings, processes and temporary folders, and the glue functions that hand out
// images (BitmapImage, IconImage, GrabDialog). Product code never includes Qt; tests of the
// other folders include this header instead of Qt's own.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/gdi/qt/gdi_qt.h"
#include "platform/user/qt/user_qt.h"
