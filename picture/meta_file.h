// MetaFile: a placeable Windows metafile read from disk and played into a device context at
// a computed scale, with the metafile's own mapping records left out.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "foundation/mstring.h"
#include "picture/picture.h"
#include "platform/gdi/metafile.h"

// The 22-byte placeable header.
struct PlaceableHeader {
    DWORD key = 0;
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    WORD inch = 0;
};

inline constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
inline constexpr std::size_t kPlaceableHeaderSize = 22;

class MetaFile : public Picture {
public:
    MetaFile(HWND window, HINSTANCE instance, const char* path, BYTE red, BYTE green, BYTE blue);
    ~MetaFile() override;
    MetaFile(const MetaFile&) = delete;
    MetaFile& operator=(const MetaFile&) = delete;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    int Load() override;

    // Plays the metafile into the box cx × cy at x, y; the other arguments are not used.
    void DrawStretched(HDC dc, int x, int y, int cx, int cy, int stretchMode, int fitMode, int srcX, int srcY,
                       int srcWidth, int srcHeight) override;
    // At the metafile's own size.
    void Draw(HDC dc, int x, int y) override;
    void Erase(HDC dc) override;
    void Move(HDC dc, int x, int y) override;
    // A drawing has no pixels to reduce and is not written back.
    void Resize(int, int, int) override {}
    void Scale(float) override {}
    int Save(const char*) override { return 6; }

    // Fills the background: the window's client area, or the box being drawn when the
    // picture belongs to the screen (window 0), which is larger than any box.
    void FillBackground(HDC dc, int x, int y, int cx, int cy) const;

    double windowExtX = 0;
    double windowExtY = 0;
    double viewBaseX = 800.0;
    double viewBaseY = 600.0;
    double fitX = 0;
    double fitY = 0;
    double scale = 1.0;
    COLORREF background = 0;
    HBRUSH brush = nullptr;
    HMETAFILE metafile = nullptr;
    MString fileName;
    std::unique_ptr<PlaceableHeader> header;

private:
    void Play(HDC dc, int x, int y, int cx, int cy);
};

// Reads the placeable header at the start of bytes; nullopt when fewer than 22 bytes.
std::optional<PlaceableHeader> ReadPlaceableHeader(std::span<const std::uint8_t> bytes);

// True for the records that change the mapping, which a metafile picture does not play.
bool IsMappingRecord(WORD function);
