// The font of a device context as Qt sees it, and the decoding of byte strings. Only the
// platform layer includes this header.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <string_view>

#include "platform/gdi/qt/gdi_device_context.h"

// The selected font at the context's scale, with its metrics in device pixels.
struct DeviceFont {
    QFont font;
    QFontMetrics metrics;
    int ascent = 0;
    int height = 0; // cell height: ascent + descent
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    bool underline = false;
};

DeviceFont SelectedDeviceFont(const DeviceContext& dc);

// A byte string as text: UTF-8 when it is valid UTF-8, else the Windows ANSI code page.
QString DecodeText(std::string_view bytes);
