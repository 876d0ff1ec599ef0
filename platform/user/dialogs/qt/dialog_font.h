// The font of a dialog and the dialog base units it gives.
#pragma once
#include <QFont>
#include <string_view>

// The face that stands for a dialog font name on our platform ("MS Sans Serif", "Helv" and
// the system font are a sans face), at the pixel height of its point size on a 96-dpi display.
QFont DialogFont(std::string_view face, int pointSize);
// The same face at a height in pixels.
QFont DialogFontOfHeight(std::string_view face, int pixelHeight);

// Pixels per horizontal dialog unit times 4 (the average character width) and per vertical
// unit times 8 (the character height).
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};
DialogBaseUnits DialogUnitsOf(const QFont& font);
