// Text output: TextOut, ExtTextOut, TabbedTextOut, DrawText and the extents.
#include "platform/gdi/gdi_text.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdi/qt/gdi_font.h"
#include "platform/gdi/qt/gdi_paint.h"

namespace {

// A null pointer gives an empty view, a negative count reads up to the terminating zero, and any
// other count takes exactly that many bytes, zeros included.
std::string_view Bytes(const char* text, int count)
{
    if (text == nullptr)
        return {};
    return count < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(count));
}

// Tab stops in device pixels, relative to origin.
struct TabStops {
    int origin = 0;
    std::vector<int> stops; // explicit positions, ascending
    int every = 0;          // a stop every that many pixels (after the explicit ones)

    // The result lies strictly to the right of x, so a tab that starts exactly on a stop moves on
    // to the following one. Without a further stop x itself comes back and the tab has no width.
    int Next(int x) const
    {
        for (int stop : stops)
            if (origin + stop > x)
                return origin + stop;
        if (every <= 0)
            return x;
        const int base = stops.empty() ? origin : origin + stops.back();
        // With origin 10, a stop every 40 pixels and no explicit stops, x = 95 gives 10 + (85 / 40
        // + 1) * 40 = 130; x = 90 also gives 130.
        return base + ((x - base) / every + 1) * every;
    }
};

// The stops arrive in logical units and are converted here, while origin must already be in device
// pixels. A list of two or more continues with the default spacing after its last entry.
TabStops StopsFrom(const DeviceContext& dc, const DeviceFont& f, int tabCount, const int* tabStops, int origin)
{
    TabStops tabs;
    tabs.origin = origin;
    const int defaultStop = 8 * f.aveCharWidth;
    if (tabCount <= 0 || tabStops == nullptr) {
        tabs.every = defaultStop;
    } else if (tabCount == 1) {
        tabs.every = dc.state.mapping.ToDeviceWidth(tabStops[0]);
    } else {
        for (int i = 0; i < tabCount; ++i)
            tabs.stops.push_back(dc.state.mapping.ToDeviceWidth(tabStops[i]));
        tabs.every = defaultStop;
    }
    return tabs;
}

// The width of a line of text starting at x, tabs expanded when tabs is given.
int LineWidth(const DeviceFont& f, const QString& line, int x, const TabStops* tabs)
{
    if (tabs == nullptr)
        return f.metrics.horizontalAdvance(line);
    // The width of a tab depends on where it starts, so the walk uses real positions and takes x
    // off at the end. With stops every 40 from 0 and x = 0, a 15 pixel segment, a tab and a 10
    // pixel segment give 40 + 10 = 50.
    int pos = x;
    qsizetype start = 0;
    while (true) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'), start);
        pos += f.metrics.horizontalAdvance(line.mid(start, tab < 0 ? -1 : tab - start));
        if (tab < 0)
            break;
        pos = tabs->Next(pos);
        start = tab + 1;
    }
    return pos - x;
}

// One line ready to draw: the characters and the one to underline (a '&' prefix), or -1.
struct TextLine {
    QString text;
    // An index into text after the prefixes were removed, not into the raw string.
    qsizetype underline = -1;
    // In device pixels. It is not kept in step with text: whoever builds the line measures it, and
    // DrawLine relies on it for the opaque background.
    int width = 0;
};

// Draws line with its top-left corner at (x, top); tabs expanded when tabs is given.
void DrawLine(QPainter& painter, const DeviceContext& dc, const DeviceFont& f, const TextLine& line, int x, int top,
              const TabStops* tabs)
{
    if (dc.state.bkMode == OPAQUE)
        painter.fillRect(QRect(x, top, line.width, f.height), QColor::fromRgb(dc.Pixel(dc.state.bkColor)));
    const int baseline = top + f.ascent;
    int pos = x;
    qsizetype start = 0;
    // The bound includes size() so that an empty line, or the empty rest after a final tab, still
    // makes one pass and leaves through the break.
    while (start <= line.text.size()) {
        const qsizetype tab = tabs != nullptr ? line.text.indexOf(QLatin1Char('\t'), start) : -1;
        const QString segment = line.text.mid(start, tab < 0 ? -1 : tab - start);
        painter.drawText(QPoint(pos, baseline), segment);
        // An underline of -1 fails the first test, and one beyond this segment is left for the
        // pass that draws its segment.
        if (line.underline >= start && (tab < 0 || line.underline < tab)) {
            const int ux = pos + f.metrics.horizontalAdvance(segment.left(line.underline - start));
            const int uw = f.metrics.horizontalAdvance(line.text.at(line.underline));
            painter.fillRect(QRect(ux, baseline + 1, std::max(1, uw), 1), painter.pen().color());
        }
        pos += f.metrics.horizontalAdvance(segment);
        if (tab < 0)
            break;
        // These steps must match those of LineWidth, otherwise the text would no longer end where
        // the measured width says.
        pos = tabs->Next(pos);
        start = tab + 1;
    }
}

// A painter on the context's target with its font and text colour, clipped to what may be
// drawn and, when given, to clip as well.
template <class Fn>
void PaintText(DeviceContext& dc, const DeviceFont& f, const std::optional<QRect>& clip, Fn&& fn)
{
    // When there is no target or nothing may be drawn, fn is not called at all, so callers must
    // not rely on it for changes of state.
    QImage* target = dc.Target();
    if (target == nullptr)
        return;
    QRegion region = dc.DrawableRegion();
    if (clip)
        region &= *clip;
    if (region.isEmpty())
        return;
    {
        // The inner scope destroys the painter, which ends painting on the image before
        // FinishDrawing runs.
        QPainter painter(target);
        painter.setClipRegion(region);
        painter.setFont(f.font);
        painter.setPen(QColor::fromRgb(dc.Pixel(dc.state.textColor)));
        fn(painter);
    }
    dc.FinishDrawing(region.boundingRect());
}

// Removes the '&' prefixes of a line: "&&" stands for '&', "&x" underlines x.
TextLine StripPrefixes(const QString& text)
{
    TextLine line;
    line.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A '&' at the very end has nothing to mark and stays as text. "A&&B&C" becomes "A&BC"
        // with underline 3; of several marked characters the first one wins.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
            if (text[i] != QLatin1Char('&') && line.underline < 0)
                line.underline = line.text.size();
        }
        line.text.append(text[i]);
    }
    return line;
}

QStringList SplitLines(const QString& text)
{
    QString normal = text;
    // The pairs go first; if single carriage returns were replaced before them, "\r\n" would turn
    // into two line ends. Empty parts are kept, so blank lines survive and an empty text is one
    // empty line.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

// Breaks a line into lines no wider than width, at blanks; a word wider than width stands
// on a line of its own.
QString WithoutTrailingBlanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A word is taken together with the blanks after it, so joining words restores the original
// spacing.
QStringList WrapLine(const DeviceFont& f, const QString& line, int width, const TabStops* tabs)
{
    QStringList result;
    QString current;
    qsizetype pos = 0;
    while (pos < line.size()) {
        qsizetype end = pos;
        while (end < line.size() && line[end] != QLatin1Char(' '))
            ++end;
        while (end < line.size() && line[end] == QLatin1Char(' '))
            ++end;
        const QString word = line.mid(pos, end - pos);
        const QString candidate = current + word;
        // Blanks at the end do not count towards the width. At 10 pixels a character and width 50,
        // "aa bb cc" gives "aa bb" (exactly 50, not over) and "cc". The test for an empty current
        // keeps an overlong first word from producing an empty line before it.
        if (!current.isEmpty() && LineWidth(f, WithoutTrailingBlanks(candidate), 0, tabs) > width) {
            result << current;
            current = word;
        } else {
            current = candidate;
        }
        pos = end;
    }
    // This also runs for an empty input, so a blank line still yields one line and keeps its
    // height.
    result << current;
    for (QString& l : result)
        l = WithoutTrailingBlanks(l);
    return result;
}

QPoint AlignedOrigin(const DeviceContext& dc, const DeviceFont& f, QPoint p, int width)
{
    const UINT align = dc.state.textAlign;
    // The values overlap: TA_CENTER (6) contains the bit of TA_RIGHT (2), and TA_BASELINE (24)
    // that of TA_BOTTOM (8). The wider value must be compared in full and first.
    if ((align & TA_CENTER) == TA_CENTER)
        p.rx() -= width / 2;
    else if (align & TA_RIGHT)
        p.rx() -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        p.ry() -= f.ascent;
    else if (align & TA_BOTTOM)
        p.ry() -= f.height;
    return p;
}

// Takes device pixels and packs logical units, width in the low word and height in the high word,
// with 16 bits for each.
DWORD PackExtent(const DeviceContext& dc, int width, int height)
{
    const int w = dc.state.mapping.ToLogicalWidth(width);
    const int h = dc.state.mapping.ToLogicalHeight(height);
    return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(w), static_cast<WORD>(h)));
}

} // namespace

DWORD GetTextExtent(HDC handle, const char* text, int count)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return 0;
    const DeviceFont f = SelectedDeviceFont(*dc);
    return PackExtent(*dc, f.metrics.horizontalAdvance(DecodeText(Bytes(text, count))), f.height);
}

BOOL GetTextExtentPoint(HDC dc, const char* text, int count, SIZE* size)
{
    // The handle is checked here as well, so a bad one returns FALSE and leaves size untouched.
    if (FindDC(dc) == nullptr || size == nullptr)
        return FALSE;
    const DWORD extent = GetTextExtent(dc, text, count);
    *size = {LOWORD(extent), HIWORD(extent)};
    return TRUE;
}

BOOL TextOut(HDC dc, int x, int y, const char* text, int count)
{
    // A negative count becomes 0 here; it does not mean "up to the terminating zero" as it does
    // for GetTextExtent.
    return ExtTextOut(dc, x, y, 0, nullptr, text, count < 0 ? 0u : static_cast<UINT>(count), nullptr);
}

BOOL TextOut(HDC dc, int x, int y, std::string_view text)
{
    return ExtTextOut(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
}

BOOL ExtTextOut(HDC handle, int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx)
{
    DeviceContext* dc = FindDC(handle);
    // A null text with count 0 is accepted, which lets a caller just fill the rectangle.
    if (dc == nullptr || (text == nullptr && count > 0))
        return FALSE;
    const DeviceFont f = SelectedDeviceFont(*dc);
    const QString decoded = DecodeText(Bytes(text, static_cast<int>(count)));
    const Mapping& m = dc->state.mapping;
    const bool updateCp = (dc->state.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the text starts at the context's current position and the arguments x and y
    // are ignored.
    const QPoint start = updateCp ? m.ToDevice(dc->state.position.x, dc->state.position.y) : m.ToDevice(x, y);

    std::vector<int> advances;
    int width = 0;
    if (dx != nullptr) {
        // A character can take several bytes, so decoded may be shorter than count; the double
        // bound stays inside both. The width is the sum of the converted distances, so the
        // background box ends where the drawing loop ends.
        for (qsizetype i = 0; i < decoded.size() && i < static_cast<qsizetype>(count); ++i)
            advances.push_back(m.ToDeviceWidth(dx[i]));
        for (int a : advances)
            width += a;
    } else {
        width = f.metrics.horizontalAdvance(decoded);
    }
    const QPoint origin = AlignedOrigin(*dc, f, start, width);

    std::optional<QRect> clip;
    std::optional<QRect> box;
    if (rect != nullptr) {
        box = m.ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
        if (options & ETO_CLIPPED)
            clip = box;
    }
    if (box && (options & ETO_OPAQUE))
        RopFill(*dc, *box, PATCOPY, dc->Pixel(dc->state.bkColor));
    PaintText(*dc, f, clip, [&](QPainter& painter) {
        // The rectangle filled above already serves as the background, so the box behind the text
        // is left out then. ETO_OPAQUE without a rectangle has no such effect.
        if (dc->state.bkMode == OPAQUE && !(box && (options & ETO_OPAQUE)))
            painter.fillRect(QRect(origin.x(), origin.y(), width, f.height),
                             QColor::fromRgb(dc->Pixel(dc->state.bkColor)));
        if (advances.empty()) {
            painter.drawText(QPoint(origin.x(), origin.y() + f.ascent), decoded);
            return;
        }
        int pos = origin.x();
        for (std::size_t i = 0; i < advances.size(); ++i) {
            painter.drawText(QPoint(pos, origin.y() + f.ascent), QString(decoded[static_cast<qsizetype>(i)]));
            pos += advances[i];
        }
    });
    // Done outside PaintText, so the position advances even when the text was clipped away
    // entirely.
    if (updateCp)
        dc->state.position.x += m.ToLogicalWidth(width);
    return TRUE;
}

LONG TabbedTextOut(HDC handle, int x, int y, const char* text, int count, int tabCount, const int* tabStops, int origin)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return 0;
    const DeviceFont f = SelectedDeviceFont(*dc);
    const Mapping& m = dc->state.mapping;
    const QPoint start = m.ToDevice(x, y);
    const TabStops tabs = StopsFrom(*dc, f, tabCount, tabStops, m.ToDevice(origin, 0).x());
    TextLine line{DecodeText(Bytes(text, count))};
    // Measured from the real start, because the tabs expand differently from another position. The
    // text alignment plays no part here: start is the top-left corner.
    line.width = LineWidth(f, line.text, start.x(), &tabs);
    PaintText(*dc, f, std::nullopt,
              [&](QPainter& painter) { DrawLine(painter, *dc, f, line, start.x(), start.y(), &tabs); });
    return static_cast<LONG>(PackExtent(*dc, line.width, f.height));
}

DWORD GetTabbedTextExtent(HDC handle, const char* text, int count, int tabCount, const int* tabStops)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr)
        return 0;
    const DeviceFont f = SelectedDeviceFont(*dc);
    // Text and tab origin both start at 0, so this matches TabbedTextOut for text that begins at
    // its tab origin.
    const TabStops tabs = StopsFrom(*dc, f, tabCount, tabStops, 0);
    return PackExtent(*dc, LineWidth(f, DecodeText(Bytes(text, count)), 0, &tabs), f.height);
}

int DrawText(HDC handle, const char* text, int count, RECT* rect, UINT format)
{
    DeviceContext* dc = FindDC(handle);
    if (dc == nullptr || rect == nullptr || text == nullptr)
        return 0;
    // With DT_TABSTOP the high byte is the tab width, not flags.
    int tabChars = 8;
    if (format & DT_TABSTOP) {
        tabChars = static_cast<int>((format >> 8) & 0xFF);
        // The byte must be cleared: a format of 0x04C0 asks for tabs of 4 characters, and its
        // 0x0400 would otherwise be read as DT_CALCRECT.
        format &= ~0xFF00u;
    }
    const DeviceFont f = SelectedDeviceFont(*dc);
    const Mapping& m = dc->state.mapping;
    const QRect box = m.ToDeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    const bool single = (format & DT_SINGLELINE) != 0;

    TabStops tabs;
    tabs.every = tabChars * f.aveCharWidth;
    // Points at tabs itself, not at a copy, so measuring and drawing both see the origin that the
    // paint loop sets.
    const TabStops* tabsIfExpanded = (format & DT_EXPANDTABS) ? &tabs : nullptr;

    // The lines: broken at line ends unless single, wrapped when asked. Prefixes come out
    // and widths are measured only for the lines that need them, so a long text costs
    // little beyond the lines that show.
    QString all = DecodeText(Bytes(text, count));
    if (single) {
        // Line ends are dropped without a blank in their place: "a\nb" becomes "ab".
        all.remove(QLatin1Char('\r'));
        all.remove(QLatin1Char('\n'));
    }
    QStringList lines;
    for (const QString& raw : single ? QStringList{all} : SplitLines(all)) {
        if ((format & DT_WORDBREAK) && !single)
            lines << WrapLine(f, raw, box.width(), tabsIfExpanded);
        else
            lines << raw;
    }
    auto prepare = [&](const QString& raw) {
        TextLine line = (format & DT_NOPREFIX) ? TextLine{raw} : StripPrefixes(raw);
        line.width = LineWidth(f, line.text, 0, tabsIfExpanded);
        return line;
    };
    const int lineHeight = f.height + ((format & DT_EXTERNALLEADING) ? f.externalLeading : 0);
    // Multiplied in 64 bits, so a very large number of lines cannot overflow before the clamp.
    const int textHeight = ClampCoordinate(std::int64_t{lineHeight} * lines.size());
    int top = box.top();
    if (single && (format & DT_BOTTOM))
        top = box.top() + box.height() - lineHeight;
    else if (single && (format & DT_VCENTER))
        top = box.top() + (box.height() - lineHeight) / 2;

    // Nothing is drawn in this mode. The left and top of rect stay, while its incoming width has
    // already decided the wrapping.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& raw : lines)
            widest = std::max(widest, prepare(raw).width);
        const POINT corner = m.ToLogical(Offset(box.left(), widest), Offset(box.top(), textHeight));
        rect->right = corner.x;
        rect->bottom = corner.y;
        return m.ToLogicalHeight(textHeight);
    }

    std::optional<QRect> clip;
    if (!(format & DT_NOCLIP))
        clip = box;
    const QRect visible = dc->DrawableRegion().boundingRect();
    PaintText(*dc, f, clip, [&](QPainter& painter) {
        // Kept in 64 bits because the sum runs over all lines; it is narrowed to int just for
        // lines that touch the visible range.
        std::int64_t y = top;
        // bottom() is the last row inside the rectangle, hence the <=. With visible.top() 100 and
        // lines of 16, a line at y = 84 ends on row 99 and is skipped.
        for (const QString& raw : lines) {
            // Lines outside what may be drawn are skipped (a long text scrolled far down).
            if (y + lineHeight > visible.top() && y <= visible.bottom()) {
                const TextLine line = prepare(raw);
                int x = box.left();
                if (format & DT_CENTER)
                    x = box.left() + (box.width() - line.width) / 2;
                else if (format & DT_RIGHT)
                    x = box.left() + box.width() - line.width;
                tabs.origin = x;
                DrawLine(painter, *dc, f, line, x, static_cast<int>(y), tabsIfExpanded);
            }
            y += lineHeight;
        }
    });
    // The offset of the alignment is included: in a box 40 high, a 16 pixel line with DT_VCENTER
    // starts at 12 and gives 12 + 16 = 28 before conversion to logical units.
    return m.ToLogicalHeight(top - box.top() + textHeight);
}
