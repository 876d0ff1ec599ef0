// Fonts: the mapping of the faces the program asks for onto the faces this system ships,
// sizes in the units of the interface, metrics, and the decoding of byte strings.
#include <QFontMetricsF>
#include <QStringDecoder>
#include <array>
#include <cmath>
#include <map>

#include "platform/gdi/qt/gdi_font.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

constexpr const char* kSans = "Liberation Sans";
constexpr const char* kMono = "Liberation Mono";
constexpr const char* kSerif = "Liberation Serif";

// The faces the program and old pictures name, and the face each becomes.
struct FaceMapping {
    // Must be in lower case, because FamilyFor lowers the requested name before an exact
    // comparison.
    const char* face;
    const char* family;
};
// The size has to match the number of entries: a spare slot would hold null pointers, which
// FamilyFor would then compare and could return.
constexpr std::array<FaceMapping, 20> kFaces = {{
    {"arial", kSans},           {"helv", kSans},
    {"helvetica", kSans},       {"ms sans serif", kSans},
    {"system", kSans},          {"small fonts", kSans},
    {"ms shell dlg", kSans},    {"tahoma", kSans},
    {"verdana", kSans},         {"liberation sans", kSans},
    {"courier", kMono},         {"courier new", kMono},
    {"fixedsys", kMono},        {"terminal", kMono},
    {"liberation mono", kMono}, {"times new roman", kSerif},
    {"tms rmn", kSerif},        {"times", kSerif},
    {"ms serif", kSerif},       {"liberation serif", kSerif},
}};

// Tries the exact face name first, then the pitch in the two low bits or the family in the high
// four bits, and falls back to sans. An unknown face marked FIXED_PITCH still gets the monospaced
// family.
const char* FamilyFor(const LOGFONT& font)
{
    const QString face = QString::fromLatin1(font.lfFaceName).trimmed().toLower();
    for (const auto& mapping : kFaces)
        if (face == QLatin1String(mapping.face))
            return mapping.family;
    if ((font.lfPitchAndFamily & 0x03) == FIXED_PITCH || (font.lfPitchAndFamily & 0xF0) == FF_MODERN)
        return kMono;
    if ((font.lfPitchAndFamily & 0xF0) == FF_ROMAN)
        return kSerif;
    return kSans;
}

// Cell height (ascent + descent) per pixel of em size, per family.
double CellPerEm(const QFont& font)
{
    // Measured once per family and kept for the life of the program. The key is the family alone,
    // so the weight and slant of the first font asked for set the ratio for later ones.
    static std::map<QString, double> ratios;
    auto [it, inserted] = ratios.try_emplace(font.family(), 0.0);
    if (inserted) {
        QFont probe(font);
        // A large probe makes the rounding of the metrics negligible in the ratio.
        probe.setPixelSize(1000);
        const QFontMetricsF m(probe);
        it->second = (m.ascent() + m.descent()) / 1000.0;
        // Without usable metrics a plausible ratio is stored, since FontForLogFont divides by it.
        if (it->second <= 0.0)
            it->second = 1.15;
    }
    return it->second;
}

// The characters 0x80 to 0x9F of the Windows ANSI code page; the others are Latin-1.
constexpr std::array<char16_t, 32> kAnsi80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

QFont FontForLogFont(const LOGFONT& logFont, int deviceHeight)
{
    QFont font(QString::fromLatin1(FamilyFor(logFont)));
    font.setFixedPitch(font.family() == QLatin1String(kMono));
    // A weight of 0 means no preference and becomes normal; the clamp keeps other values in the
    // range QFont accepts.
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp<LONG>(logFont.lfWeight == 0 ? FW_NORMAL : logFont.lfWeight, 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    if (logFont.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    // Negative: the character height, which is the em size; positive: the whole cell;
    // zero: the size of the system font.
    int pixels = 0;
    // A height of -16 gives an em of 16 pixels. A height of 16 is the whole cell, so with a ratio
    // of 1.15 it gives 16 / 1.15, rounded to 14.
    if (deviceHeight < 0)
        pixels = -deviceHeight;
    else
        pixels = static_cast<int>(std::lround((deviceHeight == 0 ? 16 : deviceHeight) / CellPerEm(font)));
    // QFont refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, pixels));
    return font;
}

DeviceFont SelectedDeviceFont(const DeviceContext& dc)
{
    LOGFONT logFont = dc.state.font ? dc.state.font->font : LOGFONT{};
    // The size is mapped without its sign, which is put back afterwards, because the sign selects
    // between em and cell height and is not a direction. At a scale of 2, -12 becomes -24.
    const int magnitude = dc.state.mapping.ToDeviceHeight(std::abs(logFont.lfHeight));
    // A small negative height may map to 0, which FontForLogFont would take as a request for the
    // default size, so it is held at 1 pixel.
    const int deviceHeight = logFont.lfHeight < 0 ? -std::max(1, magnitude) : magnitude;
    QFont font = FontForLogFont(logFont, deviceHeight);
    DeviceFont f{font, QFontMetrics(font)};
    f.ascent = f.metrics.ascent();
    f.height = f.metrics.ascent() + f.metrics.descent();
    // The part of the cell beyond the em size, kept from going negative for fonts whose cell is
    // smaller than their em.
    f.internalLeading = std::max(0, f.height - font.pixelSize());
    f.externalLeading = std::max(0, f.metrics.leading());
    f.aveCharWidth = f.metrics.averageCharWidth();
    f.underline = logFont.lfUnderline != 0;
    return f;
}

// Takes the bytes as UTF-8 if they are valid as a whole, and otherwise decodes all of them again
// as Windows ANSI, so one string never mixes the two. A lone byte 0x93 is not valid UTF-8 and
// becomes 0x201C through entry 0x13 of the table.
QString DecodeText(std::string_view bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char c : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // miss the range test.
        const auto b = static_cast<unsigned char>(c);
        text.append(b >= 0x80 && b < 0xA0 ? QChar(kAnsi80[b - 0x80]) : QChar(b));
    }
    return text;
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || metrics == nullptr)
        return FALSE;
    const DeviceFont f = SelectedDeviceFont(*dc);
    const Mapping& m = dc->state.mapping;
    const LOGFONT logFont = dc->state.font ? dc->state.font->font : LOGFONT{};
    TEXTMETRIC tm;
    tm.tmHeight = m.ToLogicalHeight(f.height);
    tm.tmAscent = m.ToLogicalHeight(f.ascent);
    // Taken as the difference instead of converted by itself, so that ascent and descent add up to
    // the height despite rounding.
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = m.ToLogicalHeight(f.internalLeading);
    tm.tmExternalLeading = m.ToLogicalHeight(f.externalLeading);
    tm.tmAveCharWidth = m.ToLogicalWidth(f.aveCharWidth);
    tm.tmMaxCharWidth = m.ToLogicalWidth(f.metrics.maxWidth());
    // Reports the weight asked for, with 0 as normal like FontForLogFont, but without its clamp.
    tm.tmWeight = logFont.lfWeight == 0 ? FW_NORMAL : logFont.lfWeight;
    tm.tmItalic = logFont.lfItalic;
    tm.tmUnderlined = logFont.lfUnderline;
    tm.tmStruckOut = logFont.lfStrikeOut;
    // As on the original interface, the low bit set means a variable-pitch font.
    tm.tmPitchAndFamily = static_cast<BYTE>((logFont.lfPitchAndFamily & 0xF0) | (f.font.fixedPitch() ? 0 : 1));
    tm.tmCharSet = logFont.lfCharSet;
    *metrics = tm;
    return TRUE;
}
