/*
 * Chooses the Qt font for a dialog's typeface and measures the dialog's base units from the
 * finished font; point sizes are first turned into pixels and then take the same path as pixel
 * heights.
 */
#include "platform/user/dialogs/qt/dialog_font.h"

#include <QFontMetrics>
#include <QString>
#include <cmath>

QFont DialogFont(std::string_view face, int pointSize)
{
    // At 96 pixels per inch, 8 points are 10.67 and so 11 pixels.
    return DialogFontOfHeight(face, static_cast<int>(std::lround(pointSize * 96.0 / 72.0)));
}

QFont DialogFontOfHeight(std::string_view face, int pixelHeight)
{
    const QString name = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    QString family = "Liberation Sans";
    if (name.compare("Courier", Qt::CaseInsensitive) == 0 || name.compare("Courier New", Qt::CaseInsensitive) == 0)
        family = "Liberation Mono";
    else if (name.compare("Times New Roman", Qt::CaseInsensitive) == 0 ||
             name.compare("Tms Rmn", Qt::CaseInsensitive) == 0)
        family = "Liberation Serif";
    QFont font(family);
    // Qt accepts only sizes above zero.
    font.setPixelSize(std::max(1, pixelHeight));
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

DialogBaseUnits DialogUnitsOf(const QFont& font)
{
    // The average width is that of the 52 letters, rounded, as the dialog manager measures it.
    QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Halves round up: 338 pixels give 13, then 7.
    return {(letters / 26 + 1) / 2, metrics.height()};
}
