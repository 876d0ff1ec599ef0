// The entries of a mosaic window: comparable objects that know their caption, display
// size and mark. SlideFile, a picture file with its thumbnail, is the only kind made.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/msortable.h"
#include "foundation/mstring.h"
#include "platform/gdi/gdi_types.h"

class SlideItem : public MSortable {
public:
    // caption may be null (no caption).
    SlideItem(const char* caption, std::int16_t showPicture);
    SlideItem(const SlideItem& other);
    SlideItem& operator=(const SlideItem&) = delete;
    ~SlideItem() override = default;

    void InitMembers() override;
    // Items have no stored form; returns the status of the given file.
    int Store(File& file) const override;

    // Unlike those of MSortable, these do not compare type codes first.
    int operator==(const MSortable& other) const override { return IsEqual(other); }
    int operator!=(const MSortable& other) const override { return IsEqual(other) ? 0 : 1; }
    int operator<(const MSortable& other) const override { return IsLess(other); }
    int operator<=(const MSortable& other) const override { return IsLess(other) || IsEqual(other) ? 1 : 0; }
    int operator>(const MSortable& other) const override { return !IsLess(other) && !IsEqual(other) ? 1 : 0; }
    int operator>=(const MSortable& other) const override { return IsLess(other) ? 0 : 1; }

    virtual int Draw(HDC dc, int x, int y) = 0;
    virtual int EraseDrawn(HDC dc) = 0;
    virtual int PaletteChanged(HWND ownWindow, HWND changingWindow) = 0;

    const MString* caption() const { return caption_.get(); }
    std::int16_t displayCx = 0;
    std::int16_t displayCy = 0;
    std::int16_t showPicture = 0;
    std::int16_t marked = 0;

private:
    std::unique_ptr<MString> caption_;
};
