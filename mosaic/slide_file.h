// A picture file as a mosaic entry: its names, its time stamp, its thumbnail, and the sort
// order that decides how it compares.
#pragma once
#include <cstdint>
#include <memory>

#include "mosaic/slide_item.h"

class ThumbnailPicture;

// Sort orders of a mosaic, kept by each item as its sortKey.
inline constexpr std::int16_t kSortNone = 0;
inline constexpr std::int16_t kSortByName = 1;
inline constexpr std::int16_t kSortByDate = 2;

class SlideFile : public SlideItem {
public:
    SlideFile(const char* fullPath, const char* caption, std::int16_t showPicture, std::int16_t sortKey);
    // With the time stamp already known (a directory scan read it with the file's status).
    SlideFile(const char* fullPath, const char* caption, std::int16_t showPicture, std::int16_t sortKey,
              std::uint32_t timeStamp);
    // The copy reads a loaded thumbnail again and has sortKey 0.
    SlideFile(const SlideFile& other);
    ~SlideFile() override;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    int IsEqual(const MSortable& other) const override;
    int IsLess(const MSortable& other) const override;

    int Draw(HDC dc, int x, int y) override;
    int EraseDrawn(HDC dc) override;
    int PaletteChanged(HWND ownWindow, HWND changingWindow) override;

    const MString& baseName() const { return *baseName_; }
    const MString& fullPath() const { return *fullPath_; }
    std::int16_t sortKey() const { return sortKey_; }
    std::uint32_t timeStamp() const { return timeStamp_; }

    // On a screen of a device pixel ratio above 1: the size the thumbnail is shown at in screen
    // pixels, with its top-left corner at the pixel of its place; it is drawn so into a
    // context of that ratio (0 × 0: at displayCx × displayCy units, as everywhere else).
    void SetShownPixels(int cx, int cy, double pixelRatio);

    ThumbnailPicture* thumbnail() const { return thumbnail_.get(); }
    void SetThumbnail(std::unique_ptr<ThumbnailPicture> thumbnail);
    std::unique_ptr<ThumbnailPicture> TakeThumbnail();

private:
    // other as a SlideFile, or null for an object of another class.
    const SlideFile* AsSlideFile(const MSortable& other) const;

    std::unique_ptr<MString> baseName_;
    std::unique_ptr<MString> fullPath_;
    std::unique_ptr<ThumbnailPicture> thumbnail_;
    std::int16_t sortKey_ = 0;
    std::uint32_t timeStamp_ = 0;
    int shownPixelsCx_ = 0;
    int shownPixelsCy_ = 0;
    double shownPixelRatio_ = 1.0;
};
